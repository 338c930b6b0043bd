#pragma once
// BoundedBest<T, Less>: keeps the `capacity` smallest items offered to it
// under a strict total order, so that picking the best few hundred of a
// million hits costs one comparison per hit that cannot make it.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace orvessa {

template <class T, class Less>
class BoundedBest {
 public:
  explicit BoundedBest(size_t capacity, Less less = Less{}) : capacity_(capacity), less_(std::move(less)) {}

  void push(T item) {
    ++offered_;
    if (capacity_ == 0) return;
    if (heap_.size() < capacity_) {
      heap_.push_back(std::move(item));
      std::push_heap(heap_.begin(), heap_.end(), less_);
      return;
    }
    if (!less_(item, heap_.front())) return;  // the worst kept one stays ahead of it
    std::pop_heap(heap_.begin(), heap_.end(), less_);
    heap_.back() = std::move(item);
    std::push_heap(heap_.begin(), heap_.end(), less_);
  }

  // Offers everything `other` kept; the count of items offered adds up.
  void merge(BoundedBest&& other) {
    const size_t offered = offered_ + other.offered_;
    for (T& item : other.heap_) push(std::move(item));
    offered_ = offered;
  }

  // Every item ever offered, kept or not.
  size_t offered() const { return offered_; }

  // The kept items, best first.
  std::vector<T> take_sorted() && {
    std::sort_heap(heap_.begin(), heap_.end(), less_);
    return std::move(heap_);
  }

 private:
  size_t capacity_;
  Less less_;
  size_t offered_ = 0;
  std::vector<T> heap_;  // a max-heap under less_: the worst kept item in front
};

}  // namespace orvessa
