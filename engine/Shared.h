#pragma once
// A shared pointer held by a component's header without <memory> there (that header is about 50k lines
// in every file that includes it). It keeps a std::shared_ptr<T> in place, made, copied and ended through
// two functions chosen where one is assigned (a source that has <memory>), and a plain T* beside it, so
// reading it costs what reading a std::shared_ptr does. `To<std::shared_ptr<T>>()` hands the pointer back
// where a std::shared_ptr itself is needed.
#include <cstddef>
#include <new>
#include <type_traits>

namespace engine {

namespace detail {
// S<U> as S<T>: a std::shared_ptr<Derived> is kept as the std::shared_ptr<Base> it converts to.
template <typename P, typename T>
struct RebindShared;
template <template <typename> class S, typename U, typename T>
struct RebindShared<S<U>, T> {
  using type = S<T>;
};
}  // namespace detail

template <typename T>
class Shared {
 public:
  Shared() = default;
  Shared(std::nullptr_t) {}
  // From a std::shared_ptr (or another smart pointer of two words with get()) to T or to a type derived
  // from T.
  template <typename P>
  requires(!std::is_same_v<std::remove_cvref_t<P>, Shared> &&
           !std::is_same_v<std::remove_cvref_t<P>, std::nullptr_t> &&
           requires(const std::remove_cvref_t<P>& p) {
             requires std::is_convertible_v<decltype(p.get()), T*>;
           }) Shared(P&& pointer) {
    using Kept = typename detail::RebindShared<std::remove_cvref_t<P>, T>::type;
    static_assert(sizeof(Kept) <= kBytes && alignof(Kept) <= alignof(void*));
    Kept* kept = ::new (static_cast<void*>(bytes_)) Kept(static_cast<P&&>(pointer));
    target_ = kept->get();
    ops_ = &kOps<Kept>;
  }
  Shared(const Shared& other) : target_(other.target_), ops_(other.ops_) {
    if (ops_) ops_->copy(bytes_, other.bytes_);
  }
  Shared(Shared&& other) noexcept : target_(other.target_), ops_(other.ops_) {
    if (ops_) ops_->move(bytes_, other.bytes_);
    other.reset();
  }
  Shared& operator=(Shared&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.ops_) other.ops_->move(bytes_, other.bytes_);
      target_ = other.target_;
      ops_ = other.ops_;
      other.reset();
    }
    return *this;
  }
  Shared& operator=(const Shared& other) {
    if (this != &other) {
      Shared copy(other);
      reset();
      if (copy.ops_) copy.ops_->copy(bytes_, copy.bytes_);
      target_ = copy.target_;
      ops_ = copy.ops_;
    }
    return *this;
  }
  ~Shared() { reset(); }

  T* get() const { return target_; }
  T* operator->() const { return target_; }
  T& operator*() const { return *target_; }
  explicit operator bool() const { return target_ != nullptr; }
  bool operator==(std::nullptr_t) const { return target_ == nullptr; }

  void reset() {
    if (ops_) ops_->destroy(bytes_);
    ops_ = nullptr;
    target_ = nullptr;
  }

  // The pointer as the smart pointer it is kept as (std::shared_ptr<T>); empty when this is empty.
  template <typename P>
  P To() const {
    static_assert(std::is_same_v<typename detail::RebindShared<P, T>::type, P>, "ask for the kept type");
    if (ops_ != &kOps<P>) return P();
    return *std::launder(reinterpret_cast<const P*>(bytes_));
  }

 private:
  static constexpr std::size_t kBytes = 2 * sizeof(void*);
  struct Ops {
    void (*destroy)(void* bytes);
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from);  // leaves `from` empty, still to be ended
  };
  template <typename Kept>
  static void Destroy(void* bytes) {
    std::launder(static_cast<Kept*>(bytes))->~Kept();
  }
  template <typename Kept>
  static void Copy(void* to, const void* from) {
    ::new (to) Kept(*std::launder(static_cast<const Kept*>(from)));
  }
  template <typename Kept>
  static void Move(void* to, void* from) {
    ::new (to) Kept(static_cast<Kept&&>(*std::launder(static_cast<Kept*>(from))));
  }
  template <typename Kept>
  static constexpr Ops kOps{&Destroy<Kept>, &Copy<Kept>, &Move<Kept>};

  alignas(void*) unsigned char bytes_[kBytes];
  T* target_ = nullptr;
  const Ops* ops_ = nullptr;
};

}  // namespace engine
