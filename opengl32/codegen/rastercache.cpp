// Cache entries of the rasterization generators: each entry's code area
// starts with a header and the key record the routine was made for; the
// routine follows. A recycled entry first takes its routines out of every
// context slot.

#include <stdio.h>
#include "codegen/rastergen.h"
#include "core/gldispatch.h"
#include "raster/chain.h"

GLint __glOgRasterDisabled;

namespace {

struct Header {
    GLuint recordBytes;  // 0: the entry holds no routine
    GLuint entryOffset;  // the routine's entry, from the area's start; 0: it did not fit
    void* twin;          // the C++ procedure that replaces it in the slots
    GLuint endOffset;    // end of what was written, from the area's start
};
static_assert(sizeof(Header) == 16, "entry header");

// FNV-1a over the record's bytes; an empty record hashes to the offset basis.
GLuint hashRecord(const void* record, GLuint bytes) {
    const uint8_t* p = (const uint8_t*)record;
    GLuint h = 2166136261u;
    for (GLuint i = 0; i < bytes; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

// Rounds `code` down to the start of its entry's area. With codeBytes 4096, c->code + 5000 gives i
// = 1, so c->code + 4096.
uint8_t* areaOf(const GlOgCache* c, const uint8_t* code) {
    const size_t i = (size_t)(code - c->code) / c->codeBytes;
    return c->code + i * c->codeBytes;
}

}  // namespace

// Put back any context slot that points into the `bytes` at `code` before the area is reused.
// renderTriangle and spanRoutine are reset whatever the header says. The stage slots, taken as
// consecutive GlSpanProc fields from fillTriangle to bufferStore, are reset only when the area
// held a routine, and they go to its C++ twin, or to __glNullSpanFill when it has none.
extern "C" void GLPROC __glOgInvalidateSlots(GlContext* gc, const uint8_t* code, GLuint bytes) {
    const Header* h = (const Header*)code;
    const auto inside = [code, bytes](const void* p) {
        return (const uint8_t*)p >= code && (const uint8_t*)p < code + bytes;
    };
    GlContextProcs* p = &gc->procs;
    if (inside((const void*)p->renderTriangle)) p->renderTriangle = __glGenericTriangle;
    if (inside((const void*)p->spanRoutine)) p->spanRoutine = nullptr;
    const GlSpanProc twin = h->recordBytes && h->twin ? (GlSpanProc)h->twin : __glNullSpanFill;
    if (!h->recordBytes || !h->entryOffset) return;  // no routine there
    for (GlSpanProc* s = &p->fillTriangle; s <= &p->bufferStore; s++)
        if (inside((const void*)*s)) *s = twin;
}

// The lookup matches on keyA and the record's hash, so a hit still has its stored length and bytes
// compared to rule out collisions. On a miss the old routine's slots are cleared before the header
// and record are overwritten, and entryOffset stays 0 until __glOgFinish.
extern "C" void GLPROC __glOgClaim(GlContext* gc, GLint which, GLint keyA, const void* record, GLuint bytes,
                                  GlOgClaim* claim) {
    GlOgCache* c = &gc->og.gen.caches[which];
    uint8_t* code = nullptr;
    GLboolean hit = __glOgCacheLookup(c, keyA, hashRecord(record, bytes), nullptr, &code);
    code = areaOf(c, code);
    Header* h = (Header*)code;
    if (!(hit && h->recordBytes == bytes && !memcmp(h + 1, record, bytes))) {
        hit = GL_FALSE;
        __glOgInvalidateSlots(gc, code, c->codeBytes);
        h->recordBytes = bytes;
        h->entryOffset = 0;
        h->twin = nullptr;
        memcpy(h + 1, record, bytes);
    }
    claim->entry = nullptr;
    for (GlOgCacheEntry* e = c->head; e; e = e->next)
        if (e->code == code) claim->entry = e;
    claim->area = code;
    // The routine starts at the header plus record, rounded up to 16. For a 40-byte record, 16 +
    // 40 = 56 becomes 64.
    claim->code = code + ((sizeof(Header) + bytes + 15) & ~15u);
    claim->end = code + c->codeBytes;
    claim->record = h + 1;
    claim->hit = hit;
}

extern "C" void* GLPROC __glOgHitEntry(const GlOgClaim* claim) {
    const Header* h = (const Header*)claim->area;
    return h->recordBytes && h->entryOffset ? claim->area + h->entryOffset : nullptr;
}

// Publishes the routine only when the emitter wrote it whole. Otherwise entryOffset is 0, so later
// claims of the same record hit with no entry and keep the C++ stages.
extern "C" void* GLPROC __glOgFinish(GlContext* gc, GlOgClaim* claim, const GlOgAsm* A, uint8_t* entry, void* twin) {
    (void)gc;
    uint8_t* area = claim->area;
    Header* h = (Header*)area;
    // A block left open or a jump to an unplaced label is a generator fault.
    if (!entry || !A->complete()) {  // the record stays: the state keeps its C++ stages without a retry
        h->entryOffset = 0;
        h->twin = nullptr;
        return nullptr;
    }
    h->entryOffset = (GLuint)(entry - area);
    // endOffset is what __glOgReopen appends after and what the code map and __glOgCodeOf measure.
    h->endOffset = (GLuint)(A->out - area);
    h->twin = twin;
    return entry;
}

// Claims room after what the area already holds, 16-aligned, as a hit. The record and entry are
// kept.
extern "C" void GLPROC __glOgReopen(GlContext* gc, GLint which, const void* inside, GlOgClaim* claim) {
    const GlOgCache* c = &gc->og.gen.caches[which];
    uint8_t* area = areaOf(c, (const uint8_t*)inside);
    const Header* h = (const Header*)area;
    claim->entry = nullptr;
    claim->area = area;
    claim->code = area + ((h->endOffset + 15) & ~15u);
    claim->end = area + c->codeBytes;
    claim->record = h + 1;
    claim->hit = GL_TRUE;
}

// The end moves only when the appended code is complete, so failed code past it is ignored.
extern "C" void GLPROC __glOgGrown(GlOgClaim* claim, const GlOgAsm* A) {
    if (A->complete()) ((Header*)claim->area)->endOffset = (GLuint)(A->out - claim->area);
}

extern "C" const void* GLPROC __glOgRecordOf(const GlContext* gc, GLint which, const void* routine) {
    const GlOgCache* c = &gc->og.gen.caches[which];
    const uint8_t* p = (const uint8_t*)routine;
    // Routines outside every entry of this cache, and null, give no record.
    if (!p || p < c->code || p >= c->code + (size_t)c->entryCount * c->codeBytes) return nullptr;
    const Header* h = (const Header*)areaOf(c, p);
    return h->recordBytes ? h + 1 : nullptr;
}

extern "C" const uint8_t* GLPROC __glOgCodeOf(const GlContext* gc, GLint which, const void* routine, GLuint* bytes) {
    const Header* h = (const Header*)__glOgRecordOf(gc, which, routine);
    if (!h) return nullptr;
    // Steps back from the record to its header. `bytes` is 0 when the area has no routine.
    h -= 1;
    const uint8_t* area = (const uint8_t*)h;
    const uint8_t* start = area + ((sizeof(Header) + h->recordBytes + 15) & ~15u);
    *bytes = h->entryOffset ? (GLuint)(area + h->endOffset - start) : 0;
    return start;
}

// For each area holding a routine, writes its bytes from the area's start (header and record
// included) to endOffset into path.which.index.bin. It also adds a map line of the area's start,
// its end, its cache name and index, the file, and the entry address.
extern "C" void GLPROC __glOgWriteCodeMap(const char* path) {
    GlContext* gc = __glCurrentContext();
    FILE* map = gc && path ? fopen(path, "w") : nullptr;
    if (!map) return;
    static const char* const names[GL_OG_CACHE_COUNT] = {"textured-stage", "depth-stage", "set-up", "walker"};
    for (GLint which = 0; which < GL_OG_CACHE_COUNT; which++) {
        const GlOgCache* c = &gc->og.gen.caches[which];
        for (GLuint i = 0; i < c->entryCount; i++) {
            const uint8_t* area = c->code + (size_t)i * c->codeBytes;
            const Header* h = (const Header*)area;
            if (!h->recordBytes || !h->entryOffset) continue;
            char bin[4096];
            snprintf(bin, sizeof bin, "%s.%d.%u.bin", path, (int)which, i);
            if (FILE* f = fopen(bin, "wb")) {
                fwrite(area, 1, h->endOffset, f);
                fclose(f);
            }
            fprintf(map, "%lx %lx %s.%u %s %lx\n", (unsigned long)(uintptr_t)area,
                    (unsigned long)(uintptr_t)(area + c->codeBytes), names[which], i, bin,
                    (unsigned long)(uintptr_t)(area + h->entryOffset));
        }
    }
    fclose(map);
}
