#pragma once
// A closable, unbounded, multi-producer channel between threads.
//
// Closure is seen from both ends: a send fails once the receiver is gone, and a
// receive reports the end once every sender is gone and the queue is empty.
// The main thread only ever polls (`try_recv`, `try_recv_newest`); workers block.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvessa {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;  // guards everything below; taken by both ends, any thread
  std::condition_variable ready;
  std::deque<T> queue;
  int senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

// What a non-blocking receive found.
enum class Poll { Value, Empty, Closed };

template <class T>
struct Polled {
  Poll status = Poll::Empty;
  std::optional<T> value;
};

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  Sender(const Sender& o) : Sender(o.state_) {}
  Sender(Sender&& o) noexcept : state_(std::move(o.state_)) {}
  Sender& operator=(Sender o) noexcept {
    std::swap(state_, o.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // False when the receiver is gone (the value is dropped) or this sender is empty.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return true;
  }

  bool receiver_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

  void reset() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
    state_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    if (this != &o) {
      reset();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { reset(); }

  // Blocks until a value arrives; nullopt once every sender is gone and nothing is queued.
  std::optional<T> recv() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (state_->queue.empty()) return std::nullopt;
    T v = std::move(state_->queue.front());
    state_->queue.pop_front();
    return v;
  }

  // Blocks like `recv`, then drops everything older than the newest queued value.
  std::optional<T> recv_newest() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (state_->queue.empty()) return std::nullopt;
    T v = std::move(state_->queue.back());
    state_->queue.clear();
    return v;
  }

  Polled<T> try_recv() {
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty()) {
      Polled<T> p{Poll::Value, std::move(state_->queue.front())};
      state_->queue.pop_front();
      return p;
    }
    return {state_->senders == 0 ? Poll::Closed : Poll::Empty, std::nullopt};
  }

  // Non-blocking; takes the newest queued value and drops the older ones.
  Polled<T> try_recv_newest() {
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty()) {
      Polled<T> p{Poll::Value, std::move(state_->queue.back())};
      state_->queue.clear();
      return p;
    }
    return {state_->senders == 0 ? Poll::Closed : Poll::Empty, std::nullopt};
  }

  bool valid() const { return state_ != nullptr; }

  void reset() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->queue.clear();
    }
    state_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace orvessa
