// std::mutex and std::condition_variable over Win32 critical sections and condition variables,
// for C++ libraries built with MinGW's win32 thread model, which lacks both (GoogleTest uses
// them). Forced into GoogleTest and the programs built with it.
#ifndef PLATFORM_MINGW_STDTHREADS_H
#define PLATFORM_MINGW_STDTHREADS_H

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#if !defined(_GLIBCXX_HAS_GTHREADS)
namespace std {

class mutex {
public:
    mutex() { InitializeCriticalSection(&section_); }
    ~mutex() { DeleteCriticalSection(&section_); }
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;
    void lock() { EnterCriticalSection(&section_); }
    bool try_lock() { return TryEnterCriticalSection(&section_) != 0; }
    void unlock() { LeaveCriticalSection(&section_); }
    CRITICAL_SECTION* native_handle() { return &section_; }

private:
    CRITICAL_SECTION section_;
};

class condition_variable {
public:
    condition_variable() { InitializeConditionVariable(&variable_); }
    condition_variable(const condition_variable&) = delete;
    condition_variable& operator=(const condition_variable&) = delete;
    void notify_one() { WakeConditionVariable(&variable_); }
    void notify_all() { WakeAllConditionVariable(&variable_); }
    void wait(unique_lock<mutex>& lock) { SleepConditionVariableCS(&variable_, lock.mutex()->native_handle(), INFINITE); }
    template <typename Predicate>
    void wait(unique_lock<mutex>& lock, Predicate done) {
        while (!done()) wait(lock);
    }

private:
    CONDITION_VARIABLE variable_;
};

}  // namespace std
#endif

#endif
