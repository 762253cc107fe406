// Library load and unload, per-thread records and the thread message hook.

#include <stdlib.h>
#include "wgl.h"
#include "ravix2x.h"

DWORD __wglTlsIndex = TLS_OUT_OF_INDEXES;
HMODULE __wglPlatformLibrary;
LONG __wglAttachCount;
DWORD __wglHardware = 1;
DWORD __wglPassThrough;
GlThreadState* __wglSharedRecord;
HINSTANCE __wglInstance;
HANDLE __wglMutex;
WglContextHandle __wglHandleList;
DWORD __wglDisplayBits, __wglDisplayWidth, __wglDisplayHeight;
DWORD __wglPixelFormatsStale = 1;  // the list is built at the first pixel-format call

static GlContext nullContext;
GlContext* __wglNullContext;
static RvBoardConfig boardConfig;
static HKEY registryKey;

enum { TLS_SLOTS_IN_TEB = 64 };

void __wglInitLists(void) {
    __wglLock();
    __wglNullContext = &nullContext;
    __wglHandleList.next = __wglHandleList.prev = &__wglHandleList;
    __wglHandleList.glContext = &nullContext;
    __wglHandleList.handle = 0;
    nullContext.imports.owner = &__wglHandleList;
    __wglUnlock();
}

BOOL __wglLock(void) { return WaitForSingleObject(__wglMutex, INFINITE) != WAIT_FAILED; }

void __wglUnlock(void) { ReleaseMutex(__wglMutex); }

DWORD __wglReadRegistryDword(const char* valueName) {
    if (!registryKey &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quentara\\OpenGL", 0, KEY_READ, &registryKey) !=
            ERROR_SUCCESS) {
        registryKey = nullptr;
        return 0;
    }
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(registryKey, valueName, nullptr, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

static GlThreadState* threadRecord(void) { return (GlThreadState*)TlsGetValue(__wglTlsIndex); }

// Every record made is on a list, so that unload finds the records and hooks of all threads.
// A thread's record is also its fiber-local value: the slot's callback frees it when the thread
// ends (thread notifications stay off: threads that never call the library cost nothing).
struct ThreadRecord {
    GlThreadState state;  // first: the TLS value is the record's address
    ThreadRecord* next;
    ThreadRecord* prev;
};
static ThreadRecord recordList = {{}, &recordList, &recordList};
static DWORD flsIndex = FLS_OUT_OF_INDEXES;

// Takes the record off the list; false when it is not there (already released).
static bool unlinkRecord(ThreadRecord* r) {
    bool found = false;
    __wglLock();
    for (ThreadRecord* q = recordList.next; q != &recordList; q = q->next)
        if (q == r) {
            r->prev->next = r->next;
            r->next->prev = r->prev;
            found = true;
            break;
        }
    __wglUnlock();
    return found;
}

// Frees an unlinked record and removes its hook, from any thread.
static void freeRecord(ThreadRecord* r) {
    if (r->state.hookHandle) UnhookWindowsHookEx(r->state.hookHandle);
    if (&r->state == __wglSharedRecord) __wglSharedRecord = nullptr;
    GlobalFree(r);
}

// The fiber-local slot's callback: the thread of the record ended, or the slot is being freed at
// unload (then on the unloading thread, for every thread's record).
static void WINAPI threadEnded(void* value) {
    ThreadRecord* r = (ThreadRecord*)value;
    if (!r || (__wglPassThrough && &r->state == __wglSharedRecord)) return;  // the shared one lives on
    const bool own = threadRecord() == &r->state;
    if (own) __wglReleaseCurrent();  // a context current on the ending thread is released
    if (!unlinkRecord(r)) return;
    freeRecord(r);
    if (own) TlsSetValue(__wglTlsIndex, nullptr);
}

BOOL __wglAttachThread(DWORD threadId) {
    if (__wglPassThrough && __wglSharedRecord) {
        TlsSetValue(__wglTlsIndex, __wglSharedRecord);
        return TRUE;
    }
    ThreadRecord* r = (ThreadRecord*)GlobalAlloc(GPTR, sizeof(ThreadRecord));
    if (!r) {
        __wglSystemError("__wglAttachThread", 5);
        return FALSE;
    }
    GlThreadState* ts = &r->state;
    __wglLock();
    r->prev = &recordList;
    r->next = recordList.next;
    recordList.next->prev = r;
    recordList.next = r;
    __wglUnlock();
    TlsSetValue(__wglTlsIndex, ts);
    FlsSetValue(flsIndex, r);
    ts->context = __wglNullContext;
    __glClearThreadDispatch();
    __wglSharedRecord = ts;
    if (__wglPassThrough) return TRUE;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, __wglHookProc, __wglInstance, threadId);
    if (!hook) {
        __wglSystemError("__wglAttachThread", 7);
        return FALSE;
    }
    ts->hookHandle = hook;
    return TRUE;
}

BOOL __wglDetachThread(void) {
    GlThreadState* ts = threadRecord();
    if (!ts) return TRUE;
    if (ts->hookHandle) {
        if (!UnhookWindowsHookEx(ts->hookHandle)) return FALSE;
        ts->hookHandle = nullptr;
    }
    ThreadRecord* r = (ThreadRecord*)ts;
    if (ts != __wglSharedRecord) {
        if (FlsGetValue(flsIndex) == r) FlsSetValue(flsIndex, nullptr);
        if (unlinkRecord(r)) GlobalFree(r);
    }
    TlsSetValue(__wglTlsIndex, nullptr);
    return TRUE;
}

// Unload: the records of every other thread go, and their hooks, so that no thread's messages
// call into the library after it is gone.
static void releaseAllRecords(void) {
    if (flsIndex != FLS_OUT_OF_INDEXES) FlsFree(flsIndex);  // the callback takes the threads' records
    flsIndex = FLS_OUT_OF_INDEXES;
    for (;;) {
        __wglLock();
        ThreadRecord* r = recordList.next;
        const bool empty = r == &recordList;
        if (!empty) {
            r->prev->next = r->next;
            r->next->prev = r->prev;
        }
        __wglUnlock();
        if (empty) break;
        freeRecord(r);
    }
}

GlContext* __wglGetCurrentContext(void) {
    if (!__wglAttachCount) return nullptr;  // outside load and unload there are no records
    GlThreadState* ts = __glThreadStateOrNull();
    if (!ts) {
        __wglAttachThread(GetCurrentThreadId());
        ts = __glThreadStateOrNull();
        if (!ts) return nullptr;
    }
    return ts->context;
}

// Makes no context current for the calling thread.
void __wglReleaseCurrent(void) {
    GlThreadState* ts = __glThreadStateOrNull();
    if (ts && ts->context && ts->context != __wglNullContext) __wglMakeCurrent(nullptr, nullptr);
}

BOOL __wglProcessAttach(HINSTANCE instance, DWORD threadId) {
    __wglMutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!__wglMutex) return FALSE;
    __wglReadErrorLogSetting();
    __wglTlsIndex = TlsAlloc();
    if (__wglTlsIndex == TLS_OUT_OF_INDEXES) return FALSE;
    if (__wglTlsOffset == 0xE10 && __wglTlsIndex >= TLS_SLOTS_IN_TEB) return FALSE;
    __wglTlsOffset += 4 * __wglTlsIndex;
    flsIndex = FlsAlloc(threadEnded);
    if (flsIndex == FLS_OUT_OF_INDEXES) return FALSE;
    __wglInitLists();
    return __wglAttachThread(threadId);
}

BOOL __wglProcessDetach(void) {
    __wglSharedRecord = nullptr;
    if (!__wglDetachThread()) return FALSE;
    releaseAllRecords();
    TlsFree(__wglTlsIndex);
    __wglTlsIndex = TLS_OUT_OF_INDEXES;
    CloseHandle(__wglMutex);
    __wglMutex = nullptr;
    return TRUE;
}

// Undoes a process attach that failed half-way, so the process keeps no TLS
// slot, mutex or record of a library that did not load.
static void abandonAttach(void) {
    if (__wglTlsIndex != TLS_OUT_OF_INDEXES) {
        if (threadRecord()) TlsSetValue(__wglTlsIndex, nullptr);
        if (__wglMutex) releaseAllRecords();
        TlsFree(__wglTlsIndex);
        __wglTlsIndex = TLS_OUT_OF_INDEXES;
    }
    if (flsIndex != FLS_OUT_OF_INDEXES) FlsFree(flsIndex);
    flsIndex = FLS_OUT_OF_INDEXES;
    if (__wglMutex) CloseHandle(__wglMutex);
    __wglMutex = nullptr;
    __wglSharedRecord = nullptr;
    __wglTlsOffset = 0;
    __wglAttachCount = 0;
}

static BOOL processAttach(HINSTANCE instance) {
    __wglInstance = instance;
    if (__wglAttachCount != 0) return FALSE;
    __wglAttachCount = 1;
    DisableThreadLibraryCalls(instance);

    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) {
        __wglAttachCount = 0;
        return FALSE;
    }
    __wglTlsOffset = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 0x88 : 0xE10;

    if (!__wglProcessAttach(instance, GetCurrentThreadId())) {
        abandonAttach();
        return FALSE;
    }

    __wglHardware = getenv("QRB_USESW") ? 0 : 1;
    if (__wglHardware) {
        rvRavixInit();
        rvQrbQueryHardware(&boardConfig);
        rvQrbSelect(0);
    }

    int mode = __wglCheckOverride();
    if (mode == 0) return TRUE;
    if (mode == 1) {
        __wglPassThrough = 1;
        return TRUE;
    }
    __wglProcessDetach();
    abandonAttach();
    return FALSE;
}

// Unload gives back what the library and the board hold: contexts, drawables, the board's
// memory, every thread's record and hook.
static BOOL processDetach(void) {
    __wglAttachCount--;
    __wglReleaseCurrent();
    if (__wglPlatformLibrary) {
        FreeLibrary(__wglPlatformLibrary);
        __wglPlatformLibrary = nullptr;
    }
    __wglFreeLists();
    if (__wglHardware) rvRavixShutdown();
    return __wglProcessDetach();
}

BOOL WINAPI __wglDllEntry(HINSTANCE instance, DWORD reason) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: return processAttach(instance);
    case DLL_PROCESS_DETACH: return processDetach();
    }
    return FALSE;
}

LRESULT CALLBACK __wglHookProc(int code, WPARAM wParam, LPARAM lParam) {
    GlThreadState* ts = threadRecord();
    HHOOK hook = ts ? ts->hookHandle : nullptr;
    const CWPSTRUCT* msg = (const CWPSTRUCT*)lParam;
    switch (msg->message) {
    case WM_DESTROY:
        __wglWindowDestroyed(msg->hwnd);
        break;
    case WM_CLOSE:
        __wglWindowClosing(msg->hwnd);
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_PALETTECHANGED:
        __wglWindowChanged(msg->hwnd);
        break;
    case WM_DISPLAYCHANGE: {
        DWORD bits = (DWORD)msg->wParam;
        DWORD width = LOWORD(msg->lParam), height = HIWORD(msg->lParam);
        if (bits != __wglDisplayBits || width != __wglDisplayWidth || height != __wglDisplayHeight) {
            __wglDisplayBits = bits;
            __wglDisplayWidth = width;
            __wglDisplayHeight = height;
            __wglPixelFormatsStale = 1;
        }
        break;
    }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
