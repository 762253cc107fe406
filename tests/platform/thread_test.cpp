// Threads: a current context per thread, contexts bound to one thread, and the memory of
// threads that called the library and ended.
#include <gtest/gtest.h>

#include <vector>

#include "platform.h"
#ifndef _WIN32
#include "standin/control.h"
#endif

namespace {

struct Work {
    int index;
    HANDLE start;  // all threads draw at once
    HANDLE board;  // the board's one frame buffer: one thread at a time on it
    plat::Dib* dib;
    HGLRC rc;
    DWORD failure;
};

DWORD drawAndCheck(Work* w);

DWORD WINAPI drawOwnColour(LPVOID arg) {
    Work* w = (Work*)arg;
    WaitForSingleObject(w->start, INFINITE);
    if (w->board) WaitForSingleObject(w->board, INFINITE);
    const DWORD failure = drawAndCheck(w);
    if (w->board) ReleaseMutex(w->board);
    return failure;
}

DWORD drawAndCheck(Work* w) {
    if (wglGetCurrentContext()) return w->failure = 1;
    if (!wglMakeCurrent(w->dib->dc, w->rc)) return w->failure = 2;
    if (wglGetCurrentContext() != w->rc || wglGetCurrentDC() != w->dib->dc) return w->failure = 3;
    const GLfloat c = (GLfloat)(w->index + 1) / 8;
    for (int i = 0; i < 50; i++) {
        glClearColor(c, 0, 1 - c, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glFinish();
    const uint32_t want = (uint32_t)(c * 255 + 0.5f) << 16 | (uint32_t)((1 - c) * 255 + 0.5f);
    if (!plat::sameColour(plat::readPixel(1, 1), want)) return w->failure = 4;
    if (!wglMakeCurrent(nullptr, nullptr)) return w->failure = 5;
    return w->failure = 0;
}

// Several threads draw at once, each with its own context on its own bitmap (on the board, whose
// one frame buffer they share, one after another).
TEST(Threads, EachDrawsWithItsOwnContext) {
    const int n = 4;
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE board = plat::onBoard() ? CreateMutexA(nullptr, FALSE, nullptr) : nullptr;
    std::vector<plat::Dib*> dibs;
    Work work[n];
    HANDLE threads[n];
    for (int i = 0; i < n; i++) {
        dibs.push_back(new plat::Dib(8, 8, 32, true));
        ASSERT_TRUE(plat::setFormat(dibs[i]->dc, PFD_DRAW_TO_BITMAP, 32));
        work[i] = {i, start, board, dibs[i], wglCreateContext(dibs[i]->dc), 99};
        ASSERT_TRUE(work[i].rc);
        threads[i] = CreateThread(nullptr, 0, drawOwnColour, &work[i], 0, nullptr);
    }
    SetEvent(start);
    for (HANDLE t : threads) WaitForSingleObject(t, INFINITE);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(work[i].failure, 0u) << "thread " << i;
        CloseHandle(threads[i]);
        EXPECT_TRUE(wglDeleteContext(work[i].rc));
        delete dibs[i];
    }
    CloseHandle(start);
    if (board) CloseHandle(board);
}

// A context current in one thread is not made current in another, nor deleted from it.
TEST(Threads, ContextCurrentElsewhereIsRefused) {
    plat::Dib dib(4, 4, 16, true);
    ASSERT_TRUE(plat::setFormat(dib.dc, PFD_DRAW_TO_BITMAP, 16));
    HGLRC rc = plat::currentContext(dib.dc);
    ASSERT_TRUE(rc);
    EXPECT_EQ(plat::onThread([&]() -> DWORD {
                  if (wglMakeCurrent(dib.dc, rc)) return 1;
                  if (wglDeleteContext(rc)) return 2;
                  return wglGetCurrentContext() ? 3 : 0;
              }),
              0u);
    plat::endContext(rc);
}

DWORD WINAPI askCurrentContext(LPVOID) { return wglGetCurrentContext() ? 1 : 0; }

// Threads run one after another, each calling the library once.
void churn(int count) {
    for (int i = 0; i < count; i++) {
        HANDLE t = CreateThread(nullptr, 0, askCurrentContext, nullptr, 0, nullptr);
        ASSERT_TRUE(t);
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
}

// A thread that called the library leaves nothing behind when it ends: the process's
// footprint stays flat however many such threads come and go.
TEST(Threads, EndedThreadsLeaveNoMemoryBehind) {
    churn(200);
#ifdef _WIN32
    const long long before = plat::committedBytes();
    ASSERT_GT(before, 0);
    churn(10000);
    const long long after = plat::committedBytes();
    printf("committed memory: %lld bytes before 10000 threads, %lld after (%+lld)\n", before, after,
           after - before);
    EXPECT_LT(after - before, 64 * 1024);
#else
    // The stand-in counts the global-heap blocks, where the library keeps its records.
    const int before = StandinGlobalLiveBlocks();
    churn(10000);
    EXPECT_EQ(StandinGlobalLiveBlocks(), before);
#endif
}

}  // namespace
