// Per-thread basics: the thread environment block, TLS slots, last error, thread ids,
// thread-exit and reset notification, and the x87 start-up state.
#include <pthread.h>

#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "standin/control.h"
#include "standin_internal.h"

extern "C" {
// Each thread's 16-byte-aligned block, returned by NtCurrentTeb; TLS slots below 64 live inside it
// at the platform's TLS offset, 4 bytes per slot.
__thread unsigned char __standinTeb[STANDIN_TEB_SIZE] __attribute__((aligned(16)));
}

namespace standin {
namespace {

// All state of the stand-in is made on first use and never destroyed, so static
// initializers may register and code running at exit (library unload) still finds it.
std::vector<ResetFn> &ResetFns() {
  static auto *fns = new std::vector<ResetFn>;
  return *fns;
}

std::mutex &ThreadExitLock() {
  static auto *lock = new std::mutex;
  return *lock;
}

std::vector<ThreadExitFn> &ThreadExitFns() {
  static auto *fns = new std::vector<ThreadExitFn>;
  return *fns;
}

// Created once through threadExitOnce; pthread runs RunThreadExit as this key's destructor only in
// threads that hold a non-null value for it.
pthread_key_t threadExitKey;
pthread_once_t threadExitOnce = PTHREAD_ONCE_INIT;

void RunFlsCallbacks(DWORD threadId);

void RunThreadExit(void *) {
  RunFlsCallbacks(GetCurrentThreadId());  // first, as the platform runs them: the thread is whole
  // The list is copied under the lock and called without it, so a callback may call OnThreadExit
  // or take other locks; a function registered during the run is not called for this thread.
  std::vector<ThreadExitFn> fns;
  {
    std::lock_guard<std::mutex> guard(ThreadExitLock());
    fns = ThreadExitFns();
  }
  DWORD id = GetCurrentThreadId();
  for (ThreadExitFn fn : fns) fn(id);
}

void CreateThreadExitKey() { pthread_key_create(&threadExitKey, RunThreadExit); }

// fetch_add returns the old value, so the first thread gets 0x104, the next 0x108, and so on; 0 is
// left free to mean "no id yet" in GetCurrentThreadId.
std::atomic<DWORD> nextThreadId{0x104};
__thread DWORD currentThreadId;
__thread DWORD lastError;

// Priority 101 makes this run before constructors of default priority, so later static
// initializers already see this x87 control word; it sets only the loading thread's control word.
__attribute__((constructor(101))) void SetWindowsX87State() { SetX87ControlWord(kWindowsX87ControlWord); }

}  // namespace

void OnReset(ResetFn fn) { ResetFns().push_back(fn); }

void OnThreadExit(ThreadExitFn fn) {
  std::lock_guard<std::mutex> guard(ThreadExitLock());
  ThreadExitFns().push_back(fn);
}

void WatchThreadExit() {
  pthread_once(&threadExitOnce, CreateThreadExitKey);
  // A non-null value is stored because pthread skips the destructor for null, so without it
  // RunThreadExit would never run for this thread.
  if (!pthread_getspecific(threadExitKey)) pthread_setspecific(threadExitKey, reinterpret_cast<void *>(1));
}

// Clearing the key before the run keeps pthread from running the same callbacks again when the
// thread ends; unwatched threads return without running anything, and a later WatchThreadExit arms
// the key again.
void RunThreadExitNow() {
  pthread_once(&threadExitOnce, CreateThreadExitKey);
  if (!pthread_getspecific(threadExitKey)) return;
  pthread_setspecific(threadExitKey, nullptr);
  RunThreadExit(nullptr);
}

DWORD NewThreadId() { return nextThreadId.fetch_add(4); }
// GetCurrentThreadId keeps a nonzero adopted id and only draws a new one while the id is still 0.
void AdoptThreadId(DWORD id) { currentThreadId = id; }

void SetX87ControlWord(WORD cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// Only ASCII A to Z are folded; a null text gives an empty string.
std::string Lower(const char *text) {
  std::string s = text ? text : "";
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    // Any errno not listed above becomes ERROR_INVALID_FUNCTION.
    default: return ERROR_INVALID_FUNCTION;
  }
}

namespace {

// TLS: 64 slots in the block, then an expansion array per thread, as on NT.
constexpr DWORD kBlockSlots = 64;
constexpr DWORD kExpansionSlots = 1024;
constexpr DWORD kTotalSlots = kBlockSlots + kExpansionSlots;

__thread void *tlsExpansion[kExpansionSlots];
// Set once KnowThisThread has put this thread's slot pointers in TlsState::threads, so later
// TlsSetValue calls skip the lock.
__thread bool tlsThreadKnown;

struct ThreadSlots {
  unsigned char *block;
  void **expansion;
};

struct TlsState {
  std::mutex lock;
  std::bitset<kTotalSlots> used;
  bool failNext = false;
  DWORD forcedNext = TLS_OUT_OF_INDEXES;
  // Threads that have stored a TLS value; TlsAlloc and TlsFree clear the slot in each.
  std::unordered_map<DWORD, ThreadSlots> threads;
};

TlsState &Tls() {
  static auto *state = new TlsState;
  return *state;
}

// 4 bytes per slot from the platform's base, so index 3 is at base + 12.
DWORD BlockOffset(DWORD index, DWORD platformId) {
  return (platformId == VER_PLATFORM_WIN32_WINDOWS ? STANDIN_TEB_TLS_9X : STANDIN_TEB_TLS_NT) + 4 * index;
}

void **SlotIn(unsigned char *block, void **expansion, DWORD index) {
  if (index < kBlockSlots) return reinterpret_cast<void **>(block + BlockOffset(index, CurrentPlatformId()));
  return &expansion[index - kBlockSlots];
}

// Caller holds the TLS lock.
void ClearSlotEverywhere(TlsState &tls, DWORD index) {
  for (auto &entry : tls.threads) {
    if (index < kBlockSlots) {
      // The slot is zeroed at both platforms' offsets, whichever layout the thread wrote through.
      std::memset(entry.second.block + BlockOffset(index, VER_PLATFORM_WIN32_NT), 0, 4);
      std::memset(entry.second.block + BlockOffset(index, VER_PLATFORM_WIN32_WINDOWS), 0, 4);
    } else if (index < kTotalSlots) {
      entry.second.expansion[index - kBlockSlots] = nullptr;
    }
  }
}

// Records this thread's block and expansion array so TlsAlloc and TlsFree on other threads can
// clear its slots; WatchThreadExit makes the thread-exit callbacks run for it when it ends.
void KnowThisThread() {
  if (tlsThreadKnown) return;
  WatchThreadExit();
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  tls.threads[GetCurrentThreadId()] = ThreadSlots{__standinTeb, tlsExpansion};
  tlsThreadKnown = true;
}

void ForgetThread(DWORD threadId) {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  tls.threads.erase(threadId);
}

ThreadExitRegistrar forgetThreadAtExit(ForgetThread);

// Fiber-local storage, one fiber a thread: values by thread; a slot's callback gets each
// non-null value when its thread ends, and every thread's at FlsFree (on the freeing thread).
constexpr DWORD kFlsSlots = 128;

struct FlsState {
  std::mutex lock;
  std::bitset<kFlsSlots> used;
  PFLS_CALLBACK_FUNCTION callbacks[kFlsSlots] = {};
  // A thread's vector only grows up to the highest index it has set, so a shorter vector means
  // null for the later slots.
  std::unordered_map<DWORD, std::vector<void *>> values;  // by thread id
};

FlsState &Fls() {
  static auto *state = new FlsState;
  return *state;
}

// Takes the values of a slot (all slots: kFlsSlots) of one thread (0: every thread) with their
// callbacks; caller holds the lock.
void TakeFlsValues(FlsState &fls, DWORD slot, DWORD threadId,
                   std::vector<std::pair<PFLS_CALLBACK_FUNCTION, void *>> *out) {
  // For example, slot = kFlsSlots with threadId = 7 takes every slot of thread 7, while slot = 5
  // with threadId = 0 takes slot 5 of every thread; values are nulled even when the slot has no
  // callback.
  for (auto &entry : fls.values) {
    if (threadId && entry.first != threadId) continue;
    std::vector<void *> &values = entry.second;
    for (DWORD i = 0; i < values.size(); ++i) {
      if ((slot != kFlsSlots && i != slot) || !values[i]) continue;
      if (fls.callbacks[i]) out->emplace_back(fls.callbacks[i], values[i]);
      values[i] = nullptr;
    }
  }
}

void RunFlsCallbacks(DWORD threadId) {
  FlsState &fls = Fls();
  std::vector<std::pair<PFLS_CALLBACK_FUNCTION, void *>> calls;
  {
    std::lock_guard<std::mutex> guard(fls.lock);
    TakeFlsValues(fls, kFlsSlots, threadId, &calls);
    // The thread's whole entry is dropped after its values are taken; the callbacks run after the
    // lock is released, so they may call the Fls functions.
    fls.values.erase(threadId);
  }
  for (auto &call : calls) call.first(call.second);
}

// Only the TlsAlloc test hooks are reset; slots already allocated and stored values stay.
void ResetTls() {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  tls.failNext = false;
  tls.forcedNext = TLS_OUT_OF_INDEXES;
}

ResetRegistrar resetTls(ResetTls);

}  // namespace
}  // namespace standin

using namespace standin;

extern "C" {

struct _TEB *NtCurrentTeb(void) { return reinterpret_cast<struct _TEB *>(__standinTeb); }

DWORD WINAPI GetLastError(void) { return lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

DWORD WINAPI GetCurrentThreadId(void) {
  if (!currentThreadId) currentThreadId = NewThreadId();
  return currentThreadId;
}

DWORD WINAPI TlsAlloc(void) {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  // A one-shot failure: only the next TlsAlloc fails, after which allocation works again.
  if (tls.failNext) {
    tls.failNext = false;
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
  }
  // The forced index is one-shot and is returned even if it is already in use; one at or past
  // kTotalSlots is returned without being marked used, so TlsFree, TlsGetValue and TlsSetValue
  // reject it.
  DWORD index = tls.forcedNext;
  tls.forcedNext = TLS_OUT_OF_INDEXES;
  if (index == TLS_OUT_OF_INDEXES) {
    for (DWORD i = 0; i < kTotalSlots; ++i)
      if (!tls.used[i]) {
        index = i;
        break;
      }
    if (index == TLS_OUT_OF_INDEXES) {
      SetLastError(ERROR_NO_MORE_ITEMS);
      return TLS_OUT_OF_INDEXES;
    }
  }
  if (index < kTotalSlots) tls.used[index] = true;
  // A reused slot must read null in every known thread, not the value stored under its last owner.
  ClearSlotEverywhere(tls, index);
  return index;
}

BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  if (dwTlsIndex >= kTotalSlots || !tls.used[dwTlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  tls.used[dwTlsIndex] = false;
  ClearSlotEverywhere(tls, dwTlsIndex);
  return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
  if (dwTlsIndex >= kTotalSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Success is set so a caller can tell a stored null from a bad index.
  SetLastError(ERROR_SUCCESS);
  return *SlotIn(__standinTeb, tlsExpansion, dwTlsIndex);
}

BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  if (dwTlsIndex >= kTotalSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The thread must be registered before it writes, or a later TlsAlloc or TlsFree could not clear
  // this thread's copy; the index is not checked for being allocated.
  KnowThisThread();
  *SlotIn(__standinTeb, tlsExpansion, dwTlsIndex) = lpTlsValue;
  return TRUE;
}

DWORD WINAPI FlsAlloc(PFLS_CALLBACK_FUNCTION lpCallback) {
  FlsState &fls = Fls();
  std::lock_guard<std::mutex> guard(fls.lock);
  for (DWORD i = 0; i < kFlsSlots; ++i)
    if (!fls.used[i]) {
      fls.used[i] = true;
      fls.callbacks[i] = lpCallback;
      // Clears values left in this slot by an earlier owner that was freed.
      for (auto &entry : fls.values)
        if (i < entry.second.size()) entry.second[i] = nullptr;
      return i;
    }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return FLS_OUT_OF_INDEXES;
}

BOOL WINAPI FlsFree(DWORD dwFlsIndex) {
  FlsState &fls = Fls();
  std::vector<std::pair<PFLS_CALLBACK_FUNCTION, void *>> calls;
  {
    std::lock_guard<std::mutex> guard(fls.lock);
    if (dwFlsIndex >= kFlsSlots || !fls.used[dwFlsIndex]) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    TakeFlsValues(fls, dwFlsIndex, 0, &calls);
  }
  // The callbacks run unlocked while the slot is still marked used, so only afterwards is it
  // released to FlsAlloc.
  for (auto &call : calls) call.first(call.second);
  std::lock_guard<std::mutex> guard(fls.lock);
  fls.used[dwFlsIndex] = false;
  fls.callbacks[dwFlsIndex] = nullptr;
  return TRUE;
}

PVOID WINAPI FlsGetValue(DWORD dwFlsIndex) {
  FlsState &fls = Fls();
  std::lock_guard<std::mutex> guard(fls.lock);
  if (dwFlsIndex >= kFlsSlots || !fls.used[dwFlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  auto it = fls.values.find(GetCurrentThreadId());
  return it != fls.values.end() && dwFlsIndex < it->second.size() ? it->second[dwFlsIndex] : nullptr;
}

BOOL WINAPI FlsSetValue(DWORD dwFlsIndex, PVOID lpFlsData) {
  // Arms the thread-exit key so RunFlsCallbacks runs for this thread's values when it ends.
  WatchThreadExit();
  FlsState &fls = Fls();
  std::lock_guard<std::mutex> guard(fls.lock);
  if (dwFlsIndex >= kFlsSlots || !fls.used[dwFlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<void *> &values = fls.values[GetCurrentThreadId()];
  // For example, setting index 5 while the vector has 2 entries grows it to 6, filling the new
  // entries with null.
  if (values.size() <= dwFlsIndex) values.resize(dwFlsIndex + 1, nullptr);
  values[dwFlsIndex] = lpFlsData;
  return TRUE;
}

void StandinReset(void) {
  // Reset functions run in the order they were registered with OnReset.
  for (ResetFn fn : ResetFns()) fn();
}

void StandinFailNextTlsAlloc(void) {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  tls.failNext = true;
}

void StandinSetNextTlsIndex(DWORD index) {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  tls.forcedNext = index;
}

BOOL StandinTlsIsAllocated(DWORD index) {
  TlsState &tls = Tls();
  std::lock_guard<std::mutex> guard(tls.lock);
  return index < kTotalSlots && tls.used[index];
}

int StandinTlsSlotOffset(DWORD index) {
  // Expansion slots have no offset in the block, so -1 is returned for them.
  return index < kBlockSlots ? static_cast<int>(BlockOffset(index, CurrentPlatformId())) : -1;
}

WORD StandinX87ControlWord(void) {
  WORD cw;
  // fnstcw stores the calling thread's current x87 control word without waiting on pending
  // exceptions.
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

}  // extern "C"
