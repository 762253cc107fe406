// The handle table and the synchronisation objects: mutexes, events, critical sections.
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "standin/control.h"
#include "standin_internal.h"

namespace standin {

// Base behaviour for objects that cannot be waited on: WaitForSingleObject on them fails with
// ERROR_INVALID_HANDLE, the same result as for an unknown handle.
DWORD Object::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

namespace {

// Handle values are 4 * (slot + 1): small, never null, never INVALID_HANDLE_VALUE.
struct HandleTable {
  // Guards slots; every reader and writer of the vector holds it.
  std::mutex lock;
  // A handle's slot index is handle / 4 - 1; an empty pointer marks a free slot that NewHandle
  // reuses.
  std::vector<std::shared_ptr<Object>> slots;
};

HandleTable &Handles() {
  // Allocated once and never destroyed, so handle calls made while other statics are torn down at
  // exit still find a live table.
  static auto *table = new HandleTable;
  return *table;
}

bool SlotOf(HANDLE handle, size_t *slot) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // Rejects null and values that are not multiples of 4, such as 6; the value 12 maps to slot 2. A
  // handle past the table's end passes here and is caught by each caller's size check.
  if (value == 0 || value % 4 != 0) return false;
  *slot = value / 4 - 1;
  return true;
}

// Waits on `cv` until `ready` holds or `ms` pass; false on time-out.
template <class Ready>
bool WaitUntil(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, DWORD ms, Ready ready) {
  // INFINITE takes the untimed wait so it really waits forever, rather than for its value read as
  // milliseconds.
  if (ms == INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  // With a predicate, wait_for returns the predicate's value at time-out, so a 0 ms wait tests
  // readiness once and spurious wake-ups are rechecked.
  return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

// A recursive mutex that knows its owner, so a release by another thread fails.
struct MutexObject : Object {
  std::mutex lock;
  std::condition_variable released;
  // Thread id of the holder, 0 when free; count is how many times the holder has entered.
  DWORD owner = 0;
  unsigned count = 0;

  DWORD Wait(DWORD ms) override {
    DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> hold(lock);
    // The owner re-enters without waiting, which makes the mutex recursive: two waits by the owner
    // give count 2 and need two releases. Any other thread waits until owner is cleared.
    if (owner != self && !WaitUntil(released, hold, ms, [&] { return owner == 0; })) return WAIT_TIMEOUT;
    owner = self;
    ++count;
    return WAIT_OBJECT_0;
  }

  bool Release() {
    std::lock_guard<std::mutex> hold(lock);
    if (owner != GetCurrentThreadId()) return false;
    // Only the release that brings count to zero frees the mutex; notify_one is enough because
    // only one waiter can take ownership.
    if (--count == 0) {
      owner = 0;
      released.notify_one();
    }
    return true;
  }
};

struct EventObject : Object {
  std::mutex lock;
  std::condition_variable changed;
  bool manualReset = false;
  bool signaled = false;

  DWORD Wait(DWORD ms) override {
    std::unique_lock<std::mutex> hold(lock);
    // For auto-reset, notify_all wakes every waiter, but each rechecks signaled under the lock, so
    // the first to run clears it and the rest wait again. Manual-reset leaves it set for all.
    if (!WaitUntil(changed, hold, ms, [&] { return signaled; })) return WAIT_TIMEOUT;
    if (!manualReset) signaled = false;
    return WAIT_OBJECT_0;
  }

  void Set(bool on) {
    std::lock_guard<std::mutex> hold(lock);
    signaled = on;
    // Resetting wakes no one, since no waiter is waiting for false.
    if (on) changed.notify_all();
  }
};

// Named objects: a second create with the same name opens the first.
struct NameTable {
  std::mutex lock;
  // Weak pointers: a name keeps nothing alive, and once the last handle closes, lock() yields
  // null, so a later create makes a new object.
  std::map<std::string, std::weak_ptr<Object>> objects;
};

NameTable &Names() {
  static auto *names = new NameTable;
  return *names;
}

template <class T>
std::shared_ptr<T> FindNamed(LPCSTR name) {
  // Null and empty names mean an unnamed object, never shared.
  if (!name || !*name) return nullptr;
  NameTable &names = Names();
  std::lock_guard<std::mutex> guard(names.lock);
  auto it = names.objects.find(name);
  // An object of another type under the name casts to null, so the caller creates a fresh object
  // and Name replaces the entry.
  return it == names.objects.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second.lock());
}

void Name(LPCSTR name, const std::shared_ptr<Object> &object) {
  if (!name || !*name) return;
  NameTable &names = Names();
  std::lock_guard<std::mutex> guard(names.lock);
  // Overwrites any entry already there, whether expired or of another type.
  names.objects[name] = object;
}

}  // namespace

HANDLE NewHandle(std::shared_ptr<Object> object) {
  HandleTable &table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  size_t slot = 0;
  while (slot < table.slots.size() && table.slots[slot]) ++slot;
  if (slot == table.slots.size()) table.slots.emplace_back();
  table.slots[slot] = std::move(object);
  // Slot 0 becomes 4, slot 1 becomes 8.
  return reinterpret_cast<HANDLE>((slot + 1) * 4);
}

std::shared_ptr<Object> LookupHandle(HANDLE handle) {
  size_t slot;
  if (!SlotOf(handle, &slot)) return nullptr;
  HandleTable &table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  // Returns a shared copy, so the object stays alive for the caller even if another thread closes
  // the handle meanwhile.
  return slot < table.slots.size() ? table.slots[slot] : nullptr;
}

}  // namespace standin

using namespace standin;

extern "C" {

BOOL WINAPI CloseHandle(HANDLE hObject) {
  // Pseudo-handles for the current process and thread are never in the table; closing them
  // succeeds and does nothing.
  if (hObject == GetCurrentProcess() || hObject == GetCurrentThread()) return TRUE;
  std::shared_ptr<Object> object;  // released after the table lock
  size_t slot;
  if (SlotOf(hObject, &slot)) {
    HandleTable &table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    // Moving empties the slot, which frees it for NewHandle; a second close of the same handle
    // then finds nothing and fails.
    if (slot < table.slots.size()) object = std::move(table.slots[slot]);
  }
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  // The table lock is already released here, so a blocking Wait never holds up other handle calls.
  std::shared_ptr<Object> object = LookupHandle(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(dwMilliseconds);
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  // Opening an existing named mutex gives a new handle to the same object and ignores
  // bInitialOwner.
  if (std::shared_ptr<MutexObject> existing = FindNamed<MutexObject>(lpName)) {
    HANDLE handle = NewHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  auto mutex = std::make_shared<MutexObject>();
  // A fresh mutex is unowned, so a zero time-out wait always succeeds and makes the caller the
  // owner with count 1.
  if (bInitialOwner) mutex->Wait(0);
  Name(lpName, mutex);
  HANDLE handle = NewHandle(mutex);
  // Cleared so callers can tell a new object from an opened one through GetLastError.
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  std::shared_ptr<MutexObject> mutex = HandleAs<MutexObject>(hMutex);
  if (!mutex) return FALSE;
  // Fails for any thread but the owner, including when the mutex is unowned.
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  // As with mutexes, an existing named event keeps its own reset mode and state; the arguments are
  // ignored.
  if (std::shared_ptr<EventObject> existing = FindNamed<EventObject>(lpName)) {
    HANDLE handle = NewHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  auto event = std::make_shared<EventObject>();
  event->manualReset = bManualReset != FALSE;
  event->signaled = bInitialState != FALSE;
  Name(lpName, event);
  HANDLE handle = NewHandle(event);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
  std::shared_ptr<EventObject> event = HandleAs<EventObject>(hEvent);
  if (!event) return FALSE;
  event->Set(true);
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
  std::shared_ptr<EventObject> event = HandleAs<EventObject>(hEvent);
  if (!event) return FALSE;
  event->Set(false);
  return TRUE;
}

// A critical section keeps a recursive pthread mutex in DebugInfo and mirrors the
// owner and recursion count in the record's own fields.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  // The pthread mutex lives on the heap with its pointer in DebugInfo; DeleteCriticalSection
  // destroys and frees it.
  auto *mutex = new pthread_mutex_t;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  cs->DebugInfo = mutex;
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  cs->LockSemaphore = nullptr;
  cs->SpinCount = 0;
}

static void Entered(LPCRITICAL_SECTION cs) {
  // Runs only after the lock is taken, so only the holder writes these fields.
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
  ++cs->RecursionCount;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_lock(static_cast<pthread_mutex_t *>(cs->DebugInfo));
  Entered(cs);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  // trylock fails while another thread holds the mutex; the owner re-entering succeeds and counts
  // up.
  if (pthread_mutex_trylock(static_cast<pthread_mutex_t *>(cs->DebugInfo)) != 0) return FALSE;
  Entered(cs);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // The fields are updated before unlocking, while the caller still holds the lock.
  if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
  pthread_mutex_unlock(static_cast<pthread_mutex_t *>(cs->DebugInfo));
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  auto *mutex = static_cast<pthread_mutex_t *>(cs->DebugInfo);
  if (mutex) {
    pthread_mutex_destroy(mutex);
    delete mutex;
  }
  // Cleared so a second delete finds null and frees nothing.
  cs->DebugInfo = nullptr;
}

LONG WINAPI InterlockedIncrement(LONG volatile *p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedDecrement(LONG volatile *p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchange(LONG volatile *p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchangeAdd(LONG volatile *p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedCompareExchange(LONG volatile *p, LONG exchange, LONG comparand) {
  // On a mismatch the builtin stores the current value into comparand; on a match comparand
  // already equals it. Both paths return the prior value: with *p 5, comparand 5 and exchange 9,
  // *p becomes 9 and 5 is returned; with comparand 3, *p stays 5 and 5 is returned.
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// The kernel's process-wide barrier where it has one; else a page's access
// taken away, which interrupts every processor that may hold the process's
// mappings (and so its write queue).
void WINAPI FlushProcessWriteBuffers(void) {
  enum { kRegisterPrivateExpedited = 16, kPrivateExpedited = 8 };
  // Registration happens once per process; if it or the barrier call fails, control falls through
  // to the page route.
  static const bool expedited = syscall(SYS_membarrier, kRegisterPrivateExpedited, 0) == 0;
  if (expedited && syscall(SYS_membarrier, kPrivateExpedited, 0) == 0) return;
  static std::mutex lock;
  // One page is reserved once, with no access.
  static void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Serialises the protection changes so that two flushes never interleave them.
  std::lock_guard<std::mutex> hold(lock);
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
  if (page == MAP_FAILED) return;
  mprotect(page, 4096, PROT_READ | PROT_WRITE);
  // The write makes the page resident, so taking access away again removes a live mapping that
  // other processors must drop.
  __atomic_add_fetch(static_cast<volatile int *>(page), 1, __ATOMIC_SEQ_CST);
  mprotect(page, 4096, PROT_NONE);
}

// Counts occupied slots; two handles to one named object count twice.
int StandinOpenHandleCount(void) {
  HandleTable &table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  int count = 0;
  for (const auto &slot : table.slots)
    if (slot) ++count;
  return count;
}

}  // extern "C"
