#pragma once
// A process-wide slot: a lock around an optional shared, read-only handle.
// A getter copies the handle under the lock and a store replaces it; nothing
// else happens under the lock, and a published object is never changed.
// Slots are created with `new` and never destroyed, because detached workers
// may still read them while the process ends.
#include <memory>
#include <mutex>
#include <utility>

namespace orvessa {

template <class T>
class Slot {
 public:
  std::shared_ptr<const T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(std::shared_ptr<const T> value) {
    std::shared_ptr<const T> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(value_, std::move(value));
    }
    // `old` is released here, outside the lock.
  }
  void clear() { store(nullptr); }

 private:
  mutable std::mutex mutex_;  // guards value_; any thread
  std::shared_ptr<const T> value_;
};

}  // namespace orvessa

// Declares a never-destroyed process-wide slot in a header.
#define ORV_SLOT(Type, NAME) inline ::orvessa::Slot<Type>& NAME = *new ::orvessa::Slot<Type>()
