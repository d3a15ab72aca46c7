#pragma once
// Weak handles to objects that may be destroyed while others still name them (renderers in
// a culling set, the widget under the pointer). Every Tracked object gets a serial number
// that no later object reuses; a handle holds the address and the serial, and Get gives
// the object only while that very object is alive. Main thread only.
#include <cstdint>
#include <unordered_map>

namespace engine {

class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();
    std::uint64_t Serial() const { return serial_; }
    static bool Alive(const Tracked* object, std::uint64_t serial);

private:
    std::uint64_t serial_;
};

template <class T>
class WeakHandle {
public:
    WeakHandle() = default;
    WeakHandle(T* object) : ptr_(object), serial_(object ? object->Serial() : 0) {}  // NOLINT: implicit on purpose
    T* Get() const { return ptr_ && Tracked::Alive(ptr_, serial_) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    // Same object (dead or alive); an empty handle equals only an empty one.
    bool operator==(const WeakHandle& o) const { return ptr_ == o.ptr_ && serial_ == o.serial_; }
    std::uint64_t Serial() const { return serial_; }

private:
    T* ptr_ = nullptr;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
