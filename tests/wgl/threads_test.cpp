// Threads: contexts that share lists and textures, each current in its own
// thread, use one namespace at the same time; wglDeleteContext races
// wglMakeCurrent of the same context, and SwapBuffers of a window the
// drawing in it. Every test runs in a child process with the library loaded;
// in software each thread draws on its own DIB section (or a window), on the
// board one thread at a time holds the board's window.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <functional>
#include <string>
#include <vector>
#include "gldib.h"
#include "gltest.h"
#include "ravix2x_sim.h"
#include "standin/control.h"

namespace {

#define CHECK(step, cond) \
    if (!(cond)) return step

// Loads the library in a child process (software contexts unless board) and
// runs fn; the child's error output (sanitizer reports) goes with a failure.
int inChild(bool board, const std::function<int()>& fn, std::string* err) {
    return gltestInChild(
        [&] {
            if (board) unsetenv("QRB_USESW");
            else setenv("QRB_USESW", "1", 1);
            if (!gltestLoad()) return 90;
            const int r = fn();
            if (!gltestUnload()) return 91;
            return r;
        },
        err);
}

struct Start {
    const std::function<void(int)>* body;
    HANDLE go;
    int index;
};

DWORD WINAPI startThread(LPVOID p) {
    Start* s = (Start*)p;
    WaitForSingleObject(s->go, INFINITE);
    (*s->body)(s->index);
    __wglDetachThread();
    return 0;
}

// Runs body(i) for i < n in n threads made with CreateThread, released together.
void runThreads(int n, const std::function<void(int)>& body) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<Start> starts(n);
    std::vector<HANDLE> threads;
    for (int i = 0; i < n; i++) {
        starts[i] = {&body, go, i};
        DWORD id;
        threads.push_back(CreateThread(nullptr, 0, startThread, &starts[i], 0, &id));
    }
    SetEvent(go);
    for (HANDLE t : threads) {
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
    CloseHandle(go);
}

// The first RGBA bitmap format of a memory DC with `bits` colour bits.
int bitmapFormat(HDC dc, int bits = 32) {
    PIXELFORMATDESCRIPTOR p;
    const int n = DescribePixelFormat(dc, 1, sizeof p, &p);
    for (int i = 1; i <= n; i++) {
        DescribePixelFormat(dc, i, sizeof p, &p);
        if ((p.dwFlags & PFD_DRAW_TO_BITMAP) && p.cColorBits == bits && p.iPixelType == PFD_TYPE_RGBA) return i;
    }
    return 0;
}

// A 32-bit DIB section with a pixel format, and a context made on it.
struct Surface {
    GltestDib dib{8, 8, 32};
    HGLRC rc = nullptr;
    Surface() {
        PIXELFORMATDESCRIPTOR p;
        const int format = bitmapFormat(dib.dc);
        if (format && SetPixelFormat(dib.dc, format, &p)) rc = wglCreateContext(dib.dc);
    }
    // The pixel at window (x, y) of the 8x8 top-down DIB, 0x00RRGGBB.
    uint32_t pixel(int x, int y) const { return dib.at(x, 7 - y, 4) & 0xFFFFFF; }
};

void pixelView() {
    glViewport(0, 0, 8, 8);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The current colour is (r, g, b) in bytes.
bool currentColorIs(int r, int g, int b) {
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    const int want[3] = {r, g, b};
    for (int i = 0; i < 3; i++)
        if (c[i] * 255.0f < want[i] - 0.5f || c[i] * 255.0f > want[i] + 0.5f) return false;
    return true;
}

// A 2x2 RGBA image of one colour as the bound 2-D texture's level 0.
void giveImage(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t texels[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

void texturedSquare() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(0, 0);
    glTexCoord2f(1, 0), glVertex2f(8, 0);
    glTexCoord2f(1, 1), glVertex2f(8, 8);
    glTexCoord2f(0, 1), glVertex2f(0, 8);
    glEnd();
}

// ---- Contexts sharing one namespace, each current in its own thread.

enum { WORKERS = 4 };

// What went wrong in the workers, counted.
struct Faults {
    LONG namesTwice = 0;       // a list or texture held another thread's contents
    LONG listLost = 0;         // a list ran other contents than any ever compiled under its name
    LONG objectChanged = 0;    // a bound texture changed while bound
    LONG glErrors = 0;         // an error where none was due
    LONG wglFailures = 0;      // a wgl call failed
};

// What the main context holds when the workers start: list 1 and texture 1.
struct Shared {
    HGLRC main;
    Faults* faults;
    int rounds;
};

// One round of a worker: its own list and texture, made, checked and deleted.
void ownNamesRound(const Shared& s, int worker, int round) {
    const uint8_t r = (uint8_t)(40 + worker), g = (uint8_t)(round % 251), b = (uint8_t)(round / 251 % 251);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3ub(r, g, b);
    glEndList();
    glColor3ub(0, 0, 0);
    glCallList(list);
    if (!list || !currentColorIs(r, g, b)) InterlockedIncrement(&s.faults->namesTwice);
    glDeleteLists(list, 1);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    giveImage(r, g, b);
    uint8_t back[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    if (!texture || back[0] != r || back[1] != g || back[2] != b || back[12] != r || back[14] != b)
        InterlockedIncrement(&s.faults->namesTwice);
    glDeleteTextures(1, &texture);
    if (glGetError() != GL_NO_ERROR) InterlockedIncrement(&s.faults->glErrors);
}

// List 1 of the main context: 200 colour calls, all of one colour with red
// 255, compiled again and deleted by worker 0 while the others call it;
// a call leaves the colour it had (the list deleted) or a colour compiled.
void listUnderCallRound(const Shared& s, int worker, int round) {
    if (worker == 0) {
        if (round % 8 == 7) {
            glDeleteLists(1, 1);
        } else {
            glNewList(1, GL_COMPILE);
            for (int i = 0; i < 200; i++) glColor3ub(255, (uint8_t)(round % 256), (uint8_t)(255 - round % 256));
            glEndList();
        }
    } else {
        glColor3ub(1, 2, 3);
        glCallList(1);
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        const int red = (int)(c[0] * 255 + 0.5f), green = (int)(c[1] * 255 + 0.5f), blue = (int)(c[2] * 255 + 0.5f);
        if (!currentColorIs(1, 2, 3) && !(red == 255 && green + blue == 255)) InterlockedIncrement(&s.faults->listLost);
    }
    if (glGetError() != GL_NO_ERROR) InterlockedIncrement(&s.faults->glErrors);
}

// Texture 1: worker 0 deletes it and makes it again with a new image while
// the others bind it and draw with it; a binding keeps its object until it is
// bound again, so a worker sees one colour through a round (white where the
// object it bound had no image yet).
void textureUnderDrawRound(const Shared& s, int worker, int round) {
    if (worker == 0) {
        const GLuint one = 1;
        glDeleteTextures(1, &one);
        glBindTexture(GL_TEXTURE_2D, 1);
        giveImage((uint8_t)(round % 256), 200, 100);
        glGetError();  // refused while another context binds the new object too
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGetError();  // refused while another context binds it too
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3ub(255, 255, 255);
    GLuint first = 0;
    for (int i = 0; i < 4; i++) {
        texturedSquare();
        glFinish();
        GLuint seen;
        glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &seen);
        if (i == 0) first = seen;
        else if (seen != first) InterlockedIncrement(&s.faults->objectChanged);
    }
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) InterlockedIncrement(&s.faults->glErrors);
}

struct SharingCase {
    const char* name;
    void (*round)(const Shared& s, int worker, int round);
    bool workersShare;  // each worker calls wglShareLists itself (else the main thread does, before)
    bool joinEachRound; // each round is a new context that joins the namespace and is deleted after
    int rounds;
};

const SharingCase sharingCases[] = {
    {"own lists and textures", ownNamesRound, false, false, 1500},
    {"own lists and textures, shared by the workers", ownNamesRound, true, false, 1500},
    {"a context joins and leaves the namespace each round", ownNamesRound, true, true, 150},
    {"a list compiled and deleted while called", listUnderCallRound, false, false, 4000},
    {"a texture deleted and made again while bound and drawn", textureUnderDrawRound, false, false, 300},
};

// The workers' contexts and the main context, current in the main thread,
// share lists and textures; each worker runs the case's rounds.
int runSharing(const SharingCase& c) {
    Surface mainSurface;
    CHECK(1, mainSurface.rc && wglMakeCurrent(mainSurface.dib.dc, mainSurface.rc));
    glNewList(1, GL_COMPILE);
    glColor3ub(255, 0, 255);
    glEndList();
    glBindTexture(GL_TEXTURE_2D, 1);
    giveImage(0, 200, 100);
    glBindTexture(GL_TEXTURE_2D, 0);
    Faults faults;
    const Shared shared = {mainSurface.rc, &faults, c.rounds};
    std::vector<Surface> surfaces(WORKERS);
    for (Surface& s : surfaces) {
        CHECK(2, s.rc != nullptr);
        if (!c.workersShare) CHECK(3, wglShareLists(mainSurface.rc, s.rc));
    }
    runThreads(WORKERS, [&](int w) {
        Surface& own = surfaces[w];
        for (int round = 0; round < c.rounds; round++) {
            if (c.joinEachRound || round == 0) {
                if (c.workersShare && !wglShareLists(shared.main, own.rc)) InterlockedIncrement(&faults.wglFailures);
                if (!wglMakeCurrent(own.dib.dc, own.rc)) {
                    InterlockedIncrement(&faults.wglFailures);
                    return;
                }
                pixelView();
            }
            c.round(shared, w, round);
            if (c.joinEachRound) {
                if (!wglMakeCurrent(nullptr, nullptr) || !wglDeleteContext(own.rc)) InterlockedIncrement(&faults.wglFailures);
                own.rc = wglCreateContext(own.dib.dc);
            }
        }
        if (!wglMakeCurrent(nullptr, nullptr)) InterlockedIncrement(&faults.wglFailures);
    });
    CHECK(4, faults.wglFailures == 0);
    CHECK(5, faults.namesTwice == 0);
    CHECK(6, faults.listLost == 0);
    CHECK(7, faults.objectChanged == 0);
    CHECK(8, faults.glErrors == 0);
    // The namespace is whole: the main context's list and texture are still there.
    CHECK(9, glGetError() == GL_NO_ERROR);
    const GLuint list = glGenLists(1);
    CHECK(10, list != 0 && glIsList(list) && !glIsList(list + 1));
    for (Surface& s : surfaces) CHECK(11, !s.rc || wglDeleteContext(s.rc));
    CHECK(12, wglMakeCurrent(nullptr, nullptr) && wglDeleteContext(mainSurface.rc));
    return 0;
}

TEST(ThreadedContexts, SharingListsAndTexturesUseOneNamespaceAtOnce) {
    for (const SharingCase& c : sharingCases) {
        std::string err;
        EXPECT_EQ(inChild(false, [&] { return runSharing(c); }, &err), 0) << c.name << "\n" << err;
    }
}

// ---- wglDeleteContext against wglMakeCurrent of the same context.

// A window's device context with a double-buffered RGBA format (the board
// draws on windows only), or a DIB section's with an RGBA format.
struct Drawable {
    GltestDib* dib = nullptr;
    HWND window = nullptr;
    HDC dc = nullptr;
    explicit Drawable(bool onWindow) {
        PIXELFORMATDESCRIPTOR p;
        if (onWindow) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "threads-test";
            RegisterClassA(&wc);
            window = CreateWindowExA(0, "threads-test", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
            dc = GetDC(window);
            p = {};
            p.nSize = sizeof p;
            p.nVersion = 1;
            p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            p.iPixelType = PFD_TYPE_RGBA;
            p.cColorBits = 16;
            p.cDepthBits = 16;
            SetPixelFormat(dc, ChoosePixelFormat(dc, &p), &p);
        } else {
            dib = new GltestDib(16, 16, 32);
            dc = dib->dc;
            SetPixelFormat(dc, bitmapFormat(dc), &p);
        }
    }
    ~Drawable() {
        if (window) ReleaseDC(window, dc), DestroyWindow(window);
        delete dib;
    }
};

// Thread B makes the context current, clears, draws a triangle and releases
// it, again and again; the main thread deletes the context until that
// succeeds. Either call wins, never both: after the deletion B's
// make-current fails (no such context) and B stops.
int raceDeleteWithMakeCurrent(bool board, int rounds) {
    Drawable d(board);
    for (int round = 0; round < rounds; round++) {
        HGLRC rc = wglCreateContext(d.dc);
        CHECK(1, rc != nullptr);
        LONG drawn = 0, refusedWrongly = 0, failedOtherwise = 0;
        runThreads(2, [&](int who) {
            if (who == 0) {
                // Let B take the context first in half of the rounds.
                if (round % 2) while (InterlockedCompareExchange(&drawn, 0, 0) == 0) Sleep(0);
                for (;;) {
                    const LONG seen = InterlockedCompareExchange(&drawn, 0, 0);
                    SetLastError(0);
                    if (wglDeleteContext(rc)) break;
                    if (GetLastError() == (0xE03D3D00u | 2)) InterlockedIncrement(&refusedWrongly);
                    // Refused: B holds it; the next try when B has let it go again.
                    while (InterlockedCompareExchange(&drawn, 0, 0) == seen) Sleep(0);
                }
                return;
            }
            for (;;) {
                if (!wglMakeCurrent(d.dc, rc)) {
                    if (GetLastError() != (0xE03D3D00u | 2)) InterlockedIncrement(&failedOtherwise);
                    break;
                }
                glViewport(0, 0, 16, 16);
                glClearColor(0.25f, 0.5f, 0.75f, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glBegin(GL_TRIANGLES);
                glColor3f(1, 0, 0), glVertex2f(-1, -1);
                glColor3f(0, 1, 0), glVertex2f(1, -1);
                glColor3f(0, 0, 1), glVertex2f(0, 1);
                glEnd();
                glFinish();
                if (!wglMakeCurrent(nullptr, nullptr)) {
                    InterlockedIncrement(&failedOtherwise);
                    break;
                }
                const LONG cycle = InterlockedIncrement(&drawn);
                // A gap of some length before the next make-current, where the
                // main thread's deletion may fall; longer as the round goes on.
                for (volatile int i = 0; i < cycle * 97 % 3000 * (1 + cycle / 2); i++) {
                }
            }
        });
        CHECK(2, refusedWrongly == 0);
        CHECK(3, failedOtherwise == 0);
        CHECK(4, !wglMakeCurrent(d.dc, rc));  // the handle is gone for good
    }
    if (board) CHECK(5, rvSimErrorCount() == 0);
    return 0;
}

TEST(ThreadedContexts, DeleteContextRacesMakeCurrentOfTheSameContext) {
    const struct {
        const char* name;
        bool board;
        int rounds;
    } cases[] = {
        {"software", false, 150},
        {"board", true, 60},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(inChild(c.board, [&] { return raceDeleteWithMakeCurrent(c.board, c.rounds); }, &err), 0)
            << c.name << "\n" << err;
    }
}

// ---- SwapBuffers of a window from another thread than the one drawing in it.

// Thread A swaps a window again and again, with a context of its own current on a DIB section.
// Thread B makes the window and, round after round, either creates a context on it, makes it
// current, clears, releases and deletes it, or (`grow`) makes the window a row taller and clears
// it with the one context it keeps current, so that the buffers are made again each round. A
// swap finds the window's context or none, never one being freed, and reads no buffer that is
// being replaced.
int raceSwapWithDrawing(int rounds, bool grow) {
    LONG finished = 0, stopped = 0, failed = 0;
    HDC volatile shared = nullptr;
    runThreads(2, [&](int who) {
        if (who == 0) {
            Surface own;
            if (!own.rc || !wglMakeCurrent(own.dib.dc, own.rc)) InterlockedIncrement(&failed);
            HDC dc;
            while (!(dc = shared)) Sleep(0);
            while (!InterlockedCompareExchange(&finished, 0, 0)) {
                SwapBuffers(dc);
                Sleep(0);
            }
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(own.rc);
            InterlockedExchange(&stopped, 1);
            return;
        }
        Drawable w(true);
        HDC dc = w.dc;
        if (GetPixelFormat(dc) == 0) InterlockedIncrement(&failed);
        shared = dc;
        HGLRC kept = grow ? wglCreateContext(dc) : nullptr;
        if (grow && !wglMakeCurrent(dc, kept)) InterlockedIncrement(&failed);
        for (int round = 0; round < rounds && !failed; round++) {
            HGLRC rc = kept;
            if (grow) {
                SetWindowPos(w.window, nullptr, 0, 0, 64, 64 + round, SWP_NOMOVE | SWP_NOZORDER);
                glViewport(0, 0, 64, 64 + round);
            } else if (!(rc = wglCreateContext(dc)) || !wglMakeCurrent(dc, rc)) {
                InterlockedIncrement(&failed);
            }
            glClearColor(round % 2 ? 1.0f : 0.0f, 0.5f, 0.25f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            if (!grow && (!wglMakeCurrent(nullptr, nullptr) || !wglDeleteContext(rc))) InterlockedIncrement(&failed);
        }
        if (grow && (!wglMakeCurrent(nullptr, nullptr) || !wglDeleteContext(kept))) InterlockedIncrement(&failed);
        InterlockedExchange(&finished, 1);
        while (!InterlockedCompareExchange(&stopped, 0, 0)) Sleep(0);
        if (SwapBuffers(dc)) InterlockedIncrement(&failed);  // no context on the window any more
    });
    return failed ? 1 : 0;
}

TEST(ThreadedContexts, SwapBuffersFromAnotherThreadThanTheDrawing) {
    const struct {
        const char* name;
        bool grow;
        int rounds;
    } cases[] = {
        {"contexts deleted", false, 1000},
        {"the window growing", true, 300},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(inChild(false, [&] { return raceSwapWithDrawing(c.rounds, c.grow); }, &err), 0) << c.name << "\n"
                                                                                                   << err;
    }
}

// ---- The board: one thread at a time draws on it; others delete contexts.

// A texture of 64x64 texels of one colour.
void giveBoardImage(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels(64 * 64 * 3);
    for (size_t i = 0; i < texels.size(); i += 3) texels[i] = r, texels[i + 1] = g, texels[i + 2] = b;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

// Texture `texture`, with an image of the colour made now when fresh, drawn
// on a square without an error, in that colour.
bool drawTexture(GLuint texture, bool fresh, uint8_t r, uint8_t g, uint8_t b) {
    glBindTexture(GL_TEXTURE_2D, texture);
    if (fresh) giveBoardImage(r, g, b);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glViewport(0, 0, 8, 8);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    texturedSquare();
    glFinish();
    uint8_t seen[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen);
    const int want[3] = {r, g, b};
    for (int i = 0; i < 3; i++)
        if (abs(seen[i] - want[i]) > 8) {
            fprintf(stderr, "drawn %d %d %d, the texture's colour %d %d %d\n", seen[0], seen[1], seen[2], r, g, b);
            return false;
        }
    return glGetError() == GL_NO_ERROR;
}

// Gives the bound texture an image and draws with it (so it goes to the
// board's memory), keeping it.
bool drawNewTextureKeep(GLuint, int i) {
    giveBoardImage((uint8_t)(i * 16), 64, 32);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, 8, 8);
    texturedSquare();
    glFinish();
    return glGetError() == GL_NO_ERROR;
}

// Contexts on the board each leave textures in its memory; then one thread
// draws with new textures (allocating board memory, evicting others) while
// the main thread deletes those contexts (freeing their blocks) and makes and
// deletes contexts that share the drawing context's textures.
int raceBoardTextureMemory(int rounds) {
    rvSimReset();
    CHECK(1, rvSimSetTextureMemory(512 * 1024, 0));
    Drawable mainWindow(true), drawing(true);
    enum { HOLDERS = 24 };
    HGLRC holders[HOLDERS];
    for (int i = 0; i < HOLDERS; i++) {
        holders[i] = wglCreateContext(mainWindow.dc);
        CHECK(2, holders[i] && wglMakeCurrent(mainWindow.dc, holders[i]));
        GLuint textures[2];
        glGenTextures(2, textures);
        for (GLuint t : textures) CHECK(3, (glBindTexture(GL_TEXTURE_2D, t), drawNewTextureKeep(t, i)));
        CHECK(4, wglMakeCurrent(nullptr, nullptr));
    }
    HGLRC rc = wglCreateContext(drawing.dc);
    CHECK(5, rc != nullptr);
    LONG wrong = 0, done = 0, wglFailures = 0, drawn = 0;
    runThreads(2, [&](int who) {
        if (who == 1) {
            if (!wglMakeCurrent(drawing.dc, rc)) InterlockedIncrement(&wglFailures);
            // Sixteen textures of 8 KiB, each deleted and made again in turn
            // (every round allocates, beside the other contexts' textures), or
            // drawn again as it is in every third round.
            GLuint textures[16];
            glGenTextures(16, textures);
            for (int round = 0; round < rounds; round++) {
                const int k = round * 7 % 16;
                const bool fresh = round < 16 || round % 3 != 1;
                if (fresh && round >= 16) {
                    glDeleteTextures(1, &textures[k]);
                    glGenTextures(1, &textures[k]);
                }
                const uint8_t r = (uint8_t)(k * 16);
                if (!drawTexture(textures[k], fresh, r, 128, (uint8_t)(255 - k * 16))) InterlockedIncrement(&wrong);
                InterlockedIncrement(&drawn);
            }
            glDeleteTextures(16, textures);
            if (!wglMakeCurrent(nullptr, nullptr)) InterlockedIncrement(&wglFailures);
            InterlockedExchange(&done, 1);
            return;
        }
        // The holders go one by one while the other thread draws.
        for (int i = 0; i < HOLDERS; i++) {
            while (InterlockedCompareExchange(&drawn, 0, 0) < i * rounds / (HOLDERS + 1) &&
                   !InterlockedCompareExchange(&done, 0, 0))
                Sleep(0);
            if (!wglDeleteContext(holders[i])) InterlockedIncrement(&wglFailures);
        }
        while (!InterlockedCompareExchange(&done, 0, 0)) {
            HGLRC sharer = wglCreateContext(mainWindow.dc);
            if (!sharer || !wglShareLists(rc, sharer) || !wglDeleteContext(sharer)) InterlockedIncrement(&wglFailures);
        }
    });
    CHECK(6, wglFailures == 0);
    CHECK(7, wrong == 0);
    CHECK(8, wglDeleteContext(rc));
    CHECK(9, rvSimErrorCount() == 0);
    return 0;
}

TEST(ThreadedContexts, BoardTextureMemoryFreedByOneThreadWhileAnotherDraws) {
    std::string err;
    EXPECT_EQ(inChild(true, [&] { return raceBoardTextureMemory(400); }, &err), 0) << err;
}

// ---- One texture shared by two contexts, changed in one while the other
// draws with it. What the drawing shows is the program's to order; the
// library must neither crash nor touch freed memory (the sanitizer run
// reports it).

// A 64x64 RGB image of one colour (or 32x32), rows of 3 bytes a texel.
void giveSharedImage(int size, uint8_t shade) {
    std::vector<uint8_t> texels((size_t)size * size * 3, shade);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
}

// Drawn with the texture bound, validated again each time (the enable
// toggled: the binding stays).
void drawBound() {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    texturedSquare();
    glFinish();
}

// A 64x64 image of colour indexes 0 .. 255 and a table of 256 RGBA entries.
void givePalettedImage() {
    std::vector<uint8_t> indexes(64 * 64), entries(256 * 4);
    for (size_t i = 0; i < indexes.size(); i++) indexes[i] = (uint8_t)(i * 7);
    for (size_t i = 0; i < entries.size(); i++) entries[i] = (uint8_t)(i * 13);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_COLOR_INDEX8_EXT, 64, 64, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, indexes.data());
    GltestColorTableCalls().table(GL_TEXTURE_2D, GL_RGBA, 256, GL_RGBA, GL_UNSIGNED_BYTE, entries.data());
}

struct SharedTextureCase {
    const char* name;
    bool software, board;
    int bits[2];                          // software: colour bits of the two contexts' DIB sections
    GLenum filter;                        // of texture 1
    bool deleteName;                      // a third context deletes name 1 once both bound it
    void (*round[2])(int round);          // each round, by each context
    int rounds;
    bool paletted = false;                // texture 1 of colour indexes (else 64x64 RGB)
};

void draws(int) { drawBound(); }
// A new image of another size each round: refused while the other binds it.
void givesImages(int round) {
    giveSharedImage(round % 2 ? 32 : 64, (uint8_t)round);
    glGetError();
}
void givesCopies(int round) {
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, round % 2 ? 4 : 8, round % 2 ? 4 : 8, 0);
    glGetError();
}
void givesSubImages(int round) {
    const std::vector<uint8_t> texels(16 * 16 * 3, (uint8_t)round);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 8, 8, 16, 16, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
}
// The colour table defined with 1, 2, 4 ... 256 entries, luminance and RGBA
// in turn, so that every RGBA one needs more memory than the table has:
// refused while the other context binds the texture.
void growsTable(int round) {
    static const std::vector<uint8_t> entries(256 * 4, 0x5A);
    GltestColorTableCalls().table(GL_TEXTURE_2D, round % 2 ? GL_LUMINANCE : GL_RGBA, 1 << round % 9, round % 2 ? GL_LUMINANCE : GL_RGBA,
                GL_UNSIGNED_BYTE, entries.data());
    glGetError();
}
// Unbound and bound again each round: a change of the other context may fall between.
void drawsRebinding(int) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, 1);
    texturedSquare();
    glFinish();
}
void givesImagesRebinding(int round) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, 1);
    givesImages(round);
}

const SharedTextureCase sharedTextureCases[] = {
    {"an image given to a deleted texture the other context draws with", true, true, {32, 32}, GL_NEAREST,
     true, {draws, givesImages}, 300},
    {"an image copied into a deleted texture the other context draws with", true, true, {32, 32}, GL_LINEAR,
     true, {draws, givesCopies}, 300},
    {"images given while the other context binds the texture again and again", true, true, {32, 32}, GL_NEAREST,
     false, {drawsRebinding, givesImagesRebinding}, 400},
    {"contexts of two pixel formats draw with it", true, false, {32, 16}, GL_NEAREST, false, {draws, draws},
     400},
    {"sub-images from a context of another pixel format", true, true, {32, 16}, GL_NEAREST, false,
     {draws, givesSubImages}, 400},
    {"the colour table grown while the other context draws", true, true, {32, 32}, GL_NEAREST, false,
     {draws, growsTable}, 400, true},
    {"the colour table grown while the other context draws filtered", true, true, {32, 32}, GL_LINEAR, false,
     {draws, growsTable}, 400, true},
};

int runSharedTexture(const SharedTextureCase& c, bool board) {
    GltestDib* dibs[3] = {};
    Drawable* windows[3] = {};
    HDC dcs[3];
    HGLRC rcs[3];
    for (int i = 0; i < 3; i++) {
        if (board) {
            windows[i] = new Drawable(true);
            dcs[i] = windows[i]->dc;
        } else {
            const int bits = c.bits[i % 2];
            dibs[i] = new GltestDib(8, 8, bits);
            dcs[i] = dibs[i]->dc;
            PIXELFORMATDESCRIPTOR p;
            CHECK(1, SetPixelFormat(dcs[i], bitmapFormat(dcs[i], bits), &p));
        }
        rcs[i] = wglCreateContext(dcs[i]);
        CHECK(2, rcs[i] != nullptr);
    }
    CHECK(3, wglShareLists(rcs[2], rcs[0]) && wglShareLists(rcs[2], rcs[1]));
    CHECK(4, wglMakeCurrent(dcs[2], rcs[2]));
    glBindTexture(GL_TEXTURE_2D, 1);
    if (c.paletted) givePalettedImage();
    else giveSharedImage(64, 90);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    CHECK(5, wglMakeCurrent(nullptr, nullptr));
    LONG ready = 0, failures = 0;
    runThreads(3, [&](int who) {
        if (who == 2) {  // the third context
            while (InterlockedCompareExchange(&ready, 0, 0) < 2) Sleep(0);
            const GLuint one = 1;
            if (!wglMakeCurrent(dcs[2], rcs[2])) InterlockedIncrement(&failures);
            if (c.deleteName) glDeleteTextures(1, &one);
            if (!wglMakeCurrent(nullptr, nullptr)) InterlockedIncrement(&failures);
            InterlockedIncrement(&ready);
            return;
        }
        if (!wglMakeCurrent(dcs[who], rcs[who])) InterlockedIncrement(&failures);
        pixelView();
        glDisable(GL_DITHER);
        glBindTexture(GL_TEXTURE_2D, 1);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        texturedSquare();
        // Both bound, and the name deleted when the case says so, before either goes on.
        InterlockedIncrement(&ready);
        while (InterlockedCompareExchange(&ready, 0, 0) < 3) Sleep(0);
        for (int round = 0; round < c.rounds; round++) c.round[who](round);
        if (!wglMakeCurrent(nullptr, nullptr)) InterlockedIncrement(&failures);
    });
    CHECK(6, failures == 0);
    for (int i = 0; i < 3; i++) {
        CHECK(7, wglDeleteContext(rcs[i]));
        delete dibs[i];
        delete windows[i];
    }
    return 0;
}

TEST(ThreadedContexts, SharedTextureChangedWhileAnotherContextDraws) {
    for (const SharedTextureCase& c : sharedTextureCases)
        for (const bool board : {false, true}) {
            if (!(board ? c.board : c.software)) continue;
            std::string err;
            EXPECT_EQ(inChild(board, [&] { return runSharedTexture(c, board); }, &err), 0)
                << c.name << (board ? " (board)" : " (software)") << "\n"
                << err;
        }
}

// Two contexts bind one texture; once a third deletes its name the two
// bindings alone hold it: neither may give it an image, parameters or a
// colour table while the other binds it, and the one left may once the
// other lets it go.
int runBoundTwice(bool board, bool deleted) {
    Drawable d(board);
    HGLRC a = wglCreateContext(d.dc), b = wglCreateContext(d.dc), c = wglCreateContext(d.dc);
    CHECK(1, a && b && c && wglShareLists(a, b) && wglShareLists(a, c));
    const GLuint one = 1;
    const uint8_t texel[4] = {1, 2, 3, 4};
    const struct {
        const char* name;
        void (*call)(const uint8_t*);
    } calls[] = {
        {"glTexImage2D", [](const uint8_t* t) { glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, t); }},
        {"glTexParameteri", [](const uint8_t*) { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR); }},
        {"glCopyTexImage2D", [](const uint8_t*) { glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 2, 2, 0); }},
        {"glCopyTexSubImage2D", [](const uint8_t*) { glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1); }},
        {"glColorTableEXT",
         [](const uint8_t* t) { GltestColorTableCalls().table(GL_TEXTURE_2D, GL_RGBA, 1, GL_RGBA, GL_UNSIGNED_BYTE, t); }},
        {"glColorSubTableEXT",
         [](const uint8_t* t) { GltestColorTableCalls().sub(GL_TEXTURE_2D, 0, 1, GL_RGBA, GL_UNSIGNED_BYTE, t); }},
        {"glCopyColorTableEXT", [](const uint8_t*) { GltestColorTableCalls().copy(GL_TEXTURE_2D, GL_RGB, 0, 0, 2); }},
    };
    CHECK(2, wglMakeCurrent(d.dc, b));
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    CHECK(3, wglMakeCurrent(d.dc, a));
    glBindTexture(GL_TEXTURE_2D, 1);
    if (deleted) {
        CHECK(10, wglMakeCurrent(d.dc, c));
        glDeleteTextures(1, &one);
        CHECK(11, wglMakeCurrent(d.dc, a));
    }
    CHECK(4, glGetError() == GL_NO_ERROR);
    for (const auto& c : calls) {
        c.call(texel);
        if (glGetError() != GL_INVALID_OPERATION) {
            fprintf(stderr, "%s not refused\n", c.name);
            return 5;
        }
    }
    CHECK(6, wglMakeCurrent(d.dc, b));
    glBindTexture(GL_TEXTURE_2D, 0);
    CHECK(7, wglMakeCurrent(d.dc, a));
    for (const auto& c : calls) {
        c.call(texel);
        if (glGetError() != GL_NO_ERROR) {
            fprintf(stderr, "%s refused\n", c.name);
            return 8;
        }
    }
    CHECK(9, wglMakeCurrent(nullptr, nullptr) && wglDeleteContext(a) && wglDeleteContext(b) && wglDeleteContext(c));
    return 0;
}

TEST(ThreadedContexts, ATextureBoundInTwoContextsIsNotChangedFromEither) {
    for (const bool board : {false, true})
        for (const bool deleted : {false, true}) {
            std::string err;
            EXPECT_EQ(inChild(board, [&] { return runBoundTwice(board, deleted); }, &err), 0)
                << (board ? "board" : "software") << (deleted ? ", the name deleted" : "") << "\n"
                << err;
        }
}

// ---- A paletted texture bound in two contexts, its colour table changed in
// one: refused, or drawn in the other from then on; once the other lets the
// texture go the change is made, and drawn there when it binds it again.

struct TableChange {
    const char* name;
    GLenum format;        // of the new table, and of its entries as given
    uint8_t entries[6];   // two entries: 0, and 1 that the image shows
    uint32_t drawn;       // entry 1 drawn, 0xRRGGBB
};
const TableChange tableChanges[] = {
    {"RGBA to luminance", GL_LUMINANCE, {0x10, 0x5A}, 0x5A5A5A},
    {"RGBA to RGB", GL_RGB, {0x10, 0x20, 0x30, 0x0A, 0xDC, 0x82}, 0x0ADC82},
};
const uint32_t kFirstEntry1 = 0x1E1EC8;

// The colour at (3, 3) of a textured square drawn over the 8x8 view. On the
// board, whose state the contexts share, the state is made the drawing
// context's again first (the enable toggled: the binding stays).
uint32_t drawnColour(bool board) {
    if (board) glDisable(GL_TEXTURE_2D), glEnable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT);
    texturedSquare();
    glFinish();
    uint8_t seen[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen);
    return (uint32_t)seen[0] << 16 | (uint32_t)seen[1] << 8 | seen[2];
}

bool sameColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

// Steps of two threads in turn: each waits for its step, then passes on.
struct Steps {
    LONG now = 0;
    void waitFor(LONG step) {
        while (InterlockedCompareExchange(&now, 0, 0) != step) Sleep(0);
    }
    void next() { InterlockedIncrement(&now); }
};

// Each context current in its own thread throughout; b gives texture 1 its
// image and table, a draws with it, b changes the table, a draws again.
int runTableChangedElsewhere(bool board, const TableChange& change, GLenum filter) {
    const int tolerance = board ? 8 : 0;
    Drawable da(board), db(board);
    HGLRC a = wglCreateContext(da.dc), b = wglCreateContext(db.dc);
    CHECK(1, a && b && wglShareLists(a, b));
    // 4x4 texels of index 1; entries 0 and 1 RGBA.
    const uint8_t indexes[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t first[8] = {0xC8, 0x1E, 0x1E, 0xFF, 0x1E, 0x1E, 0xC8, 0xFF};
    Steps steps;
    LONG failures = 0;
    GLenum refusal = GL_NO_ERROR, afterwards = GL_NO_ERROR, aErrors = GL_NO_ERROR;
    uint32_t before = 0, after = 0, again = 0;
    runThreads(2, [&](int who) {
        if (who == 1) {
            steps.waitFor(0);
            if (!wglMakeCurrent(db.dc, b)) InterlockedIncrement(&failures);
            const GltestColorTableCalls calls;
            glBindTexture(GL_TEXTURE_2D, 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_COLOR_INDEX8_EXT, 4, 4, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, indexes);
            calls.table(GL_TEXTURE_2D, GL_RGBA, 2, GL_RGBA, GL_UNSIGNED_BYTE, first);
            if (glGetError() != GL_NO_ERROR) InterlockedIncrement(&failures);
            steps.next();
            steps.waitFor(2);  // changed while a binds the texture
            calls.table(GL_TEXTURE_2D, change.format, 2, change.format, GL_UNSIGNED_BYTE, change.entries);
            refusal = glGetError();
            steps.next();
            steps.waitFor(4);  // a has let it go
            calls.table(GL_TEXTURE_2D, change.format, 2, change.format, GL_UNSIGNED_BYTE, change.entries);
            afterwards = glGetError();
            steps.next();
            steps.waitFor(6);
            if (!wglMakeCurrent(nullptr, nullptr)) InterlockedIncrement(&failures);
            return;
        }
        steps.waitFor(1);
        if (!wglMakeCurrent(da.dc, a)) InterlockedIncrement(&failures);
        pixelView();
        glDisable(GL_DITHER);
        glBindTexture(GL_TEXTURE_2D, 1);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnable(GL_TEXTURE_2D);
        before = drawnColour(board);
        steps.next();
        steps.waitFor(3);
        after = drawnColour(board);
        glBindTexture(GL_TEXTURE_2D, 0);
        steps.next();
        steps.waitFor(5);
        glBindTexture(GL_TEXTURE_2D, 1);
        again = drawnColour(board);
        aErrors = glGetError();
        if (!wglMakeCurrent(nullptr, nullptr)) InterlockedIncrement(&failures);
        steps.next();
    });
    CHECK(2, failures == 0 && aErrors == GL_NO_ERROR);
    if (!sameColour(before, kFirstEntry1, tolerance)) {
        fprintf(stderr, "drawn %06x before the change\n", before);
        return 3;
    }
    // Refused, or drawn from then on.
    CHECK(4, refusal == GL_NO_ERROR || refusal == GL_INVALID_OPERATION);
    const uint32_t want = refusal == GL_NO_ERROR ? change.drawn : kFirstEntry1;
    if (!sameColour(after, want, tolerance)) {
        fprintf(stderr, "drawn %06x after the change (%s), not %06x\n", after,
                refusal == GL_NO_ERROR ? "made" : "refused", want);
        return 5;
    }
    CHECK(6, afterwards == GL_NO_ERROR);
    if (!sameColour(again, change.drawn, tolerance)) {
        fprintf(stderr, "drawn %06x once bound again, not %06x\n", again, change.drawn);
        return 7;
    }
    CHECK(8, wglDeleteContext(a) && wglDeleteContext(b));
    return 0;
}

TEST(ThreadedContexts, AColourTableChangedInOneContextIsDrawnRightInTheOther) {
    for (const bool board : {false, true})
        for (const TableChange& change : tableChanges)
            for (const GLenum filter : {GL_NEAREST, GL_LINEAR}) {
                std::string err;
                EXPECT_EQ(inChild(board, [&] { return runTableChangedElsewhere(board, change, filter); }, &err), 0)
                    << change.name << (filter == GL_LINEAR ? ", linear" : ", nearest")
                    << (board ? " (board)" : " (software)") << "\n"
                    << err;
            }
}

}  // namespace
