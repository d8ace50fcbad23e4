#pragma once

#include <cstddef>

// Counts heap allocations, frees and mutex locks made by this thread while a probe is open, by
// replacing the global allocation functions and interposing pthread_mutex_lock. Under a sanitizer
// the interposition is off (the sanitizer owns those symbols) and `isActive()` says so; the
// real-time sanitizer build checks the same code more strictly there.
class RealtimeProbe
{
public:
    RealtimeProbe();
    ~RealtimeProbe();

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;
    std::size_t locks() const noexcept;

    static bool isActive() noexcept;

    RealtimeProbe (const RealtimeProbe&) = delete;
    RealtimeProbe& operator= (const RealtimeProbe&) = delete;
};
