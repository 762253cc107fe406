// Memory bitmaps of window drawables, palette update, swap hints and buffer swap.

#include <string.h>
#include "drawable.h"

enum { INFO_BYTES = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) };

static void releaseStorage(WglMemStorage* m, const char* deleteObjectFailed, const char* deleteDCFailed) {
    if (m->memoryDC && m->replaced) SelectObject(m->memoryDC, m->replaced);
    if (m->bitmap && !DeleteObject(m->bitmap)) __wglLogError(deleteObjectFailed);
    if (m->memoryDC && !DeleteDC(m->memoryDC)) __wglLogError(deleteDCFailed);
    if (m->info) GlobalFree((HGLOBAL)m->info);
    memset(m, 0, sizeof *m);
}

static void clearDescStorage(GlDrawableBuffer* desc) {
    desc->base = nullptr;
    desc->rawStorage = nullptr;
    desc->capacity = 0;
    desc->width = desc->height = 0;
    desc->stride = 0;
}

// A top-down image of `rows` rows of `stride` bytes in the drawable's layout: the header and
// the table after it (the masks of 16-bit pixels, palette indices of 1- and 8-bit ones, which the
// device context's palette colours); the table's colour use. `info` holds INFO_BYTES.
static UINT describeImage(BITMAPINFO* info, LONG stride, LONG rows, GLuint bits, const GlPixelFormatInfo* f) {
    memset(info, 0, INFO_BYTES);
    BITMAPINFOHEADER* h = &info->bmiHeader;
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = (LONG)((GLuint)stride * 8 / bits);
    h->biHeight = -rows;
    h->biPlanes = 1;
    h->biBitCount = (WORD)bits;
    h->biCompression = BI_RGB;
    uint8_t* table = (uint8_t*)info + sizeof(BITMAPINFOHEADER);
    if (bits == 1 || bits == 8) {
        WORD* indices = (WORD*)table;
        for (UINT i = 0; i < (1u << bits); i++) indices[i] = (WORD)i;
        return DIB_PAL_COLORS;
    }
    if (bits == 16) {
        h->biCompression = BI_BITFIELDS;
        h->biSizeImage = (DWORD)rows * (DWORD)stride;
        const DWORD masks[3] = {f->redMask, f->greenMask, f->blueMask};
        memcpy(table, masks, sizeof masks);
    }
    return DIB_RGB_COLORS;
}

// A top-down DIB section of the drawable's size (one spare row), rows padded
// to 16 bytes, in its own memory DC. It grows with the drawable and is never
// shrunk; when none can be made the description is left without storage.
void GLPROC __wglMemUpdateBuffer(GlDrawableBuffer* desc, WglDrawable* d) {
    __wglUpdateDrawableSize(d);
    if (!desc->memory) {
        desc->memory = (WglMemStorage*)GlobalAlloc(GPTR, sizeof(WglMemStorage));
        if (!desc->memory) {
            clearDescStorage(desc);
            return;
        }
    }
    WglMemStorage* m = desc->memory;
    const GLint width = d->width, height = d->height;
    if (m->bitmap) {
        const BITMAPINFOHEADER* h = &m->info->bmiHeader;
        if (h->biWidth >= width && -h->biHeight - 1 >= height) {
            desc->width = width;
            desc->height = height;
            return;
        }
        releaseStorage(m, "__wglMemUpdateBuffer: DeleteObject failed", "__wglMemUpdateBuffer: DeleteDC failed");
        clearDescStorage(desc);
    }

    const GLuint bits = desc->bits;
    if (!bits || width <= 0 || height < 0) return;
    const LONG stride = (LONG)(((GLuint)width * bits + 127) / 128 * 16);
    BITMAPINFO* info = (BITMAPINFO*)GlobalAlloc(GPTR, INFO_BYTES);
    if (!info) return;
    const UINT usage = describeImage(info, stride, height + 1, bits, d->formatInfo);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(d->deviceContext, info, usage, &pixels, nullptr, 0);
    HDC memoryDC = bitmap ? CreateCompatibleDC(d->deviceContext) : nullptr;
    if (!bitmap || !pixels || !memoryDC) {
        __wglLogError("__wglMemUpdateBuffer: CreateDIBSection failed");
        if (bitmap) DeleteObject(bitmap);
        GlobalFree((HGLOBAL)info);
        return;
    }
    m->bitmap = bitmap;
    m->replaced = SelectObject(memoryDC, bitmap);
    m->info = info;
    m->bits = pixels;
    m->stride = stride;
    m->memoryDC = memoryDC;
    desc->base = (uint8_t*)pixels;
    desc->rawStorage = pixels;
    desc->stride = stride;
    desc->capacity = (GLuint)stride * (GLuint)(height + 1);
    desc->width = width;
    desc->height = height;
}

void GLPROC __wglMemFreeBuffer(GlDrawableBuffer* desc, WglDrawable*) {
    if (!desc->memory) return;
    releaseStorage(desc->memory, "__wglMemFreeBuffer: DeleteObject failed", "__wglMemFreeBuffer: DeleteDC failed");
    GlobalFree((HGLOBAL)desc->memory);
    desc->memory = nullptr;
    clearDescStorage(desc);
}

// 8-bit drawables: the device context's palette becomes the colour table of
// the back buffer's memory bitmap.
void __wglPaletteUpdate(WglDrawable* d) {
    if (d->buffers[GL_DRAWABLE_FRONT].bytesPerPixel != 1) return;
    HPALETTE palette = (HPALETTE)GetCurrentObject(d->deviceContext, OBJ_PAL);
    PALETTEENTRY entries[256];
    memset(entries, 0, sizeof entries);
    if (palette) GetPaletteEntries(palette, 0, 256, entries);
    RGBQUAD table[256];
    for (int i = 0; i < 256; i++) {
        table[i].rgbRed = entries[i].peRed;
        table[i].rgbGreen = entries[i].peGreen;
        table[i].rgbBlue = entries[i].peBlue;
        table[i].rgbReserved = 0;
    }
    WglMemStorage* m = d->buffers[GL_DRAWABLE_BACK].memory;
    if (d->formatInfo->doubleBuffer && m && m->memoryDC) SetDIBColorTable(m->memoryDC, 0, 256, table);
}

// Appends a rectangle in top-down rows; the capacity doubles when full. A
// failed reallocation drops the rectangle. Under the lock: a swap in another
// thread reads the rectangles.
static void addSwapHintRectLocked(WglDrawable* d, GLint x, GLint y, GLint width, GLint height) {
    RGNDATA* hints = d->swapHints;
    if (!hints) return;
    if (hints->rdh.nCount == d->swapHintCapacity) {
        const GLuint capacity = d->swapHintCapacity * 2;
        RGNDATA* grown = (RGNDATA*)d->reallocate(hints, sizeof(RGNDATAHEADER) + capacity * sizeof(RECT) + 4);
        if (!grown) return;
        d->swapHints = hints = grown;
        d->swapHintCapacity = capacity;
    }
    const RECT r = {x, d->height - y - height, x + width, d->height - y};
    RECT* rects = (RECT*)hints->Buffer;
    rects[hints->rdh.nCount] = r;
    RECT* bound = &hints->rdh.rcBound;
    if (hints->rdh.nCount == 0) {
        *bound = r;
    } else {
        if (r.left < bound->left) bound->left = r.left;
        if (r.top < bound->top) bound->top = r.top;
        if (r.right > bound->right) bound->right = r.right;
        if (r.bottom > bound->bottom) bound->bottom = r.bottom;
    }
    hints->rdh.nCount++;
    hints->rdh.nRgnSize = hints->rdh.nCount * sizeof(RECT);
}

void __wglAddSwapHintRect(WglDrawable* d, GLint x, GLint y, GLint width, GLint height) {
    __wglLock();
    addSwapHintRectLocked(d, x, y, width, height);
    __wglUnlock();
}

// A swap consumes the rectangles collected for it: the next frame's start empty.
static void clearSwapHints(WglDrawable* d) {
    RGNDATA* hints = d->swapHints;
    if (!hints) return;
    hints->rdh.nCount = 0;
    hints->rdh.nRgnSize = 0;
    memset(&hints->rdh.rcBound, 0, sizeof hints->rdh.rcBound);
}

void __wglSetUpdateRect(WglDrawable* d, GLint x, GLint y, GLint width, GLint height) {
    d->updateRect[0] = x;
    d->updateRect[1] = y;
    d->updateRect[2] = x + width;
    d->updateRect[3] = y + height;
    d->updateRectValid = 1;
}

// ---- A software window's image on the screen -------------------------------------------
// The front buffer (core memory) shows in the window's client area through GDI, its image's
// bottom-left corner at the client area's: GL's window origin, wherever the window is and
// whatever its size now. The swap first copies the back buffer's shown rectangles into it, so the
// front buffer holds what the window shows. Presents read the buffers under the lock, under which
// their storage changes and the drawable and its contexts go.

// The image both colour buffers hold: the size their storage was last made for, within each.
static void imageSize(const WglDrawable* d, GLint* width, GLint* height) {
    const GlDrawableBuffer* front = &d->buffers[GL_DRAWABLE_FRONT];
    const GlDrawableBuffer* back = &d->buffers[GL_DRAWABLE_BACK];
    GLint w = d->bufferWidth < front->width ? d->bufferWidth : front->width;
    GLint h = d->bufferHeight < front->height ? d->bufferHeight : front->height;
    if (d->formatInfo->doubleBuffer) {
        if (back->width < w) w = back->width;
        if (back->height < h) h = back->height;
    }
    *width = front->base && w > 0 ? w : 0;
    *height = front->base && h > 0 ? h : 0;
}

// A rectangle (top-down rows) within the image; false when nothing is left of it.
static bool clipToImage(RECT* r, GLint width, GLint height) {
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    if (r->right > width) r->right = width;
    if (r->bottom > height) r->bottom = height;
    return r->left < r->right && r->top < r->bottom;
}

// Shows rectangles of the front buffer's image in the window; FALSE when GDI fails.
static BOOL presentFront(WglDrawable* d, HDC dc, HWND window, const RECT* rects, GLuint count) {
    GLint width, height;
    imageSize(d, &width, &height);
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    const GLint originRow = client.bottom - height;  // the client row of the image's top row
    const GlDrawableBuffer* front = &d->buffers[GL_DRAWABLE_FRONT];
    BOOL shown = TRUE;
    for (GLuint i = 0; i < count; i++) {
        RECT r = rects[i];
        if (!clipToImage(&r, width, height)) continue;
        const LONG rows = r.bottom - r.top;
        union {
            BITMAPINFO info;
            uint8_t bytes[INFO_BYTES];
        } image;
        const UINT usage = describeImage(&image.info, front->stride, rows, front->bits, d->formatInfo);
        // Rows GDI would read at another stride: nothing is shown.
        if ((image.info.bmiHeader.biWidth * (LONG)front->bits + 31) / 32 * 4 != front->stride) return FALSE;
        if (!SetDIBitsToDevice(dc, r.left, originRow + r.top, (DWORD)(r.right - r.left), (DWORD)rows, r.left, 0, 0,
                               (UINT)rows, front->base + (size_t)r.top * front->stride, &image.info, usage))
            shown = FALSE;
    }
    return shown;
}

// glFlush and glFinish of a context drawing in a window's front buffer.
void GLPROC __wglWindowPresent(GlDrawableBuffer*, WglDrawable* d, GLint x, GLint y, GLint width, GLint height) {
    __wglLock();
    HWND window = d->window;
    HDC dc = window ? GetDC(window) : nullptr;
    if (dc) {
        const RECT r = {x, y, x + width, y + height};
        presentFront(d, dc, window, &r, 1);
        ReleaseDC(window, dc);
    }
    __wglUnlock();
}

// A window's swap: the back buffer's hinted rectangles (all of it without hints) into the front
// buffer, and the front buffer's into the window.
BOOL __wglWindowSwap(WglDrawable* d, HDC dc) {
    GLint width, height;
    imageSize(d, &width, &height);
    const GlDrawableBuffer* back = &d->buffers[GL_DRAWABLE_BACK];
    const GlDrawableBuffer* front = &d->buffers[GL_DRAWABLE_FRONT];
    if (!back->base || !width || !height) return TRUE;
    const RGNDATA* hints = d->swapHints;
    const RECT whole = {0, 0, width, height};
    const bool hinted = hints && hints->rdh.nCount;
    const RECT* rects = hinted ? (const RECT*)hints->Buffer : &whole;
    const GLuint count = hinted ? hints->rdh.nCount : 1;
    const size_t pixelBytes = front->elementSize;
    for (GLuint i = 0; i < count; i++) {
        RECT r = rects[i];
        if (!clipToImage(&r, width, height)) continue;
        const size_t column = (size_t)r.left * pixelBytes, bytes = (size_t)(r.right - r.left) * pixelBytes;
        for (LONG y = r.top; y < r.bottom; y++)
            memcpy(front->base + (size_t)y * front->stride + column, back->base + (size_t)y * back->stride + column,
                   bytes);
    }
    return presentFront(d, dc, WindowFromDC(dc), rects, count);
}

// The first context handle on the device context's window swaps: the GL
// context's swap, then the drawable's. FALSE without a window, a bound
// handle, or a double-buffered format. Any thread may swap a window: the
// context and its drawable stay while the lock is held (deletion waits).
BOOL WINAPI __wglSwapBuffers(HDC dc) {
    if (!__wglGetCurrentContext()) return FALSE;
    HWND window = WindowFromDC(dc);
    if (!window) return FALSE;
    __wglLock();
    WglContextHandle* found = nullptr;
    for (WglContextHandle* h = __wglHandleList.next; h && h != &__wglHandleList; h = h->next)
        if (h->window == window) {
            found = h;
            break;
        }
    const bool swaps = found && found->formatInfo && found->formatInfo->doubleBuffer && found->drawable;
    BOOL swapped = FALSE;
    if (swaps) {
        GlContext* gc = found->glContext;
        WglDrawable* d = found->drawable;
        if (!__wglHardware) __wglDumpBackBuffer(d);
        gc->procs.swapBuffers(gc);
        swapped = d->swap ? d->swap(d, dc) : TRUE;
        clearSwapHints(d);
    }
    __wglUnlock();
    if (swaps) __wglWindowSwapped(window);
    return swapped;
}
