/* Kernel services: threads, TLS, synchronisation, memory, files, modules, version, debug output,
   clocks, the program entry. */
#ifndef STANDIN_WINBASE_H
#define STANDIN_WINBASE_H

#include <string.h>

#include "windef.h"
#include "winerror.h"

/* Memory blocks. */
#define RtlMoveMemory(Destination, Source, Length) memmove((Destination), (Source), (Length))
/* CopyMemory and RtlCopyMemory become memcpy, whose result is undefined when source and
   destination overlap; MoveMemory goes through memmove and is the one to use for overlapping
   ranges, such as shifting a buffer in place. */
#define RtlCopyMemory(Destination, Source, Length) memcpy((Destination), (Source), (Length))
/* The Win32 order is length before fill byte, the reverse of memset, so the macro swaps them:
   FillMemory(p, 4, 0xFF) expands to memset((p), (0xFF), (4)). Each argument appears once in the
   expansion, so a side effect in an argument happens once. */
#define RtlFillMemory(Destination, Length, Fill) memset((Destination), (Fill), (Length))
#define RtlZeroMemory(Destination, Length) memset((Destination), 0, (Length))
#define MoveMemory RtlMoveMemory
#define CopyMemory RtlCopyMemory
#define FillMemory RtlFillMemory
#define ZeroMemory RtlZeroMemory

/* The cast through LONG_PTR sign-extends -1 to all bits set at pointer width, so this value
   differs from NULL, and a failure test written only against NULL does not catch it. */
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
/* 0xFFFFFFFF is also a possible low 32 bits of the size of a file of 4 GiB or more, so this value
   alone cannot tell a failure from such a size. */
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
/* This is the same bit pattern as INVALID_FILE_SIZE, TLS_OUT_OF_INDEXES, INFINITE and WAIT_FAILED:
   each is the largest DWORD. */
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
#define TLS_MINIMUM_AVAILABLE 64
#define INFINITE 0xFFFFFFFF

#define STATUS_WAIT_0 ((DWORD)0x00000000L)
#define STATUS_ABANDONED_WAIT_0 ((DWORD)0x00000080L)
#define STATUS_PENDING ((DWORD)0x00000103L)
/* STILL_ACTIVE is 0x103 (259), so a thread that really exits with code 259 reads the same as one
   still running; exit codes should avoid that number. */
#define STILL_ACTIVE STATUS_PENDING
/* Both wait codes are written as a status plus 0, which gives 0 for a signalled object and 0x80
   for an abandoned mutex. */
#define WAIT_OBJECT_0 ((STATUS_WAIT_0) + 0)
#define WAIT_ABANDONED ((STATUS_ABANDONED_WAIT_0) + 0)
#define WAIT_ABANDONED_0 ((STATUS_ABANDONED_WAIT_0) + 0)
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

/* This is a dwCreationFlags bit for CreateThread: the new thread does not run until ResumeThread
   is called on its handle. */
#define CREATE_SUSPENDED 0x00000004

/* GMEM_FIXED is 0, so it cannot be tested with a bitwise and; a flag word is fixed exactly when
   GMEM_MOVEABLE (0x0002) is clear. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_INVALID_HANDLE 0x8000
/* GHND works out to 0x0042 (moveable, zeroed) and GPTR to 0x0040 (fixed, zeroed), because the
   fixed part adds no bit. */
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
/* Unlike GMEM_DISCARDABLE, which is the single bit 0x0100, LMEM_DISCARDABLE is the four-bit field
   0x0F00. */
#define LMEM_DISCARDABLE 0x0F00
/* 0x0F72 is DISCARDABLE, ZEROINIT, NODISCARD, NOCOMPACT and MOVEABLE together (0x0F00 + 0x40 +
   0x20 + 0x10 + 0x02); LMEM_MODIFY (0x0080) is outside it. */
#define LMEM_VALID_FLAGS 0x0F72
#define LMEM_INVALID_HANDLE 0x8000
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
/* The NONZERO forms are LHND and LPTR without LMEM_ZEROINIT, so the block's contents are not
   cleared. */
#define NONZEROLHND (LMEM_MOVEABLE)
#define NONZEROLPTR (LMEM_FIXED)

/* Creation dispositions are the numbers 1 to 5 and not bits. Exactly one is passed, and they
   cannot be or-ed together. */
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

/* The move methods for SetFilePointer are plain numbers too; FILE_END with a distance of 0
   positions at the end of the file. */
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

/* FILE_MAP_ALL_ACCESS (0x000F001F) contains the COPY, WRITE and READ bits (0x7) among its low five
   bits. */
#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

/* The FILE_FLAG_ values take the top six bits of dwFlagsAndAttributes (0x04000000 to 0x80000000),
   which leaves the lower bits free for the file attributes they are or-ed with. */
#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000

/* The standard-handle numbers are small negatives cast to DWORD: -10 becomes 0xFFFFFFF6, -11
   becomes 0xFFFFFFF5 and -12 becomes 0xFFFFFFF4. */
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

/* These are the values of dwPlatformId; StandinSetPlatformId chooses which one GetVersionExA
   reports, and NT (2) is the default. */
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

/* nLength holds sizeof(SECURITY_ATTRIBUTES); bInheritHandle asks for a handle that child processes
   can inherit. */
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

/* In the anonymous union, Offset and OffsetHigh (a 64-bit file position split into a low and a
   high half) share storage with Pointer, so setting one overwrites the other. */
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

/* The caller sets dwOSVersionInfoSize to the size of the structure it passes before it calls
   GetVersionExA. */
typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

/* The structure starts with the same fields as OSVERSIONINFOA, in the same order, so with a cast
   its address can be passed where an OSVERSIONINFOA pointer is expected; the size field tells
   which of the two it is. */
typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  /* wProductType and wReserved are single bytes despite their prefix. */
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

typedef OSVERSIONINFOA OSVERSIONINFO;
typedef POSVERSIONINFOA POSVERSIONINFO;
typedef LPOSVERSIONINFOA LPOSVERSIONINFO;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;
typedef POSVERSIONINFOEXA POSVERSIONINFOEX;
typedef LPOSVERSIONINFOEXA LPOSVERSIONINFOEX;

/* Callers use the lock only through the calls below: initialise it once, pair each enter with a
   leave, and delete it after its last use. */
typedef struct _RTL_CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} RTL_CRITICAL_SECTION, *PRTL_CRITICAL_SECTION;
typedef RTL_CRITICAL_SECTION CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

/* The routine's return value becomes the thread's exit code, which GetExitCodeThread reads later. */
typedef DWORD(WINAPI *PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

STANDIN_EXTERN_C_BEGIN

/* Thread environment block and TLS. */
struct _TEB *NtCurrentTeb(void);
/* TlsAlloc returns TLS_OUT_OF_INDEXES when no index is free. StandinFailNextTlsAlloc forces that
   result once, and StandinSetNextTlsIndex chooses the index handed out next. */
DWORD WINAPI TlsAlloc(void);
BOOL WINAPI TlsFree(DWORD dwTlsIndex);
LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex);
BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);
/* Fiber-local storage (a fiber a thread): the callback gets each thread's non-null value when
   the thread ends, and every thread's at FlsFree. */
#define FLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
/* The callback gets one value per call: each thread's non-null value as that thread ends, and
   every thread's value at FlsFree. */
typedef VOID(WINAPI *PFLS_CALLBACK_FUNCTION)(PVOID lpFlsData);
DWORD WINAPI FlsAlloc(PFLS_CALLBACK_FUNCTION lpCallback);
BOOL WINAPI FlsFree(DWORD dwFlsIndex);
PVOID WINAPI FlsGetValue(DWORD dwFlsIndex);
BOOL WINAPI FlsSetValue(DWORD dwFlsIndex, PVOID lpFlsData);

/* Errors. */
DWORD WINAPI GetLastError(void);
/* The error code belongs to the calling thread; a successful call is not bound to clear it, so
   GetLastError is meaningful only right after a failure. */
void WINAPI SetLastError(DWORD dwErrCode);

/* Version. */
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
DWORD WINAPI GetVersion(void);

/* Handles and synchronisation. */
BOOL WINAPI CloseHandle(HANDLE hObject);
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);
/* With bManualReset TRUE the event stays signalled until ResetEvent; with FALSE it releases a
   single waiter and resets itself. */
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
/* TryEnterCriticalSection returns FALSE instead of blocking while another thread holds the lock. A
   thread that already holds it gets TRUE again and must leave once for each entry. */
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
/* Increment and Decrement return the new value, while the three calls below return what the target
   held before. For example, with *p == 3, InterlockedExchangeAdd(p, 5) returns 3 and leaves 8. */
LONG WINAPI InterlockedIncrement(LONG volatile *lpAddend);
LONG WINAPI InterlockedDecrement(LONG volatile *lpAddend);
LONG WINAPI InterlockedExchange(LONG volatile *Target, LONG Value);
LONG WINAPI InterlockedExchangeAdd(LONG volatile *Addend, LONG Value);
/* The new value comes before the value compared. Exchange is stored only when *Destination equals
   Comparand, and the old value is returned either way, so the swap succeeded when the result
   equals Comparand. */
LONG WINAPI InterlockedCompareExchange(LONG volatile *Destination, LONG Exchange, LONG Comparand);
/* Every processor running a thread of the process empties its write queue. */
void WINAPI FlushProcessWriteBuffers(void);

/* Processes and threads. */
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
DWORD WINAPI ResumeThread(HANDLE hThread);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
/* noreturn lets the compiler treat code after the call as unreachable, so the call must never come
   back. */
void WINAPI ExitThread(DWORD dwExitCode) __attribute__((noreturn));
HANDLE WINAPI GetCurrentThread(void);
HANDLE WINAPI GetCurrentProcess(void);
DWORD WINAPI GetCurrentThreadId(void);
DWORD WINAPI GetCurrentProcessId(void);
void WINAPI Sleep(DWORD dwMilliseconds);
void WINAPI ExitProcess(UINT uExitCode) __attribute__((noreturn));

/* Memory. */
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
/* GlobalReAlloc takes the size before the flags, while HeapReAlloc takes the flags before the
   pointer; the orders must not be mixed up when switching allocators. */
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
UINT WINAPI GlobalFlags(HGLOBAL hMem);
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
SIZE_T WINAPI LocalSize(HLOCAL hMem);
HLOCAL WINAPI LocalFree(HLOCAL hMem);
LPVOID WINAPI LocalLock(HLOCAL hMem);
BOOL WINAPI LocalUnlock(HLOCAL hMem);
HANDLE WINAPI GetProcessHeap(void);
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
/* VirtualAlloc also counts toward the failures set by StandinFailEveryNthAlloc. */
LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
BOOL WINAPI VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect, PDWORD lpflOldProtect);
BOOL WINAPI FlushInstructionCache(HANDLE hProcess, LPCVOID lpBaseAddress, SIZE_T dwSize);

/* Files. */
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
/* The 64-bit distance is split: the low 32 bits go in lDistanceToMove and the high 32 in
   *lpDistanceToMoveHigh when it is given. The return value is the new low 32 bits. */
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
/* CreateFileW is the only wide-character entry here; the unsuffixed CreateFile maps to
   CreateFileA. */
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

/* File mappings (read-only views of a file's contents). */
HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
/* Each successful view adds one to StandinMappedViewCount until UnmapViewOfFile gets the same base
   address. */
LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);
HANDLE WINAPI GetStdHandle(DWORD nStdHandle);
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);

/* Modules. */
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
/* LoadLibraryA finds modules registered through StandinRegisterModule or StandinRegisterGlu,
   matching the file name without regard to case. Each success raises the reference count that
   FreeLibrary lowers. */
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
/* The FARPROC result must be cast to the export's real function type before it is called. */
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

/* Debugging and time. */
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
/* A DWORD millisecond count wraps after 2^32 ms, about 49.7 days; differences taken by unsigned
   subtraction stay correct across the wrap. */
DWORD WINAPI GetTickCount(void);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency);

/* The program's entry, when it defines one: the host's main calls it with the arguments after
   the program name as the command line and SW_SHOWDEFAULT. */
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

/* Arithmetic: number x numerator / denominator through a 64-bit product, rounded half away
   from zero; -1 when the denominator is 0 or the result does not fit. */
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

/* A tone on the speaker: none here, but the call takes its duration. */
BOOL WINAPI Beep(DWORD dwFreq, DWORD dwDuration);

/* Strings. */
int WINAPI lstrlenA(LPCSTR lpString);
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
/* iMaxLength counts the terminator, so at most iMaxLength - 1 characters are copied and the result
   is terminated: lstrcpynA(buf, "abcdef", 4) leaves "abc". */
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
/* lstrcatA and lstrcpyA take no buffer size, so the destination must hold the whole result and its
   terminator. */
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);

STANDIN_EXTERN_C_END

/* ANSI names. */
#define CreateMutex CreateMutexA
#define CreateEvent CreateEventA
#define GetVersionEx GetVersionExA
#define CreateFile CreateFileA
#define CreateFileMapping CreateFileMappingA
#define DeleteFile DeleteFileA
#define MoveFileEx MoveFileExA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetModuleFileName GetModuleFileNameA
#define GetModuleHandle GetModuleHandleA
#define LoadLibrary LoadLibraryA
#define OutputDebugString OutputDebugStringA
#define lstrlen lstrlenA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA

#endif /* STANDIN_WINBASE_H */
