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

void* take(std::size_t bytes, Pool) {
    return ::operator new(bytes);
}
void give(void* p, std::size_t, Pool) noexcept {
    ::operator delete(p);
}
std::size_t idle_bytes() {
    return 0;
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
    FreeBlock* head[2][kClasses] = {};
    // The untouched rest of the newest slab, shared by every size and handed out in address order, so
    // that what is made together (an object, its components and lists) lies together, as the frame reads
    // it together.
    unsigned char* fresh = nullptr;
    unsigned char* fresh_end = nullptr;

    void* carve(std::size_t cls) {
        const std::size_t size = (cls + 1) * kGrain;
        if (static_cast<std::size_t>(fresh_end - fresh) < size) {
            // Every size is a whole number of grains, so the slab's tail is a block of some class.
            if (fresh != fresh_end)
                give_block(fresh, static_cast<std::size_t>(fresh_end - fresh) / kGrain - 1, kParts);
            fresh = static_cast<unsigned char*>(slabs().get());
            fresh_end = fresh + kSlab;
        }
        void* p = fresh;
        fresh += size;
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
    return idle + static_cast<std::size_t>(lists.fresh_end - lists.fresh);
}

#endif

}  // namespace eng::blocks
