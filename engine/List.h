/*
 * Keeps its elements in one raw block in which only the first size_ slots hold live objects.
 * Adding goes through placement new into the next slot, removing through a destructor call, and
 * Grow moves everything to a larger block when the slots run out. Growth therefore invalidates
 * every pointer, iterator and reference into the list. Element access is unchecked: indices must
 * be below size(), and front, back and pop_back need a list that is not empty.
 */
#pragma once
// A growable array for the scene's own lists (children, components, routines, pending work). It does
// what those lists need of std::vector and keeps `<vector>` out of every header that names the scene.
// Iterators are plain pointers, so the standard algorithms work on it where a source includes them.
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace engine {

// Has no state, so a block obtained through one instance can be released through another; List
// relies on this by making a temporary allocator for each call.
template <typename T>
struct HeapAllocator {
  using value_type = T;
  HeapAllocator() = default;
  template <typename U>
  HeapAllocator(const HeapAllocator<U>&) {}
  // Raw memory only: no constructor runs here, and deallocate runs no destructor.
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) { ::operator delete(p); }
};

template <typename T, typename Alloc = HeapAllocator<T>>
class List {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  List() = default;
  List(std::initializer_list<T> values) {
    reserve(values.size());
    for (const T& v : values) push_back(v);
  }
  // From any other sequence (a std::vector in a source that has one).
  template <typename It>
  requires requires(It it) { static_cast<T>(*it); }
  List(It first, It last) {
    // The length is not known up front, so nothing is reserved and the capacity grows by steps of
    // 4, 8, 16.
    for (; first != last; ++first) push_back(static_cast<T>(*first));
  }
  List(const List& other) {
    reserve(other.size_);
    for (const T& v : other) push_back(v);
  }
  List(List&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    // The source gives up its block, so that its destructor does not free what this list now owns.
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  List& operator=(const List& other) {
    if (this != &other) {
      // Copied before this list is touched: if an element's copy throws, the old contents are
      // still in place.
      List copy(other);
      swap(copy);
    }
    return *this;
  }
  List& operator=(List&& other) noexcept {
    if (this != &other) {
      // After the swap this local holds the old elements and destroys them at the end of the
      // block, when the list already has its new contents and the source is empty.
      List gone(static_cast<List&&>(other));
      swap(gone);
    }
    return *this;
  }
  ~List() {
    clear();
    if (data_) Alloc().deallocate(data_, capacity_);
  }

  size_type size() const { return size_; }
  size_type capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_type i) { return data_[i]; }
  const T& operator[](size_type i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(size_type n) {
    // Grows to exactly n, without rounding up; it never shrinks.
    if (n > capacity_) Grow(n);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      T copy(value);  // the value may live in this list
      Grow(NextCapacity());
      ::new (static_cast<void*>(data_ + size_)) T(static_cast<T&&>(copy));
    } else {
      ::new (static_cast<void*>(data_ + size_)) T(value);
    }
    ++size_;
  }
  void push_back(T&& value) {
    if (size_ == capacity_) {
      // Taken out before growing, since the reference may point at an element of the block that
      // Grow releases.
      T moved(static_cast<T&&>(value));
      Grow(NextCapacity());
      ::new (static_cast<void*>(data_ + size_)) T(static_cast<T&&>(moved));
    } else {
      ::new (static_cast<void*>(data_ + size_)) T(static_cast<T&&>(value));
    }
    ++size_;
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    // The element is built before the storage changes, so the arguments may refer to elements of
    // this list.
    push_back(T(static_cast<Args&&>(args)...));
    return back();
  }
  void pop_back() { data_[--size_].~T(); }

  // Inserts before `at`; the later elements move up by one.
  T* insert(const T* at, T&& value) {
    // Kept as an index because push_back may move the block and leave the pointer dangling.
    size_type index = static_cast<size_type>(at - data_);
    push_back(static_cast<T&&>(value));
    // Inserting x at 1 in [a, b, c] appends it, [a, b, c, x], then swaps it down: [a, b, x, c],
    // [a, x, b, c].
    for (size_type i = size_ - 1; i > index; --i) Swap(data_[i], data_[i - 1]);
    return data_ + index;
  }
  T* insert(const T* at, const T& value) { return insert(at, T(value)); }

  T* erase(const T* at) { return erase(at, at + 1); }
  T* erase(const T* first, const T* last) {
    size_type from = static_cast<size_type>(first - data_);
    size_type count = static_cast<size_type>(last - first);
    // Without this an empty range would move each later element onto itself.
    if (count == 0) return data_ + from;
    // Erasing positions 1 and 2 of [a, b, c, d, e] moves d and e down to 1 and 2; the two leftover
    // slots at the end are then destroyed.
    for (size_type i = from; i + count < size_; ++i) data_[i] = static_cast<T&&>(data_[i + count]);
    DestroyFrom(size_ - count);
    return data_ + from;
  }
  void resize(size_type n) {
    if (size_ > n) DestroyFrom(n);
    if (n > capacity_) Grow(n);
    // New elements are value-initialised: numbers start at zero, pointers at null.
    while (size_ < n) {
      ::new (static_cast<void*>(data_ + size_)) T();
      ++size_;
    }
  }
  void clear() { DestroyFrom(0); }
  friend bool operator==(const List& a, const List& b) {
    if (a.size_ != b.size_) return false;
    for (size_type i = 0; i < a.size_; ++i) {
      if (!(a.data_[i] == b.data_[i])) return false;
    }
    return true;
  }
  void swap(List& other) noexcept {
    Swap(data_, other.data_);
    Swap(size_, other.size_);
    Swap(capacity_, other.capacity_);
  }

 private:
  template <typename U>
  static void Swap(U& a, U& b) {
    U t(static_cast<U&&>(a));
    a = static_cast<U&&>(b);
    b = static_cast<U&&>(t);
  }
  // Ends the elements from `n` on, first to last, and only then shortens the list.
  void DestroyFrom(size_type n) {
    for (size_type i = n; i < size_; ++i) data_[i].~T();
    size_ = n;
  }
  size_type NextCapacity() const { return capacity_ == 0 ? 4 : capacity_ * 2; }
  void Grow(size_type n) {
    // Allocated before anything changes, so a failed allocation leaves the list whole. n must be
    // at least size_, or the moves below would run past the new block.
    T* fresh = Alloc().allocate(n);
    for (size_type i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) T(static_cast<T&&>(data_[i]));
      data_[i].~T();
    }
    if (data_) Alloc().deallocate(data_, capacity_);
    data_ = fresh;
    capacity_ = n;
  }

  T* data_ = nullptr;
  // Never above capacity_; slots from here up to capacity_ are raw memory.
  size_type size_ = 0;
  size_type capacity_ = 0;
};

}  // namespace engine
