#pragma once
// LargeList<T>: a std::vector whose new elements of plain types are left
// uninitialised instead of zeroed, for lists of millions of elements that are
// written in full right after they are sized (the writers may then touch
// their own ranges on several threads).
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orvessa {

template <class T, class Base = std::allocator<T>>
struct DefaultInitAllocator : Base {
  using Base::Base;
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };
  // Default-initialise (no zeroing for plain types); other constructions as usual.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::allocator_traits<Base>::construct(static_cast<Base&>(*this), p, std::forward<Args>(args)...);
  }
};

template <class T>
using LargeList = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace orvessa
