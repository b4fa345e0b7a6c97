#pragma once
#include <cstddef>

namespace eng::blocks {

// Memory for objects, components and their small parts. A board of thousands of cards makes and frees
// hundreds of thousands of these at a scene change; per-size free lists make that a push and a pop each,
// and the next scene reuses the blocks the last one left. Freed blocks stay with the thread that freed them
// and are never handed back to the system. Sanitizer builds use plain new and delete, so that they still
// see every use after free.
// Blocks of a pool are reused only for that pool. Objects' shared counts have one of their own: a count is
// let go with the last reference to its object, often long after the object, and taken from the blocks the
// parts gave up it would land anywhere among them; kept apart, counts stay packed together, and every
// reference check reads one.
enum Pool : int { kParts = 0, kCounts = 1 };
void* take(std::size_t bytes, Pool pool = kParts);
void give(void* p, std::size_t bytes, Pool pool = kParts) noexcept;
// Bytes of this thread's slabs that hold no object (freed blocks and the untouched rest): a measure of what
// objects hold takes them off.
std::size_t idle_bytes();
// Bytes of slabs taken from the system beside the heap (regions of huge pages): a measure of the heap in
// use adds them, as the heap does not count them.
std::size_t mapped_bytes();

// A standard allocator over the same blocks, for containers and shared counts kept per object.
template <class T, Pool P = kParts>
struct Allocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = Allocator<U, P>;
    };
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U, P>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T), P)); }
    void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T), P); }
    template <class U>
    bool operator==(const Allocator<U, P>&) const {
        return true;
    }
};

}  // namespace eng::blocks
