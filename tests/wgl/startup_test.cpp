// Library load and unload, thread records, the message hook. Every load runs
// in its own child process, as every program loads the library once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <thread>
#include "gltest.h"
#include "ravix2x_log.h"
#include "ravix2x_sim.h"
#include "standin/control.h"
#include "wgl/drawable.h"

namespace {

// Child-process checks report the first failed step as their exit code.
#define CHECK(step, cond) \
    if (!(cond)) return step

// Runs one load and unload in a child process with QRB_USESW set to useSoftware, or removed when
// it is null, and returns the first failed step. Any non-null value is expected to give software
// with no board calls. Without the variable the board is expected to be started by exactly three
// logged calls and shut down by a fourth on unload.
int startupCallsIn(const char* useSoftware) {
    return gltestInChild([=] {
        // Set or removed before the load, so the child does not inherit whatever the parent's
        // environment holds.
        if (useSoftware) setenv("QRB_USESW", useSoftware, 1);
        else unsetenv("QRB_USESW");
        // Emptied first, so entries 0 to 2 can only be calls made by this load.
        rvLogClear();
        CHECK(1, gltestLoad());
        uint32_t n = rvLogCount();
        // Software path: any logged board call or a hardware flag other than 0 gives code 2.
        if (useSoftware) return n == 0 && __wglHardware == 0 ? 0 : 2;
        CHECK(3, n == 3 && __wglHardware == 1);
        CHECK(4, !strcmp(rvLogEntry(0)->name, "rvRavixInit"));
        // The query gets a nonzero first argument and the select gets 0, as the order of the log
        // requires.
        CHECK(5, !strcmp(rvLogEntry(1)->name, "rvQrbQueryHardware") && rvLogEntry(1)->args[0] != 0);
        CHECK(6, !strcmp(rvLogEntry(2)->name, "rvQrbSelect") && rvLogEntry(2)->args[0] == 0);
        // Unload shuts the board down: it holds nothing afterwards.
        CHECK(7, rvSimHeldBytes() > 0);
        // Unload adds exactly one call, making four entries, and it must be the shutdown.
        CHECK(8, gltestUnload() && rvLogCount() == 4 && !strcmp(rvLogEntry(3)->name, "rvRavixShutdown"));
        CHECK(9, rvSimHeldBytes() == 0);
        return 0;
    });
}

TEST(Load, AcceleratorStartsUnlessSoftwareIsAsked) {
    EXPECT_EQ(startupCallsIn(nullptr), 0);
    EXPECT_EQ(startupCallsIn(""), 0);
    EXPECT_EQ(startupCallsIn("1"), 0);
}

// The expected offset is a platform base plus 4 bytes per index: NT with index 5 gives 0xE10 + 20
// and index 63 gives 0xE10 + 252; the other platform with index 5 gives 0x88 + 20.
TEST(Load, TlsOffsetFollowsThePlatform) {
    const struct { DWORD platform, index, offset; } cases[] = {
        {VER_PLATFORM_WIN32_NT, 5, 0xE10 + 20},
        {VER_PLATFORM_WIN32_NT, 63, 0xE10 + 252},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0x88 + 20},
    };
    for (const auto& c : cases) {
        int status = gltestInChild([&] {
            // Arranged before the load, so the load's TlsAlloc hands out c.index on the chosen
            // platform.
            StandinSetPlatformId(c.platform);
            StandinSetNextTlsIndex(c.index);
            CHECK(1, gltestLoad());
            CHECK(2, __wglTlsIndex == c.index && __wglTlsOffset == c.offset);
            // The entries read the record where TlsSetValue put it.
            CHECK(3, __glThreadStateOrNull() == TlsGetValue(c.index));
            // No context is current yet, so glGetError reports 0 and glGetString returns null.
            CHECK(4, glGetError() == 0 && glGetString(GL_VENDOR) == nullptr);
            CHECK(5, gltestUnload());
            return 0;
        });
        EXPECT_EQ(status, 0) << c.platform << " " << c.index;
    }
}

// Each case makes one step of the load fail. The failed load must close every handle it opened,
// free every global block and leave the index at TLS_OUT_OF_INDEXES. Index 64 counts as out of
// range, while 63 loads in the previous test.
TEST(Load, FailsAndLeavesNothingBehind) {
    const struct { const char* what; void (*arrange)(); } cases[] = {
        {"TlsAlloc fails", [] { StandinFailNextTlsAlloc(); }},
        {"index beyond the TEB slots", [] { StandinSetNextTlsIndex(64); }},
        {"GetVersionExA fails", [] { StandinFailGetVersion(TRUE); }},
        {"no memory for the thread record", [] { StandinFailNextGlobalAlloc(); }},
        {"hook not set", [] { StandinFailNextHook(); }},
    };
    for (const auto& c : cases) {
        int status = gltestInChild([&] {
            // Counted before the failure is arranged, so any handle left open by the failed load
            // changes the count.
            const int handles = StandinOpenHandleCount();
            c.arrange();
            CHECK(1, !gltestLoad());
            CHECK(2, StandinOpenHandleCount() == handles);
            CHECK(3, StandinGlobalLiveBlocks() == 0);
            CHECK(4, __wglTlsIndex == TLS_OUT_OF_INDEXES);
            // A later load of the same process works.
            StandinReset();
            CHECK(6, gltestLoad());
            CHECK(7, gltestUnload());
            return 0;
        });
        EXPECT_EQ(status, 0) << c.what;
    }
}

TEST(Load, SecondAttachFails) {
    int status = gltestInChild([] {
        CHECK(1, gltestLoad());
        // A second load in the same process is refused, and the first load can still be unloaded.
        CHECK(2, !gltestLoad());
        CHECK(3, gltestUnload());
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(Load, UnloadReleasesTheCurrentContextAndFreesTheRecord) {
    int status = gltestInChild([] {
        setenv("QRB_USESW", "1", 1);
        CHECK(1, gltestLoad());
        // After loading, the module has per-thread library calls turned off and the loading thread
        // holds exactly one hook.
        CHECK(2, StandinThreadLibraryCallsDisabled((HMODULE)__wglInstance));
        CHECK(3, StandinHookCount(GetCurrentThreadId()) == 1);
        GlContext* gc = gltestCreateCurrent();
        CHECK(4, gc && __wglGetCurrentContext() == gc);
        // Unloading with a context still current frees the record and the hook but leaves the
        // context itself; step 9 destroys it through its own procedures.
        CHECK(5, gltestUnload());
        CHECK(6, StandinGlobalLiveBlocks() == 0);
        CHECK(7, StandinHookCount(GetCurrentThreadId()) == 0);
        CHECK(8, __glThreadStateOrNull() == nullptr);
        CHECK(9, gc->procs.destroyContext(gc) && gltestLiveBlocks() == 0);
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// Unload leaves nothing of the library behind: neither the records and hooks of threads still
// running, nor the drawable of a memory DC deleted since its context went, nor a context the
// program did not delete; on the board and in software.
TEST(Load, UnloadFreesEveryThreadsRecordAndHookAndWhatTheLibraryHeld) {
    // Runs once in software and once on the board, which is the case with the variable removed.
    for (const char* software : {"1", (const char*)nullptr}) {
        int status = gltestInChild([&] {
            if (software) setenv("QRB_USESW", software, 1);
            else unsetenv("QRB_USESW");
            CHECK(1, gltestLoad());
            HANDLE attached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            HANDLE end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            DWORD other = 0;
            // The thread is attached by one wgl call. It then waits on end, so it is still running
            // when the unload must free its record and hook.
            std::thread t([&] {
                other = GetCurrentThreadId();
                __wglGetCurrentContext();
                SetEvent(attached);
                WaitForSingleObject(end, INFINITE);
            });
            WaitForSingleObject(attached, INFINITE);
            CHECK(2, StandinHookCount(other) == 1);
            {
                GltestDib dib(8, 8, 16);
                CHECK(3, SetPixelFormat(dib.dc, 2, nullptr));
                HGLRC rc = wglCreateContext(dib.dc);
                CHECK(4, rc && wglMakeCurrent(dib.dc, rc));
                CHECK(5, wglMakeCurrent(nullptr, nullptr) && wglDeleteContext(rc));
            }
            GltestDib kept(8, 8, 16);
            CHECK(6, SetPixelFormat(kept.dc, 2, nullptr));
            // This context is never deleted; step 11 shows that unload frees it.
            CHECK(7, wglCreateContext(kept.dc) != nullptr);
            CHECK(8, gltestUnload());
            CHECK(9, StandinHookCount(other) == 0);
            CHECK(10, StandinGlobalLiveBlocks() == 0);
            CHECK(11, gltestLiveBlocks() == 0);
            // Signalled only after the checks, so the thread stays alive through the unload;
            // without it join would never return.
            SetEvent(end);
            t.join();
            CloseHandle(attached);
            CloseHandle(end);
            return 0;
        });
        EXPECT_EQ(status, 0) << (software ? "software" : "board");
    }
}

TEST(Threads, SecondThreadGetsItsOwnRecordAndNoContext) {
    int status = gltestInChild([] {
        setenv("QRB_USESW", "1", 1);
        CHECK(1, gltestLoad());
        GlContext* gc = gltestCreateCurrent();
        GlThreadState* mainRecord = __glThreadStateOrNull();
        int result = 0;
        std::thread t([&] {
            // Before its first wgl call the thread has no record and gets null behaviour.
            // __wglGetCurrentContext then attaches it: a new record, the null context and one
            // hook.
            if (__glThreadStateOrNull() != nullptr) result = 2;
            else if (glGetString(GL_VENDOR) != nullptr) result = 3;  // no record: null behaviour
            else if (__wglGetCurrentContext() != __wglNullContext) result = 4;
            else if (__glThreadStateOrNull() == mainRecord || !__glThreadStateOrNull()) result = 5;
            else if (StandinHookCount(GetCurrentThreadId()) != 1) result = 6;
            else if (glGetString(GL_VENDOR) != nullptr) result = 7;  // null table
            // Detached explicitly, so the record is freed before the main thread's checks and
            // unload.
            __wglDetachThread();
        });
        t.join();
        // Adds the thread's failed step to 10 in the exit code; step 20 confirms that main's
        // context was not affected.
        CHECK(10 + result, result == 0);
        CHECK(20, __wglGetCurrentContext() == gc);
        gltestDestroyCurrent(gc);
        CHECK(21, gltestUnload());
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// A thread's record and hook go when the thread ends, and a context left current on it is
// released: another thread may then make it current and delete it.
TEST(Threads, EndingThreadFreesItsRecordAndReleasesItsContext) {
    int status = gltestInChild([] {
        setenv("QRB_USESW", "1", 1);
        CHECK(1, gltestLoad());
        GltestDib dib(8, 8, 16);
        CHECK(2, SetPixelFormat(dib.dc, 2, nullptr));
        HGLRC rc = wglCreateContext(dib.dc);
        // Made current and released once on the main thread. The thread below can then take the
        // context, and the block count includes main's record.
        CHECK(3, rc && wglMakeCurrent(dib.dc, rc) && wglMakeCurrent(nullptr, nullptr));
        const int blocks = StandinGlobalLiveBlocks();
        DWORD id = 0;
        int result = 0;
        std::thread t([&] {
            id = GetCurrentThreadId();
            // The thread ends with the context still current, so only thread-exit handling can
            // release it.
            if (!wglMakeCurrent(dib.dc, rc)) result = 1;
        });
        t.join();
        CHECK(10 + result, result == 0);
        CHECK(4, StandinHookCount(id) == 0);
        // Back to the earlier count: the ended thread's record is freed. Step 6 then shows the
        // context was released.
        CHECK(5, StandinGlobalLiveBlocks() == blocks);
        CHECK(6, wglMakeCurrent(dib.dc, rc));
        CHECK(7, wglDeleteContext(rc));
        CHECK(8, gltestUnload());
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// Every wgl entry attaches its thread first, the GDI-named pixel-format calls
// and the unsupported calls too: a thread whose first call is one of them gets
// its record and message hook.
TEST(Threads, PixelFormatAndSwapCallsAttachTheirThread) {
    const struct {
        const char* name;
        void (*call)(HDC dc);
    } cases[] = {
        {"ChoosePixelFormat",
         [](HDC dc) {
             PIXELFORMATDESCRIPTOR p = {};
             p.nSize = sizeof p, p.nVersion = 1, p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
             ChoosePixelFormat(dc, &p);
         }},
        {"DescribePixelFormat", [](HDC dc) { DescribePixelFormat(dc, 1, 0, nullptr); }},
        {"GetPixelFormat", [](HDC dc) { GetPixelFormat(dc); }},
        {"SetPixelFormat", [](HDC dc) { SetPixelFormat(dc, 1, nullptr); }},
        {"SwapBuffers", [](HDC dc) { SwapBuffers(dc); }},
        {"wglSwapLayerBuffers", [](HDC dc) { wglSwapLayerBuffers(dc, 1); }},
    };
    for (const auto& c : cases) {
        int status = gltestInChild([&] {
            setenv("QRB_USESW", "1", 1);
            CHECK(1, gltestLoad());
            int result = 0;
            std::thread t([&] {
                // Screen DC, so no window or format setup is needed before each call.
                HDC dc = GetDC(nullptr);
                c.call(dc);
                // Whatever the call's own result, it must have attached the thread: a record, the
                // null context and one hook.
                if (!__glThreadStateOrNull()) result = 2;
                else if (__wglGetCurrentContext() != __wglNullContext) result = 3;
                else if (StandinHookCount(GetCurrentThreadId()) != 1) result = 4;
                ReleaseDC(nullptr, dc);
                __wglDetachThread();
            });
            t.join();
            CHECK(10 + result, result == 0);
            CHECK(20, gltestUnload());
            return 0;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

// So the window of a thread that only set its pixel format still has its
// drawable freed when it is destroyed.
TEST(Threads, DrawableOfAWindowWithOnlyAFormatIsFreedWithIt) {
    int status = gltestInChild([] {
        setenv("QRB_USESW", "1", 1);
        CHECK(1, gltestLoad());
        int result = 0;
        std::thread t([&] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "startup-format-only";
            RegisterClassA(&wc);
            // Counted before the window exists. The blocks that SetPixelFormat and the thread's
            // attachment take are then measured against this number.
            const int blocks = StandinGlobalLiveBlocks();
            HWND w = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr,
                                     nullptr);
            HDC dc = GetDC(w);
            if (!SetPixelFormat(dc, 2, nullptr) || GetPixelFormat(dc) != 2) result = 2;
            ReleaseDC(w, dc);
            DestroyWindow(w);
            // Looked up with the window already destroyed, so a drawable found here was not freed.
            if (!result && __wglFindDrawable(dc, w)) result = 3;
            // Of the blocks the calls took, only the thread's record is left.
            if (!result && StandinGlobalLiveBlocks() != blocks + 1) result = 4;
            __wglDetachThread();
        });
        t.join();
        CHECK(10 + result, result == 0);
        CHECK(20, gltestUnload());
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(Hook, DisplayChangeMarksFormatsAndForeignCloseKeepsTheContext) {
    int status = gltestInChild([] {
        setenv("QRB_USESW", "1", 1);
        CHECK(1, gltestLoad());
        // Cleared by hand before each message, so each check sees only what that message did.
        __wglPixelFormatsStale = 0;
        StandinDeliverCallWndProc(nullptr, WM_DISPLAYCHANGE, 16, MAKELPARAM(640, 480));
        CHECK(2, __wglPixelFormatsStale == 1);
        __wglPixelFormatsStale = 0;
        // The same mode delivered again does not mark the formats.
        StandinDeliverCallWndProc(nullptr, WM_DISPLAYCHANGE, 16, MAKELPARAM(640, 480));
        CHECK(3, __wglPixelFormatsStale == 0);
        // Only the height changes, from 480 to 400, and that is enough to mark the formats stale
        // again.
        StandinDeliverCallWndProc(nullptr, WM_DISPLAYCHANGE, 16, MAKELPARAM(640, 400));
        CHECK(4, __wglPixelFormatsStale == 1);

        // Closing a window other than the current context's keeps the context.
        GlContext* gc = gltestCreateCurrent();
        CHECK(5, __wglGetCurrentContext() == gc);
        // Closes a window handle unrelated to the current context's drawable. The context must
        // stay current and keep a real dispatch table.
        StandinDeliverCallWndProc((HWND)(uintptr_t)0x1234, WM_CLOSE, 0, 0);
        CHECK(6, __wglGetCurrentContext() == gc);
        CHECK(7, glGetString(GL_VENDOR) != nullptr);
        gltestDestroyCurrent(gc);
        CHECK(8, gltestUnload());
        return 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
