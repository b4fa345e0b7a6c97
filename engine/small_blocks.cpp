#include "engine/small_blocks.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define FOG_MAPPED_REGIONS 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define FOG_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOG_PLAIN_BLOCKS 1
#endif
#endif

namespace eng::blocks {

#ifdef FOG_PLAIN_BLOCKS

void* take(std::size_t bytes, Pool) {
    return ::operator new(bytes);
}
void give(void* p, std::size_t, Pool) noexcept {
    ::operator delete(p);
}
std::size_t idle_bytes() {
    return 0;
}
std::size_t mapped_bytes() {
    return 0;
}

#else

namespace {

constexpr std::size_t kGrain = 16;      // every size class is aligned for any object
constexpr std::size_t kLargest = 2048;  // a card's behaviour is over 1 KB
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kSlab = 64 * 1024;
// Slabs are cut from regions of one huge page where the system has them. A frame on a large board reads
// a few parts of every card, and with small pages those lie on more pages than the address cache holds.
constexpr std::size_t kRegion = 2 * 1024 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// A fresh region aligned to its size and asked to be backed by a huge page, or none where there is no
// such call (then slabs come from the heap).
unsigned char* map_region() {
#ifdef FOG_MAPPED_REGIONS
    void* p = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kRegion - 1) & ~(kRegion - 1);
    if (aligned != start) munmap(p, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + kRegion), start + kRegion - aligned);
    madvise(reinterpret_cast<void*>(aligned), kRegion, MADV_HUGEPAGE);  // a hint: refused is fine
    return reinterpret_cast<unsigned char*>(aligned);
#else
    return nullptr;
#endif
}

// Slabs live as long as the program: a block may be freed by another thread than the one that made it.
struct Slabs {
    std::mutex mutex;
    std::vector<void*> all;         // taken from the heap
    unsigned char* next = nullptr;  // the uncut rest of the newest region
    unsigned char* end = nullptr;
    std::size_t mapped = 0;  // bytes of slabs cut from regions, which the heap does not count
    void* get() {
        std::lock_guard lock(mutex);
        if (next == end) {
            next = map_region();
            end = next ? next + kRegion : nullptr;
        }
        if (next) {
            void* slab = next;
            next += kSlab;
            mapped += kSlab;
            return slab;
        }
        void* slab = ::operator new(kSlab);
        all.push_back(slab);
        return slab;
    }
};

Slabs& slabs() {
    static Slabs* s = new Slabs;  // never destroyed: threads may free blocks during static teardown
    return *s;
}

struct Lists {
    FreeBlock* head[2][kClasses] = {};
    // The untouched rest of each class's newest slab, handed out in address order before a new slab. A
    // slab holds one size, so that a sweep over many objects of a kind (making or freeing a board) reads
    // memory at a steady stride.
    unsigned char* fresh[kClasses] = {};
    unsigned char* fresh_end[kClasses] = {};

    // Out of line, so that the common take (a pop from a list) saves no registers for this rarer path.
    [[gnu::noinline]] void* carve(std::size_t cls) {
        const std::size_t size = (cls + 1) * kGrain;
        if (static_cast<std::size_t>(fresh_end[cls] - fresh[cls]) < size) {
            fresh[cls] = static_cast<unsigned char*>(slabs().get());
            fresh_end[cls] = fresh[cls] + kSlab / size * size;
        }
        void* p = fresh[cls];
        fresh[cls] += size;
        return p;
    }
    void give_block(void* p, std::size_t cls, Pool pool) {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = head[pool][cls];
        head[pool][cls] = b;
    }
};

thread_local Lists lists;

}  // namespace

void* take(std::size_t bytes, Pool pool) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) return ::operator new(bytes);
    const std::size_t cls = (bytes - 1) / kGrain;
    FreeBlock* b = lists.head[pool][cls];
    if (!b) return lists.carve(cls);
    lists.head[pool][cls] = b->next;
    // Freed blocks are cold: fetch the next one now, as the caller is about to fill this one.
    __builtin_prefetch(b->next, 1);
    return b;
}

void give(void* p, std::size_t bytes, Pool pool) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    lists.give_block(p, (bytes - 1) / kGrain, pool);
}

std::size_t idle_bytes() {
    std::size_t idle = 0;
    for (const auto& pool : lists.head)
        for (std::size_t cls = 0; cls < kClasses; ++cls)
            for (const FreeBlock* b = pool[cls]; b; b = b->next) idle += (cls + 1) * kGrain;
    for (std::size_t cls = 0; cls < kClasses; ++cls)
        idle += static_cast<std::size_t>(lists.fresh_end[cls] - lists.fresh[cls]);
    return idle;
}

std::size_t mapped_bytes() {
    Slabs& s = slabs();
    std::lock_guard lock(s.mutex);
    return s.mapped;
}

#endif

}  // namespace eng::blocks
