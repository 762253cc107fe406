// Block fills of the clears: rows of pixels set to one value or to a repeating
// pattern, with aligned 16-byte stores in the middle of each row; on an MMX
// processor the 32-bit fills run the code generator's doubleword-fill routine.

#include <emmintrin.h>
#include <string.h>
#include "fill.h"
#include "codegen/codegen.h"

namespace {

// A row pattern laid out over 96 bytes: any 48 bytes from an offset below 48
// hold a whole number of periods of every pattern (1, 2, 3, 4, 6, 8, 12 or 16
// bytes) from that offset's phase on, so three vectors cycle through it.
struct Line {
    alignas(16) uint8_t bytes[96];
};

void makeLine(Line* l, const uint8_t* pattern, GLint period) {
    memcpy(l->bytes, pattern, (size_t)period);
    for (GLint i = period; i < 96; i++) l->bytes[i] = l->bytes[i - period];
}

// Sixteen aligned vectors v from q.
inline void store16(__m128i* q, __m128i v) {
    _mm_store_si128(q, v), _mm_store_si128(q + 1, v), _mm_store_si128(q + 2, v), _mm_store_si128(q + 3, v);
    _mm_store_si128(q + 4, v), _mm_store_si128(q + 5, v), _mm_store_si128(q + 6, v), _mm_store_si128(q + 7, v);
    _mm_store_si128(q + 8, v), _mm_store_si128(q + 9, v), _mm_store_si128(q + 10, v), _mm_store_si128(q + 11, v);
    _mm_store_si128(q + 12, v), _mm_store_si128(q + 13, v), _mm_store_si128(q + 14, v), _mm_store_si128(q + 15, v);
}

// `blocks` aligned vectors v from q: a kilobyte a step while one remains.
inline void storeVectors(__m128i* q, size_t blocks, __m128i v) {
    for (; blocks >= 64; blocks -= 64, q += 64) store16(q, v), store16(q + 16, v), store16(q + 32, v), store16(q + 48, v);
    for (; blocks >= 16; blocks -= 16, q += 16) store16(q, v);
    for (; blocks; blocks--) _mm_store_si128(q++, v);
}

// A row of the pattern from its first byte: an unaligned vector at each end
// and aligned vectors between; rows shorter than a vector byte by byte.
void fillRow(uint8_t* p, size_t bytes, const Line* line, GLint period) {
    if (bytes < 16) {
        for (size_t i = 0; i < bytes; i++) p[i] = line->bytes[i];
        return;
    }
    _mm_storeu_si128((__m128i*)p, _mm_load_si128((const __m128i*)line->bytes));
    const size_t head = -(uintptr_t)p & 15, blocks = (bytes - head) >> 4;
    const uint8_t* const from = line->bytes + head % (size_t)period;
    __m128i* q = (__m128i*)(p + head);
    if (!(16 % period)) {
        storeVectors(q, blocks, _mm_loadu_si128((const __m128i*)from));
    } else {
        const __m128i a = _mm_loadu_si128((const __m128i*)from), b = _mm_loadu_si128((const __m128i*)from + 1),
                      c = _mm_loadu_si128((const __m128i*)from + 2);
        size_t n = blocks;
        for (; n >= 3; n -= 3, q += 3) {
            _mm_store_si128(q, a);
            _mm_store_si128(q + 1, b);
            _mm_store_si128(q + 2, c);
        }
        if (n) _mm_store_si128(q++, a);
        if (n > 1) _mm_store_si128(q++, b);
    }
    // The last 16 bytes of the row, the pattern at their phase.
    const size_t last = bytes - 16;
    _mm_storeu_si128((__m128i*)(p + last), _mm_loadu_si128((const __m128i*)(line->bytes + last % (size_t)period)));
}

// Whether the first `rows` (at most four) row patterns are alike.
bool samePatterns(const uint8_t* const patterns[4], GLint rows, GLint period) {
    for (GLint r = 1; r < rows && r < 4; r++)
        if (patterns[r] != patterns[0] && memcmp(patterns[r], patterns[0], (size_t)period)) return false;
    return true;
}

}  // namespace

extern "C" void GLPROC __glFillPattern(uint8_t* dst, size_t rowBytes, GLint rows, ptrdiff_t stride,
                                      const uint8_t* const patterns[4], GLint period) {
    if (rowBytes == 0 || rows <= 0 || period <= 0 || 48 % period) return;
    // Rows that follow one another in memory under one pattern, each starting
    // a period: one row over all of them.
    if (rows > 1 && (stride == (ptrdiff_t)rowBytes || stride == -(ptrdiff_t)rowBytes) && !(rowBytes % (size_t)period) &&
        samePatterns(patterns, rows, period)) {
        dst = stride < 0 ? dst + (ptrdiff_t)(rows - 1) * stride : dst;
        rowBytes *= (size_t)rows;
        rows = 1;
    }
    Line lines[4];
    for (GLint r = 0; r < 4 && r < rows; r++) makeLine(&lines[r], patterns[r], period);
    // Rows of whole aligned vectors of a period dividing 16: one vector a row pattern.
    if (!(((uintptr_t)dst | rowBytes | (size_t)stride) & 15) && !(16 % period)) {
        for (GLint r = 0; r < rows; r++, dst += stride)
            storeVectors((__m128i*)dst, rowBytes >> 4, _mm_load_si128((const __m128i*)lines[r & 3].bytes));
        return;
    }
    for (GLint r = 0; r < rows; r++, dst += stride) fillRow(dst, rowBytes, &lines[r & 3], period);
}

static void fillValue(uint8_t* dst, size_t rowBytes, GLint rows, GLint gap, const uint8_t* value, GLint size) {
    const uint8_t* patterns[4] = {value, value, value, value};
    __glFillPattern(dst, rowBytes, rows, (ptrdiff_t)rowBytes + gap, patterns, size);
}

namespace {

// The doubleword-fill routine, built once for the process on an MMX
// processor at the first fill given a context (null without MMX): stores
// EAX ECX times from EDI upwards.
typedef void (*GlFillRoutine)();
GlFillRoutine fillRoutine(GlContext* gc) {
    static GlFillRoutine routine;
    static bool built;
    if (!built && gc) {
        built = true;
        uint8_t* code = __glHasMMX() ? __glOgAllocCode(4096) : nullptr;
        if (code) {
            __glGenFragmentLoop(gc, code);
            routine = (GlFillRoutine)code;
        }
    }
    return routine;
}

// n doublewords of value from p; the routine leaves MMX in use: emms after it.
void fillWords(GlFillRoutine routine, uint8_t* p, GLuint n, GLuint value) {
    if (!n) return;
    __asm__ volatile("call *%[f]\n\temms" : "+D"(p), "+c"(n) : "a"(value), [f] "r"(routine) : "ebx", "memory", "cc");
}

// Rows of `bytes` bytes of elements of 1, 2 or 4 bytes (the value
// replicated to 32 bits in word): up to the first 4-byte boundary and past the
// last one element by element, the middle as doublewords through the routine.
void fillRows(GlFillRoutine routine, uint8_t* p, size_t bytes, GLint rows, GLint gap, GLuint word, size_t element) {
    for (GLint r = 0; r < rows; r++, p += bytes + (size_t)gap) {
        uint8_t* q = p;
        size_t left = bytes;
        for (; left && ((uintptr_t)q & 3); q += element, left -= element) memcpy(q, &word, element);
        fillWords(routine, q, (GLuint)(left / 4), word);
        q += left & ~(size_t)3;
        for (left &= 3; left; q += element, left -= element) memcpy(q, &word, element);
    }
}

}  // namespace

extern "C" void GLPROC __glFill32(GlContext* gc, void* dst, GLint pixels, GLint rows, GLint gap, GLuint value) {
    if (pixels <= 0) return;
    if (GlFillRoutine routine = fillRoutine(gc)) {
        // The whole block at once without a gap, else row by row.
        if (!gap) fillWords(routine, (uint8_t*)dst, (GLuint)pixels * (GLuint)(rows > 0 ? rows : 0), value);
        else fillRows(routine, (uint8_t*)dst, (size_t)pixels * 4, rows, gap, value, 4);
        return;
    }
    fillValue((uint8_t*)dst, (size_t)pixels * 4, rows, gap, (const uint8_t*)&value, 4);
}

// 16- and 8-bit fills take the 16-byte stores of the pattern fill (twice the
// routine's quadwords); rows without a gap between them are one run.
static void fillRun(uint8_t* dst, size_t rowBytes, GLint rows, GLint gap, const uint8_t* value, GLint size) {
    if (!gap && rows > 1) rowBytes *= (size_t)rows, rows = 1;
    fillValue(dst, rowBytes, rows, gap, value, size);
}

extern "C" void GLPROC __glFill16(GlContext*, void* dst, GLint pixels, GLint rows, GLint gap, GLuint value) {
    if (pixels <= 0) return;
    const uint16_t v = (uint16_t)value;
    fillRun((uint8_t*)dst, (size_t)pixels * 2, rows, gap, (const uint8_t*)&v, 2);
}

extern "C" void GLPROC __glFill8(GlContext*, void* dst, GLint pixels, GLint rows, GLint gap, GLuint value) {
    if (pixels <= 0) return;
    const uint8_t v = (uint8_t)value;
    fillRun((uint8_t*)dst, (size_t)pixels, rows, gap, &v, 1);
}
