#include "RealtimeProbe.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_PROBE_ENABLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) ||          \
    __has_feature(realtime_sanitizer)
#define ORVANE_PROBE_ENABLED 0
#endif
#endif
#ifndef ORVANE_PROBE_ENABLED
#define ORVANE_PROBE_ENABLED 1
#endif

namespace
{
struct Counts
{
    int depth = 0;
    std::size_t allocations = 0;
    std::size_t deallocations = 0;
    std::size_t locks = 0;
};

thread_local Counts counts;

inline void noteAllocation() noexcept
{
    if (counts.depth > 0)
        ++counts.allocations;
}

inline void noteDeallocation (void* p) noexcept
{
    if (p != nullptr && counts.depth > 0)
        ++counts.deallocations;
}
} // namespace

RealtimeProbe::RealtimeProbe()
{
    if (counts.depth++ == 0)
        counts = Counts { 1, 0, 0, 0 };
}

RealtimeProbe::~RealtimeProbe()
{
    --counts.depth;
}

std::size_t RealtimeProbe::allocations() const noexcept
{
    return counts.allocations;
}
std::size_t RealtimeProbe::deallocations() const noexcept
{
    return counts.deallocations;
}
std::size_t RealtimeProbe::locks() const noexcept
{
    return counts.locks;
}
bool RealtimeProbe::isActive() noexcept
{
    return ORVANE_PROBE_ENABLED != 0;
}

#if ORVANE_PROBE_ENABLED

using LockFunction = int (*) (pthread_mutex_t*);

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12;
    }

    void free (void* p)
    {
        noteDeallocation (p);
        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // A plain pointer, not a function-local static: a guarded static could itself lock.
        static LockFunction real = nullptr;
        if (real == nullptr)
            real = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        if (counts.depth > 0)
            ++counts.locks;
        return real (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static LockFunction real = nullptr;
        if (real == nullptr)
            real = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
        if (counts.depth > 0)
            ++counts.locks;
        return real (mutex);
    }
}

// operator new and delete go through malloc and free above, so they are counted there.

#endif
