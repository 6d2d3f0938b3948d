#pragma once

#include <atomic>

// A single value that one thread writes while another reads it, with no
// order promised between different values: a reader sees either the old or
// the new value, never a torn one, and the compiler may not assume it
// unchanged. Program values are this: the host and the editor write them from
// their threads while the audio thread polls them at every block. Copies read
// and write it as a plain value, so records holding it stay value types.
template <typename T>
class RelaxedAtomic
{
public:
    RelaxedAtomic() noexcept = default;
    RelaxedAtomic (T initial) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never wait on a value");
    std::atomic<T> value {};
};
