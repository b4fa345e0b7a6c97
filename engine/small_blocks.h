#pragma once
#include <cstddef>

namespace eng::blocks {

// Memory for objects, components and their small parts. A board of thousands of cards makes and frees
// hundreds of thousands of these at a scene change; per-size free lists make that a push and a pop each,
// and the next scene reuses the blocks the last one left. Freed blocks stay with the thread that freed them
// and are never handed back to the system. Sanitizer builds use plain new and delete, so that they still
// see every use after free.
void* take(std::size_t bytes);
void give(void* p, std::size_t bytes) noexcept;

// A standard allocator over the same blocks, for containers and shared counts kept per object.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
};

}  // namespace eng::blocks
