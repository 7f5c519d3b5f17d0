#pragma once
// Checked handles: a Ref reads as empty once the object it names has been destroyed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace pg {

// Base of everything a Ref can point at. The token dies with the object.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<const int> Watch() const { return token_; }
    // True from the moment the object is really gone; marked-for-destroy objects still live.
    bool IsDestroyed() const { return !token_; }

protected:
    void EndLife() { token_.reset(); }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) alive_ = static_cast<const Object*>(p)->Watch();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return alive_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p) {
            std::fprintf(stderr, "fatal: use of a destroyed or empty reference\n");
            std::abort();
        }
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> alive_;
};

}  // namespace pg
