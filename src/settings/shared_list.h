#pragma once
// A list whose copies share one vector until one of them changes: the
// settings writer takes its copy of the kept lines and the bookmarks in an
// instant, however long the file is, and a copy that changes later takes a
// vector of its own first, so the writer never sees it change.
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace orvessa {

template <class T>
class SharedList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;  // changes go through the members below

  SharedList() = default;
  SharedList(std::vector<T> items) : items_(share(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return items_ ? *items_ : no_items(); }
  operator const std::vector<T>&() const { return items(); }
  operator std::span<const T>() const { return items(); }
  size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T& operator[](size_t i) const { return items()[i]; }
  const T& front() const { return items().front(); }
  const T& back() const { return items().back(); }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }

  void push_back(T item) { own().push_back(std::move(item)); }
  void erase(const_iterator at) {
    const auto index = at - begin();  // before `own` may move the items
    std::vector<T>& mine = own();
    mine.erase(mine.begin() + index);
  }
  void clear() { items_.reset(); }
  // The items to change in place: this copy's own from now on.
  std::vector<T>& edit() { return own(); }

  // Copies that share their vector are equal without a look at the items.
  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.items_ == b.items_ || a.items() == b.items();
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.items() == b; }

 private:
  static std::shared_ptr<std::vector<T>> share(std::vector<T> items) {
    return std::make_shared<std::vector<T>>(std::move(items));
  }
  static const std::vector<T>& no_items() {
    static const std::vector<T>& none = *new std::vector<T>();  // never destroyed: workers may read it late
    return none;
  }
  std::vector<T>& own() {
    if (!items_) {
      items_ = share({});
    } else if (items_.use_count() != 1) {
      items_ = share(*items_);
    } else {
      // The last other holder let go on another thread: its reads of the
      // items come before our changes.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *items_;
  }

  // Shared by the copies of this list; changed only through `own`, by a
  // copy that holds it alone. Copies are made and changed on one thread (the
  // main thread); other threads only read theirs and let go.
  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace orvessa
