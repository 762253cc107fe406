/*
 * Holds the one simulated board in globals and carries out its window, buffer-clear, frame-buffer
 * lock, reset and trace logic for the rv* calls and the rvSim* entry points. Two colour arrays and
 * one depth array hold 5-6-5 or depth words, rows kStrideWords apart, and g_board.frontIndex picks
 * which colour array is the front; a double-buffered swap flips it. Most rvSim* entries call
 * ensureStarted first, so the first use of the board runs reset, which zeroes everything,
 * allocates texture memory and loads the default render state. Misuse does not abort: badCall
 * bumps the error count and keeps the message, and the caller usually returns without effect.
 */
#include "board.h"

#include <emmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rvx {

// The single board instance, zeroed as a static and filled in by reset on first use.
Board g_board;

namespace {

// Colour memories: g_color[frontIndex] is the front buffer and the other is the back. Each row is
// kStrideWords long, so the padding past kWidth belongs to every row.
uint16_t g_color[2][kStrideWords * kHeight];
// Depth words share the colour rows' layout, so one offset addresses the same pixel in colour and
// depth.
uint16_t g_depth[kStrideWords * kHeight];
// Set by reset and cleared by shutDown; ensureStarted runs reset while it is false.
bool g_started;
// Trace file opened by rvSimTrace, or null; reset, shutDown and a later rvSimTrace close it.
FILE *g_trace;

} // namespace

// lastError keeps the pointer itself, so what must outlive later rvSimLastError calls.
void badCall(const char *what)
{
    ++g_board.s.errorCount;
    g_board.lastError = what;
}

// Maps a buffer code to memory without looking at the window; the back is the colour array not at
// frontIndex, e.g. frontIndex 1 gives g_color[0] as back.
uint16_t *bufferMemory(int32_t buffer)
{
    switch (buffer) {
    case RV_BUFFER_FRONT:
        return g_color[g_board.frontIndex];
    case RV_BUFFER_BACK:
        return g_color[g_board.frontIndex ^ 1];
    case RV_BUFFER_DEPTH:
        return g_depth;
    default:
        return nullptr;
    }
}

// Adds the window rules on top of bufferMemory: nothing while no window is open, and no back
// buffer when the window was opened with one colour buffer.
uint16_t *windowBuffer(int32_t buffer)
{
    if (!g_board.s.windowOpen)
        return nullptr;
    if (buffer == RV_BUFFER_BACK && g_board.s.colorBuffers < 2)
        return nullptr;
    return bufferMemory(buffer);
}

// Zeroing first leaves every field not set here at 0; frameBufferBytes counts both colour arrays
// and the depth array, stride padding included.
void fillConfig(RvBoardConfig &config)
{
    std::memset(&config, 0, sizeof config);
    config.boardCount = 1;
    config.revision = 1;
    config.frameBufferBytes = sizeof g_color + sizeof g_depth;
    config.textureBytes = g_board.s.textureBytes;
    config.tmuCount = 1;
    config.maxWidth = kWidth;
    config.maxHeight = kHeight;
    config.maxColorBuffers = 2;
}

// Defaults for a fresh window or a reset: drawing goes to the back buffer when double-buffered,
// else the front; the clip covers the whole screen; depth writes and the depth test are off, the
// alpha test always passes, and blending ONE, ZERO passes the source unchanged.
void resetRenderState()
{
    RvSimState &s = g_board.s;
    s.renderBuffer = s.colorBuffers == 2 ? RV_BUFFER_BACK : RV_BUFFER_FRONT;
    s.clipLeft = 0;
    s.clipBottom = 0;
    s.clipRight = kWidth;
    s.clipTop = kHeight;
    s.colorMaskRgb = 1;
    s.colorMaskAlpha = 0;
    s.depthMask = 0;
    s.depthMode = RV_DEPTHBUFFER_DISABLE;
    s.depthFunction = RV_CMP_LESS;
    s.alphaTestFunction = RV_CMP_ALWAYS;
    s.alphaReference = 0;
    s.blendRgbSrc = s.blendAlphaSrc = RV_BLEND_ONE;
    s.blendRgbDst = s.blendAlphaDst = RV_BLEND_ZERO;
    s.cullMode = RV_CULL_NONE;
    // Both combine units take the local iterated value; the fifth entry is the invert flag, in the
    // same five-entry layout rvColorCombine and rvAlphaCombine store.
    const int32_t iterated[5] = {RV_COMBINE_FUNCTION_LOCAL, RV_COMBINE_FACTOR_ZERO, RV_COMBINE_LOCAL_ITERATED,
                                 RV_COMBINE_OTHER_CONSTANT, 0};
    std::memcpy(s.colorCombine, iterated, sizeof iterated);
    std::memcpy(s.alphaCombine, iterated, sizeof iterated);
    // Texture combine uses the local texel for rgb and for alpha, with both invert flags clear.
    const int32_t texel[6] = {RV_TEXCOMBINE_FUNCTION_LOCAL, RV_TEXCOMBINE_FACTOR_ZERO,
                              RV_TEXCOMBINE_FUNCTION_LOCAL, RV_TEXCOMBINE_FACTOR_ZERO, 0, 0};
    std::memcpy(s.texCombine, texel, sizeof texel);
    s.minFilter = s.magFilter = RV_TEXFILTER_POINT;
    s.mipMapMode = RV_MIPMAP_DISABLE;
    s.lodBlend = 0;
    s.clampS = s.clampT = RV_TEXCLAMP_WRAP;
    s.constantColor = 0xFFFFFFFFu;
    s.texSourceValid = 0;
}

// Releases every held LFB lock at once; holding any here is counted as a bad call, but the locks
// are dropped regardless.
static void dropLocks()
{
    if (g_board.s.locksHeld)
        badCall("window closed with frame-buffer locks held");
    std::memset(g_board.locks, 0, sizeof g_board.locks);
    g_board.s.locksHeld = 0;
}

void openWindow(void *window, int32_t colorBuffers)
{
    // Only the first of nested opens drops stale locks and makes colour array 0 the front; later
    // opens keep the buffer order but still replace the window, the buffer count and the render
    // state.
    if (g_board.s.windowOpen++ == 0) {
        dropLocks();
        g_board.frontIndex = 0;
    }
    g_board.s.colorBuffers = static_cast<uint32_t>(colorBuffers);
    g_board.window = window;
    g_board.drawn = true; // not yet shown there
    resetRenderState();
}

void closeWindow(bool every)
{
    if (!g_board.s.windowOpen) {
        badCall("rvQrbWinClose without an open window");
        return;
    }
    // Without every, a nested close only decrements the count, e.g. two opens then one close leave
    // windowOpen at 1 and the window in place; locks and the window go when the count reaches zero
    // or every is set.
    if (--g_board.s.windowOpen && !every)
        return;
    dropLocks();
    g_board.s.windowOpen = 0;
    g_board.window = nullptr;
}

void showFront(bool due)
{
    // With due set, the front is shown only if drawn says something changed since the last show;
    // clearing drawn before showing lets a later due call skip a repeat.
    if (!g_board.s.windowOpen || (due && !g_board.drawn))
        return;
    g_board.drawn = false;
    showImage(g_board.window, bufferMemory(RV_BUFFER_FRONT));
}

void swapBuffers()
{
    RvSimState &s = g_board.s;
    if (!s.windowOpen) {
        badCall("rvBufferSwap without an open window");
        return;
    }
    // With one colour buffer nothing flips and the same array stays front; the swap is still
    // counted and shown.
    if (s.colorBuffers == 2)
        g_board.frontIndex ^= 1;
    ++s.swapCount;
    showFront(false);
    // When RAVIX2X_DUMP_DIR is set and non-empty, each swap also writes the new front buffer as a
    // BMP numbered by swapCount, e.g. swap 7 gives ravix2x-00007.bmp; snprintf cuts a path past
    // 1023 bytes, and a failed write is not reported.
    const char *dir = std::getenv("RAVIX2X_DUMP_DIR");
    if (dir && *dir) {
        char path[1024];
        std::snprintf(path, sizeof path, "%s/ravix2x-%05u.bmp", dir, s.swapCount);
        rvSimWriteBmp(path, RV_BUFFER_FRONT);
    }
}

// n words from p set to v, eight at a time.
static void fillWords(uint16_t *p, int32_t n, uint16_t v)
{
    // _mm_set1_epi16 takes a signed short, so the cast only reinterprets the bits. Stores are
    // unaligned because a row start offset by clipLeft need not sit on 16 bytes; the tail loop
    // handles n not a multiple of 8, and n of zero or less writes nothing.
    const __m128i words = _mm_set1_epi16(static_cast<int16_t>(v));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), words);
    for (; i < n; ++i)
        p[i] = v;
}

void clearBuffers(uint32_t color, uint32_t alpha, uint32_t depth)
{
    const RvSimState &s = g_board.s;
    // Clears only inside the clip rectangle of the current render buffer, checked against the open
    // window.
    uint16_t *target = windowBuffer(s.renderBuffer);
    if (!target) {
        badCall("rvBufferClear without an open window");
        return;
    }
    // Keeps the top bits of each channel of 0xRRGGBB, e.g. 0xFF8040 gives red 31, green 32, blue
    // 8, pixel 0xFC08.
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const uint16_t pixel = static_cast<uint16_t>(((r >> 3) << 11) | ((g & 0xFC) << 3) | (b >> 3));
    // drawn is set even when both masks are off, so a later due show still happens.
    g_board.drawn = true;
    // width is not negative because rvClipWindow and resetRenderState keep right at least left.
    const int32_t width = s.clipRight - s.clipLeft;
    for (int32_t y = s.clipBottom; y < s.clipTop; ++y) {
        const int32_t at = y * static_cast<int32_t>(kStrideWords) + s.clipLeft;
        if (s.colorMaskRgb)
            fillWords(target + at, width, pixel);
        // The depth value is cut to its low 16 bits.
        if (s.depthMask)
            fillWords(g_depth + at, width, static_cast<uint16_t>(depth));
    }
}

int32_t lfbLock(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin, RvLfbInfo *info)
{
    // Checks run in order; the first failure counts one bad call and returns 0 without filling
    // info.
    if (!info || info->size != sizeof(RvLfbInfo)) {
        badCall("rvLfbLock: info size is not 20");
        return 0;
    }
    if (type != RV_LFB_READ_ONLY && type != RV_LFB_WRITE_ONLY) {
        badCall("rvLfbLock: unknown lock type");
        return 0;
    }
    uint16_t *memory = windowBuffer(buffer);
    if (!memory) {
        badCall("rvLfbLock: no window or no such buffer");
        return 0;
    }
    // Each buffer has one native format, depth or 5-6-5; ANY accepts it, and info always reports
    // the native mode.
    const int32_t nativeMode = buffer == RV_BUFFER_DEPTH ? RV_LFB_WRITEMODE_DEPTH : RV_LFB_WRITEMODE_565;
    if (writeMode != RV_LFB_WRITEMODE_ANY && writeMode != nativeMode) {
        badCall("rvLfbLock: write mode does not suit the buffer");
        return 0;
    }
    if (origin != RV_ORIGIN_ANY && origin != RV_ORIGIN_LOWER_LEFT) {
        badCall("rvLfbLock: unsupported origin");
        return 0;
    }
    // A write lock counts as drawing, so the next due show presents it; a read lock does not.
    if (type == RV_LFB_WRITE_ONLY)
        g_board.drawn = true;
    info->lfbPtr = memory;
    info->strideInBytes = kStrideBytes;
    info->writeMode = nativeMode;
    info->origin = RV_ORIGIN_LOWER_LEFT;
    // Counts by buffer and type let nested locks be released one by one; locksHeld is their total,
    // checked when the window closes.
    ++g_board.locks[buffer][type];
    ++g_board.s.locksHeld;
    return 1;
}

int32_t lfbUnlock(int32_t type, int32_t buffer)
{
    // Range checks come before the array read so a bad code cannot index past locks; unlocking
    // more than was locked is refused instead of wrapping the count.
    if (type < 0 || type > 1 || buffer < 0 || buffer > 2 || g_board.locks[buffer][type] == 0) {
        badCall("rvLfbUnlock without a matching lock");
        return 0;
    }
    --g_board.locks[buffer][type];
    --g_board.s.locksHeld;
    return 1;
}

void reset()
{
    g_started = true;
    // Old texture memory is freed before the memset wipes its pointer; then the board and both
    // buffer arrays are zeroed and fresh zeroed texture memory is allocated.
    std::free(g_board.texMemory);
    std::memset(&g_board, 0, sizeof g_board);
    std::memset(g_color, 0, sizeof g_color);
    std::memset(g_depth, 0, sizeof g_depth);
    // lastError gets a non-null string so rvSimLastError has something to return before any bad
    // call.
    g_board.lastError = "";
    g_board.s.textureBytes = RV_SIM_DEFAULT_TEXTURE_BYTES;
    // A failed calloc leaves texMemory null, which rvSimHeldBytes reports as 0.
    g_board.texMemory = static_cast<uint8_t *>(std::calloc(g_board.s.textureBytes, 1));
    resetRenderState();
    if (g_trace) {
        std::fclose(g_trace);
        g_trace = nullptr;
    }
}

// Unlike reset, this leaves buffer contents, counters and render state as they are; clearing
// g_started makes the next ensureStarted run reset.
void shutDown()
{
    std::free(g_board.texMemory);
    g_board.texMemory = nullptr;
    g_board.s.textureBytes = 0;
    g_board.s.windowOpen = 0;
    g_board.window = nullptr;
    if (g_trace) {
        std::fclose(g_trace);
        g_trace = nullptr;
    }
    g_started = false;
}

void ensureStarted()
{
    if (!g_started)
        reset();
}

bool tracing() { return g_trace != nullptr; }

void traceLine(const char *line)
{
    if (g_trace) {
        std::fputs(line, g_trace);
        std::fputc('\n', g_trace);
        // Flushing after each line keeps the file complete up to the last call even if the process
        // ends abruptly.
        std::fflush(g_trace);
    }
}

} // namespace rvx

extern "C" {

void RVAPI rvSimReset(void) { rvx::reset(); }

int32_t RVAPI rvSimSetTextureMemory(uint32_t bytes, uint32_t minAddress)
{
    rvx::ensureStarted();
    // The size must be a non-zero multiple of 8 and the minimum address a multiple of 8 below it,
    // e.g. 4096 with 64 passes and 4096 with 4096 fails; a refusal or failed allocation keeps the
    // old memory.
    if (bytes < 8 || bytes % 8 || minAddress % 8 || minAddress >= bytes)
        return 0;
    uint8_t *memory = static_cast<uint8_t *>(std::calloc(bytes, 1));
    if (!memory)
        return 0;
    // The old block is released only once the new one exists; its contents are not carried over.
    std::free(rvx::g_board.texMemory);
    rvx::g_board.texMemory = memory;
    rvx::g_board.s.textureBytes = bytes;
    rvx::g_board.s.texMinAddress = minAddress;
    rvx::g_board.s.texSourceValid = 0;
    return 1;
}

void RVAPI rvSimRefuseWinOpen(uint32_t count)
{
    rvx::ensureStarted();
    // The next count opens that pass their checks return 0 without opening a window.
    rvx::g_board.refuseOpens = count;
}

void RVAPI rvSimGetState(RvSimState *state)
{
    rvx::ensureStarted();
    // Copies the whole state as it stands; a null pointer is ignored.
    if (state)
        *state = rvx::g_board.s;
}

// Reports 0 whenever texture memory is absent, e.g. after shutDown or a failed allocation.
uint32_t RVAPI rvSimHeldBytes(void) { return rvx::g_board.texMemory ? rvx::g_board.s.textureBytes : 0; }

uint32_t RVAPI rvSimErrorCount(void)
{
    rvx::ensureStarted();
    return rvx::g_board.s.errorCount;
}

const char *RVAPI rvSimLastError(void)
{
    rvx::ensureStarted();
    return rvx::g_board.lastError;
}

uint16_t RVAPI rvSimPixel(int32_t buffer, int32_t x, int32_t y)
{
    rvx::ensureStarted();
    const uint16_t *memory = rvx::bufferMemory(buffer);
    // Reads any buffer whether or not a window is open; unknown codes and out-of-range coordinates
    // give 0, the same word as a black pixel.
    if (!memory || x < 0 || y < 0 || x >= rvx::kWidth || y >= rvx::kHeight)
        return 0;
    return memory[y * rvx::kStrideWords + x];
}

const uint8_t *RVAPI rvSimTextureMemory(void)
{
    rvx::ensureStarted();
    return rvx::g_board.texMemory;
}

const uint32_t *RVAPI rvSimPalette(void)
{
    rvx::ensureStarted();
    return rvx::g_board.palette;
}

int32_t RVAPI rvSimWriteBmp(const char *path, int32_t buffer)
{
    rvx::ensureStarted();
    // Only colour buffers can be written; depth and unknown codes return 0.
    const uint16_t *memory = buffer == RV_BUFFER_DEPTH ? nullptr : rvx::bufferMemory(buffer);
    if (!memory || !path)
        return 0;
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return 0;
    const uint32_t rowBytes = rvx::kWidth * 3; // already a multiple of 4
    const uint32_t imageBytes = rowBytes * rvx::kHeight;
    // 54 bytes: the 14-byte file header followed by the 40-byte info header; fields not set below,
    // such as compression, stay zero.
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&header](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, rvx::kWidth);
    put32(22, rvx::kHeight); // positive height: rows bottom-up, as the board keeps them
    // One plane, 24 bits per pixel.
    header[26] = 1;
    header[28] = 24;
    put32(34, imageBytes);
    bool ok = std::fwrite(header, sizeof header, 1, f) == 1;
    uint8_t row[rvx::kWidth * 3];
    for (int32_t y = 0; y < rvx::kHeight && ok; ++y) {
        for (int32_t x = 0; x < rvx::kWidth; ++x) {
            const uint32_t d = memory[y * rvx::kStrideWords + x];
            // BMP stores blue, green, red; each channel widens to 8 bits by repeating its top bits
            // in the low ones, e.g. blue 31 becomes 0xF8 | 7 = 255 and red 16 becomes 0x80 | 4 =
            // 0x84.
            row[x * 3 + 0] = static_cast<uint8_t>(((d << 3) & 0xF8) | ((d >> 2) & 7));
            row[x * 3 + 1] = static_cast<uint8_t>(((d >> 3) & 0xFC) | ((d >> 9) & 3));
            row[x * 3 + 2] = static_cast<uint8_t>(((d >> 8) & 0xF8) | (d >> 13));
        }
        // A failed row write ends the loop; fclose still runs and its failure also makes the
        // result 0.
        ok = std::fwrite(row, sizeof row, 1, f) == 1;
    }
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

int32_t RVAPI rvSimTrace(const char *path)
{
    rvx::ensureStarted();
    // Any open trace is closed first; a null path just stops tracing and returns 1, otherwise the
    // file is opened for appending and 0 means it could not be opened.
    if (rvx::g_trace) {
        std::fclose(rvx::g_trace);
        rvx::g_trace = nullptr;
    }
    if (!path)
        return 1;
    rvx::g_trace = std::fopen(path, "a");
    return rvx::g_trace != nullptr;
}

} // extern "C"
