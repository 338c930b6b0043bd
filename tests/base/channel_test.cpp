/*
 * Exercises a channel's sending and receiving ends, first on one thread and then across two, and
 * the slot that hands out shared handles to a value. The channel tests tell apart an empty
 * channel, which may still get values, from a closed one, which has no sender left.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/slot.h"

namespace orvessa {
namespace {

TEST(Channel, DeliversInOrderAndPollsWithoutBlocking) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.try_recv().status, Poll::Empty);
  ASSERT_TRUE(tx.send(1));
  ASSERT_TRUE(tx.send(2));
  EXPECT_EQ(*rx.try_recv().value, 1);
  EXPECT_EQ(*rx.recv(), 2);
}

TEST(Channel, NewestDropsOlderValues) {
  auto [tx, rx] = make_channel<int>();
  // Sends 0 to 4; the receive returns 4 and also discards 0 to 3, so the next poll finds nothing.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tx.send(i));
  EXPECT_EQ(*rx.recv_newest(), 4);
  EXPECT_EQ(rx.try_recv().status, Poll::Empty);
  tx.send(7);
  tx.send(8);
  EXPECT_EQ(*rx.try_recv_newest().value, 8);
}

TEST(Channel, ClosureIsSeenFromBothEnds) {
  {
    auto [tx, rx] = make_channel<int>();
    Sender<int> second = tx;
    tx.send(5);
    tx.reset();
    // The 5 still arrives although the sender that sent it has been reset.
    EXPECT_EQ(rx.try_recv().status, Poll::Value);  // one sender is still alive
    EXPECT_EQ(rx.try_recv().status, Poll::Empty);
    second.reset();
    EXPECT_EQ(rx.try_recv().status, Poll::Closed);
    EXPECT_FALSE(rx.recv().has_value());
  }
  {
    auto [tx, rx] = make_channel<int>();
    rx.reset();
    EXPECT_TRUE(tx.receiver_closed());
    EXPECT_FALSE(tx.send(1));
  }
}

TEST(Channel, BlockingReceiveWakesOnSendAndOnClose) {
  auto [tx, rx] = make_channel<std::string>();
  // The worker takes over the sole sender, so its reset closes the channel and the second receive
  // returns empty instead of waiting forever.
  std::thread worker([tx = std::move(tx)]() mutable {
    tx.send("hello");
    tx.reset();
  });
  EXPECT_EQ(*rx.recv(), "hello");
  EXPECT_FALSE(rx.recv().has_value());
  worker.join();
}

TEST(Slot, GetCopiesTheHandleAndStoreReplacesIt) {
  Slot<int> slot;
  EXPECT_EQ(slot.get(), nullptr);
  slot.store(std::make_shared<const int>(3));
  auto held = slot.get();
  slot.store(std::make_shared<const int>(4));
  EXPECT_EQ(*held, 3);  // a reader keeps what it took
  EXPECT_EQ(*slot.get(), 4);
  slot.clear();
  EXPECT_EQ(slot.get(), nullptr);
}

}  // namespace
}  // namespace orvessa
