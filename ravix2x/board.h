// The simulated board: memories, render state and the error counter.
#ifndef RAVIX2X_BOARD_H
#define RAVIX2X_BOARD_H

#include <cstdint>

#include "ravix2x.h"
#include "ravix2x_sim.h"

namespace rvx {

constexpr int32_t kWidth = RV_SCREEN_WIDTH;
constexpr int32_t kHeight = RV_SCREEN_HEIGHT;
constexpr uint32_t kStrideBytes = RV_SIM_STRIDE_BYTES;
constexpr uint32_t kStrideWords = kStrideBytes / 2;
static_assert(kStrideBytes > kWidth * 2, "no caller may assume a packed row");

struct Board {
    RvSimState s;                 // what rvSimGetState reports
    uint32_t frontIndex;          // memory of the front buffer, 0 or 1
    uint32_t locks[3][2];         // held LFB locks by buffer and lock type
    uint8_t *texMemory;           // s.textureBytes bytes
    uint32_t palette[256];        // 0x00RRGGBB
    const char *lastError;
    uint32_t refuseOpens;         // rvQrbWinOpen calls still to refuse
    void *window;                 // the window of the last rvQrbWinOpen while open, else null
    bool drawn;                   // the buffers changed, or the window, since the front buffer was last shown
};

extern Board g_board;

// Counts a bad call; what is a static string.
void badCall(const char *what);

// Memory of colour buffer RV_BUFFER_FRONT/BACK or of RV_BUFFER_DEPTH, rows
// bottom-up, kStrideWords apart; null when the open window lacks the colour
// buffer or the code is unknown. Independent of whether a window is open.
uint16_t *bufferMemory(int32_t buffer);
// Colour buffer of this window (null when it has no such buffer or none is open).
uint16_t *windowBuffer(int32_t buffer);

void fillConfig(RvBoardConfig &config);
// Opens are counted: every open takes its window (the one the front buffer is shown in), its
// buffer count and the default render state; the first also the buffers' order. A close ends one
// open, or with `every` all of them; the window closes with the last.
void openWindow(void *window, int32_t colorBuffers);
void closeWindow(bool every);
void resetRenderState();
void swapBuffers();
// Shows the front buffer in the window: at every swap, and with one colour buffer at the calls
// that end drawing (`due`: only when something was drawn since it was last shown).
void showFront(bool due);
// Draws a 5-6-5 image of rows kStrideBytes apart, bottom row first, into the window's client
// area, row 0 at the bottom, clipped to the area (present.cpp); nothing where there is no window
// to draw on.
void showImage(void *window, const uint16_t *rows);
void clearBuffers(uint32_t color, uint32_t alpha, uint32_t depth);

int32_t lfbLock(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin, RvLfbInfo *info);
int32_t lfbUnlock(int32_t type, int32_t buffer);

// Power-on state; the first use of the board runs it.
void reset();
void ensureStarted();
// Back to before the first use: texture memory released, the trace closed.
void shutDown();

// Trace: a line per call while a trace file is open.
bool tracing();
void traceLine(const char *line);

} // namespace rvx

#endif
