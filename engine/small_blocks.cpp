#include "engine/small_blocks.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FOG_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOG_PLAIN_BLOCKS 1
#endif
#endif

namespace eng::blocks {

#ifdef FOG_PLAIN_BLOCKS

void* take(std::size_t bytes) {
    return ::operator new(bytes);
}
void give(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

#else

namespace {

constexpr std::size_t kGrain = 16;      // every size class is aligned for any object
constexpr std::size_t kLargest = 2048;  // a card's behaviour is over 1 KB
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kSlab = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Slabs live as long as the program: a block may be freed by another thread than the one that made it.
struct Slabs {
    std::mutex mutex;
    std::vector<void*> all;
    void* get() {
        void* slab = ::operator new(kSlab);
        std::lock_guard lock(mutex);
        all.push_back(slab);
        return slab;
    }
};

Slabs& slabs() {
    static Slabs* s = new Slabs;  // never destroyed: threads may free blocks during static teardown
    return *s;
}

struct Lists {
    FreeBlock* head[kClasses] = {};
    // The untouched rest of each class's newest slab, handed out in address order before a new slab.
    unsigned char* fresh[kClasses] = {};
    unsigned char* fresh_end[kClasses] = {};

    void* carve(std::size_t cls) {
        const std::size_t size = (cls + 1) * kGrain;
        if (static_cast<std::size_t>(fresh_end[cls] - fresh[cls]) < size) {
            fresh[cls] = static_cast<unsigned char*>(slabs().get());
            fresh_end[cls] = fresh[cls] + kSlab / size * size;
        }
        void* p = fresh[cls];
        fresh[cls] += size;
        return p;
    }
};

thread_local Lists lists;

}  // namespace

void* take(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) return ::operator new(bytes);
    const std::size_t cls = (bytes - 1) / kGrain;
    FreeBlock* b = lists.head[cls];
    if (!b) return lists.carve(cls);
    lists.head[cls] = b->next;
    // Freed blocks are cold: fetch the next one now, as the caller is about to fill this one.
    __builtin_prefetch(b->next, 1);
    return b;
}

void give(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t cls = (bytes - 1) / kGrain;
    auto* b = static_cast<FreeBlock*>(p);
    b->next = lists.head[cls];
    lists.head[cls] = b;
}

#endif

}  // namespace eng::blocks
