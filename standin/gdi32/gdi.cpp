// GDI: device contexts, bitmaps and DIB sections, palettes, regions, stock objects, device caps
// and recorded blits. Pixels are kept in memory; a window device context draws on its window's
// surface (the client area's pixels); a whole-window or desktop device context draws nowhere.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../user32/user32_internal.h"
#include "gdi32_internal.h"
#include "standin/control.h"
#include "standin/layout_check.h"

namespace standin {
namespace {

// The default palette: the twenty static colours.
const PALETTEENTRY kDefaultColours[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// With no display variable set, the desktop is 1024 by 768 at 16 bits per pixel.
constexpr DisplayMode kDefaultMode{16, 1024, 768};

// The desktop's mode at start and after a reset: kDisplayVariable as WIDTHxHEIGHT[xBITS] (16 bits
// unless named), one of the display's modes; else kDefaultMode. Any other value ends the program.
DisplayMode DesktopMode() {
  const char *text = getenv(kDisplayVariable);
  if (!text || !*text) return kDefaultMode;
  DisplayMode mode{16, 0, 0};
  unsigned bits = 16;
  char end = 0;
  // The text is parsed as "%dx%d%c%u%c". "640x480" gives n == 2 and keeps 16 bits. "640x480x32"
  // gives n == 4 with end 'x'. Anything trailing, as in "640x480x32q", gives n == 5 and fails.
  const int n = sscanf(text, "%dx%d%c%u%c", &mode.width, &mode.height, &end, &bits, &end);
  mode.bits = bits;
  // A mode that parses but is not one of kDisplayModes also fails, with exit status 2.
  if ((n != 2 && !(n == 4 && end == 'x')) || !SupportedDisplayMode(mode)) {
    fprintf(stderr, "%s=%s: not a mode of the display (640x480 or 1024x768, x16 or x32)\n", kDisplayVariable, text);
    exit(2);
  }
  return mode;
}
// kDibGuardBytes of kDibGuardValue sit before and after each DIB section's image.
// kMaxDibSectionBytes (256 MiB) caps DIB sections and device-dependent bitmaps alike.
constexpr size_t kDibGuardBytes = 256;
constexpr uint64_t kMaxDibSectionBytes = 256u << 20;
constexpr BYTE kDibGuardValue = 0xA5;
// The blits' pixels kept at most between resets (a program showing frames for long blits on).
constexpr size_t kMaxBlitPixelBytes = 64u << 20;

// Memory DCs report OBJ_MEMDC, enhanced-metafile DCs OBJ_ENHMETADC and every other kind OBJ_DC.
// Only the Window and Memory kinds can reach pixels.
enum class DcKind { Window, WholeWindow, Memory, Display, Information, EnhMetafile };

// Base of every object in the handle table. type is what GetObjectType returns, and stock objects
// survive DeleteObject.
struct GdiObject {
  explicit GdiObject(int type) : type(type) {}
  virtual ~GdiObject() = default;
  int type;
  bool stock = false;
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(OBJ_BITMAP) {}
  LONG width = 0, height = 0;  // height > 0
  WORD bitsPixel = 1;
  LONG widthBytes = 0;         // bytes per stored row
  bool dib = false;
  // Device-dependent bitmaps keep the default, top-down. A DIB section is top-down only when its
  // header height is negative.
  bool topDown = true;         // row 0 of the storage is the top row
  BITMAPINFOHEADER header{};   // DIB sections
  DWORD bitfields[3] = {};
  // Kept only to be reported back through GetObjectA.
  HANDLE section = nullptr;
  DWORD offset = 0;
  std::vector<RGBQUAD> colours;  // DIB colour table, 1 << bits entries for up to 8 bits
  std::vector<BYTE> pixels;      // DIB sections: guard bytes, the image, guard bytes
  // Zero for device-dependent bitmaps and kDibGuardBytes for DIB sections; Bits and BitsSize skip
  // it on both sides.
  size_t guard = 0;
  HDC selectedInto = nullptr;    // not used for the stock bitmap, which any DC may hold
};

struct Palette : GdiObject {
  Palette() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// A single rectangle; CreateRectRgn stores an empty one as all zeros.
struct Region : GdiObject {
  Region() : GdiObject(OBJ_REGION) {}
  RECT rect{};
};

struct Simple : GdiObject {  // brushes, pens, fonts, metafiles
  explicit Simple(int type) : GdiObject(type) {}
  LOGBRUSH brush{};
  LOGFONTA font{};  // fonts
};

struct Dc : GdiObject {
  explicit Dc(DcKind kind)
      : GdiObject(kind == DcKind::Memory ? OBJ_MEMDC : kind == DcKind::EnhMetafile ? OBJ_ENHMETADC : OBJ_DC),
        kind(kind) {}
  DcKind kind;
  HWND window = nullptr;
  // Handles of the objects selected into the DC; NewDc starts each of them at a stock object.
  HGDIOBJ bitmap = nullptr, palette = nullptr, brush = nullptr, pen = nullptr, font = nullptr;
  COLORREF textColor = RGB(0, 0, 0), bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
};

struct GdiState {
  // Recursive, so a thread that already holds it may take it again.
  std::recursive_mutex lock;
  // Owns each object by handle value; erasing an entry drops the table's ownership of that object.
  std::map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  // Handles advance by 4 from here and the counter is never reset, so a deleted handle is not
  // handed out again.
  uintptr_t nextHandle = 0x01000010;
  // Indexed by stock object number; index 9 stays null.
  HGDIOBJ stock[STOCK_LAST + 1] = {};
  // Non-null once EnsureStock has run, which is how EnsureStock knows not to build the stock
  // objects a second time.
  HBITMAP stockBitmap = nullptr;
  DisplayMode mode = kDefaultMode;
  PALETTEENTRY system[256] = {};
  UINT systemUse = SYSPAL_STATIC;
  std::vector<StandinBlit> blits;
  // Each copy lives in its own heap vector, so the pixels pointers stored in blits stay valid
  // while blitPixels grows.
  std::vector<std::unique_ptr<std::vector<BYTE>>> blitPixels;
  // Running total of the bytes in blitPixels, checked against kMaxBlitPixelBytes.
  size_t blitPixelBytes = 0;
  // The client-area pixels of each window that has been sized, each a 32-bit device-dependent
  // bitmap.
  std::map<HWND, std::shared_ptr<Bitmap>> windowSurfaces;
};

GdiState &Gdi() {
  // The state is built once, on first use, with the desktop mode read from the environment, and it
  // is never destroyed.
  static auto *state = [] {
    auto *made = new GdiState;
    made->mode = DesktopMode();
    return made;
  }();
  return *state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Handles are the map keys themselves, and ownership of object moves into the table.
HGDIOBJ Insert(GdiState &state, std::shared_ptr<GdiObject> object) {
  uintptr_t handle = state.nextHandle;
  state.nextHandle += 4;
  state.objects[handle] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(handle);
}

template <class T>
T *Find(GdiState &state, HANDLE handle) {
  // dynamic_cast makes a handle of the wrong kind look like no handle at all, while
  // Find<GdiObject> accepts any object.
  auto it = state.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == state.objects.end() ? nullptr : dynamic_cast<T *>(it->second.get());
}

void ResetSystemPalette(GdiState &state) {
  // The first ten static colours go to slots 0 to 9 and the last ten to slots 246 to 255; the
  // slots between stay zero.
  memset(state.system, 0, sizeof state.system);
  for (int i = 0; i < 10; ++i) {
    state.system[i] = kDefaultColours[i];
    state.system[246 + i] = kDefaultColours[10 + i];
  }
}

// The stock fonts as the system describes them: the fixed-pitch ones of the modern family.
LOGFONTA StockFont(int i) {
  struct Stock {
    int index;
    LONG height, weight;
    BYTE charSet, pitchAndFamily;
    const char *face;
  };
  static const Stock stock[] = {
      {OEM_FIXED_FONT, 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"},
      {ANSI_FIXED_FONT, 12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"},
      {ANSI_VAR_FONT, 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"},
      {SYSTEM_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"},
      {DEVICE_DEFAULT_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"},
      {SYSTEM_FIXED_FONT, 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"},
      {DEFAULT_GUI_FONT, -11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"},
  };
  // An index not in the table gives an all-zero LOGFONTA.
  LOGFONTA lf{};
  for (const Stock &f : stock)
    if (f.index == i) {
      lf.lfHeight = f.height;
      lf.lfWeight = f.weight;
      lf.lfCharSet = f.charSet;
      lf.lfPitchAndFamily = f.pitchAndFamily;
      // lf was zeroed and at most LF_FACESIZE - 1 bytes are copied, so the face name stays
      // terminated.
      strncpy(lf.lfFaceName, f.face, LF_FACESIZE - 1);
    }
  return lf;
}

// Stock objects exist from the first GDI call on and are never deleted.
void EnsureStock(GdiState &state) {
  if (state.stockBitmap) return;
  ResetSystemPalette(state);
  for (int i = 0; i <= STOCK_LAST; ++i) {
    std::shared_ptr<GdiObject> object;
    // Stock indices 0 to NULL_BRUSH are brushes. The first five take shades from grey[], from
    // WHITE_BRUSH at 0xFF to BLACK_BRUSH at 0x00. NULL_BRUSH is hollow, and DC_BRUSH starts white.
    if (i <= NULL_BRUSH || i == DC_BRUSH) {
      auto brush = std::make_shared<Simple>(OBJ_BRUSH);
      static const BYTE grey[] = {0xFF, 0xC0, 0x80, 0x40, 0x00};
      brush->brush.lbStyle = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
      if (i < NULL_BRUSH) brush->brush.lbColor = RGB(grey[i], grey[i], grey[i]);
      if (i == DC_BRUSH) brush->brush.lbColor = RGB(255, 255, 255);
      object = brush;
    } else if ((i >= WHITE_PEN && i <= NULL_PEN) || i == DC_PEN) {
      auto pen = std::make_shared<Simple>(OBJ_PEN);
      pen->brush.lbStyle = i == NULL_PEN ? BS_NULL : BS_SOLID;
      pen->brush.lbColor = i == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      object = pen;
    } else if (i == DEFAULT_PALETTE) {
      auto palette = std::make_shared<Palette>();
      palette->entries.assign(kDefaultColours, kDefaultColours + 20);
      object = palette;
    } else if (i != 9) {
      auto font = std::make_shared<Simple>(OBJ_FONT);
      font->font = StockFont(i);
      object = font;
    } else {
      continue;  // index 9 names no stock object
    }
    object->stock = true;
    state.stock[i] = Insert(state, object);
  }
  // The stock bitmap is a 1 by 1 monochrome bitmap with a 2-byte row, the same row size NewDdb
  // gives one pixel at 1 bit.
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->stock = true;
  bitmap->width = bitmap->height = 1;
  bitmap->bitsPixel = 1;
  bitmap->widthBytes = 2;
  bitmap->pixels.assign(2, 0);
  state.stockBitmap = static_cast<HBITMAP>(Insert(state, bitmap));
}

// Each entry point starts here, so the stock objects exist before any handle is looked up; callers
// take the lock again afterwards.
GdiState &Ready() {
  GdiState &state = Gdi();
  Guard guard(state.lock);
  EnsureStock(state);
  return state;
}

// A reset restores the display mode, the palette use and the system palette, and it drops the
// recorded blits. Objects, handles and window surfaces carry on.
void ResetGdi() {
  GdiState &state = Ready();
  Guard guard(state.lock);
  state.mode = DesktopMode();
  state.systemUse = SYSPAL_STATIC;
  ResetSystemPalette(state);
  state.blits.clear();
  state.blitPixels.clear();
  state.blitPixelBytes = 0;
}

ResetRegistrar resetGdi(ResetGdi);

// New DCs start with the stock bitmap, the default palette, a white brush, a black pen and the
// system font, none of which DeleteObject removes.
HDC NewDc(GdiState &state, DcKind kind, HWND window) {
  auto dc = std::make_shared<Dc>(kind);
  dc->window = window;
  dc->bitmap = state.stockBitmap;
  dc->palette = state.stock[DEFAULT_PALETTE];
  dc->brush = state.stock[WHITE_BRUSH];
  dc->pen = state.stock[BLACK_PEN];
  dc->font = state.stock[SYSTEM_FONT];
  return static_cast<HDC>(Insert(state, dc));
}

// Releases the DC's bitmap first, so the bitmap can then be deleted or selected into another DC.
void EraseDc(GdiState &state, HDC handle, Dc *dc) {
  if (Bitmap *bitmap = Find<Bitmap>(state, dc->bitmap))
    if (bitmap->selectedInto == handle) bitmap->selectedInto = nullptr;
  state.objects.erase(reinterpret_cast<uintptr_t>(handle));
}

// Only an 8-bit mode has a system palette.
bool PaletteDisplay(const GdiState &state) { return state.mode.bits == 8; }

// DIB rows pad to 4 bytes: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes.
LONG DibStride(LONG width, WORD bits) { return ((width * bits + 31) / 32) * 4; }

// Null, with ERROR_NOT_ENOUGH_MEMORY, above the DIB sections' limit.
std::shared_ptr<Bitmap> NewDdb(LONG width, LONG height, WORD bits) {
  // Device-dependent rows pad to 2 bytes: 3 pixels at 1 bit take (3 + 15) / 16 * 2 = 2 bytes, and
  // 10 pixels at 24 bits take 30. The product is checked in 64 bits before anything is allocated.
  const uint64_t stride = (uint64_t(width) * bits + 15) / 16 * 2;
  if (stride * uint64_t(height) > kMaxDibSectionBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPixel = bits;
  bitmap->widthBytes = LONG(stride);
  // New bitmaps start all zero, with no guard bytes.
  bitmap->pixels.assign(size_t(bitmap->widthBytes) * height, 0);
  return bitmap;
}

RGBQUAD Quad(const PALETTEENTRY &entry) {
  RGBQUAD quad;
  quad.rgbRed = entry.peRed;
  quad.rgbGreen = entry.peGreen;
  quad.rgbBlue = entry.peBlue;
  quad.rgbReserved = 0;
  return quad;
}

Palette *DcPalette(GdiState &state, Dc *dc) {
  Palette *palette = dc ? Find<Palette>(state, dc->palette) : nullptr;
  // With no DC, or a DC whose palette cannot be found, the stock default palette is used.
  return palette ? palette : Find<Palette>(state, state.stock[DEFAULT_PALETTE]);
}

// The memory DC's bitmap when it has pixel storage, a window DC's window surface; null otherwise.
Bitmap *SurfaceOf(GdiState &state, HDC handle) {
  Dc *dc = Find<Dc>(state, handle);
  // A window DC reads its window's surface once that has been sized. Whole-window, display,
  // information and metafile DCs have no pixels.
  if (dc && dc->kind == DcKind::Window && dc->window) {
    auto it = state.windowSurfaces.find(dc->window);
    return it == state.windowSurfaces.end() ? nullptr : it->second.get();
  }
  if (!dc || dc->kind != DcKind::Memory) return nullptr;
  Bitmap *bitmap = Find<Bitmap>(state, dc->bitmap);
  // A memory DC still holding the stock bitmap has no pixels either.
  return bitmap && !bitmap->stock ? bitmap : nullptr;
}

BYTE *Bits(Bitmap *bitmap) { return bitmap->pixels.data() + bitmap->guard; }
size_t BitsSize(const Bitmap *bitmap) { return bitmap->pixels.size() - 2 * bitmap->guard; }

// y counts from the top: in a bottom-up bitmap of height 4, y = 0 is stored row 3.
BYTE *Row(Bitmap *bitmap, LONG y) {
  LONG stored = bitmap->topDown ? y : bitmap->height - 1 - y;
  return Bits(bitmap) + size_t(stored) * bitmap->widthBytes;
}

BITMAPINFOHEADER HeaderOf(const Bitmap &bitmap) {
  // A DIB section gives its stored header. A device-dependent bitmap is described as top-down
  // (negative height) with its 2-byte-padded rows.
  if (bitmap.dib) return bitmap.header;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = bitmap.width;
  header.biHeight = -bitmap.height;
  header.biPlanes = 1;
  header.biBitCount = bitmap.bitsPixel;
  header.biSizeImage = DWORD(bitmap.widthBytes * bitmap.height);
  return header;
}

void Record(GdiState &state, StandinBlit blit, const void *pixels, size_t bytes) {
  // Pixels are copied only while the kept total stays within kMaxBlitPixelBytes: with 60 MiB kept,
  // an 8 MiB blit is recorded without pixels and with a cleared header.
  if (pixels && bytes && state.blitPixelBytes + bytes <= kMaxBlitPixelBytes) {
    state.blitPixelBytes += bytes;
    state.blitPixels.emplace_back(new std::vector<BYTE>(static_cast<const BYTE *>(pixels),
                                                        static_cast<const BYTE *>(pixels) + bytes));
    // The blit points at the copy, not at the caller's memory, so it stays readable after the
    // call.
    blit.pixels = state.blitPixels.back()->data();
    blit.pixelBytes = DWORD(bytes);
  } else {
    blit.pixelHeader = BITMAPINFOHEADER{};
  }
  state.blits.push_back(blit);
}

void RecordFromDc(GdiState &state, StandinBlit blit) {
  Bitmap *source = SurfaceOf(state, blit.source);
  // A source DC without pixels, or no source at all, records no header and no pixels.
  if (source) blit.pixelHeader = HeaderOf(*source);
  Record(state, blit, source ? Bits(source) : nullptr, source ? BitsSize(source) : 0);
}

bool ValidDc(GdiState &state, HDC handle) { return Find<Dc>(state, handle) != nullptr; }

LONG DibRows(const BITMAPINFOHEADER &header) {
  return header.biHeight < 0 ? -header.biHeight : header.biHeight;
}

// Bytes of DIB bits a call reads for `lines` scan lines: compressed bits are biSizeImage bytes.
size_t DibCallBytes(const BITMAPINFOHEADER &header, UINT lines) {
  // For compressed bits, biSizeImage covers the whole image however many lines are asked for.
  if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) return header.biSizeImage;
  if (header.biWidth <= 0) return 0;
  // For example, width 3 at 24 bits for 2 lines reads 12 * 2 = 24 bytes; a width that is not
  // positive reads nothing.
  return size_t(DibStride(header.biWidth, header.biBitCount)) * lines;
}

// The source rectangle of a DIB call limited to the bitmap's width and `rows`.
void ClipSource(const BITMAPINFOHEADER &header, UINT rows, int x, int y, int width, int height, StandinBlit *blit) {
  // Clamps the source rectangle to the image, in long long so x + width cannot overflow. With
  // biWidth 100 and 50 rows, x = -10 and width 30 give srcX 0 and srcWidth 20. y = 40 and height
  // 20 give srcY 40 and srcHeight 10.
  const long long right = std::min<long long>(std::max<long long>(0, (long long)x + width), std::max<LONG>(header.biWidth, 0));
  const long long bottom = std::min<long long>(std::max<long long>(0, (long long)y + height), rows);
  const long long left = std::min<long long>(std::max(0, x), right), top = std::min<long long>(std::max(0, y), bottom);
  blit->srcX = int(left), blit->srcY = int(top);
  blit->srcWidth = int(right - left), blit->srcHeight = int(bottom - top);
}

// The text and background colours and the background mode of a device context.
template <class T>
T SwapDcField(HDC hdc, T Dc::*field, T value, T failed, bool set) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failed;
  }
  // The previous value is returned whether or not it is replaced, so with set false the call only
  // reads.
  const T previous = dc->*field;
  if (set) dc->*field = value;
  return previous;
}

}  // namespace

bool SupportedDisplayMode(const DisplayMode &mode) {
  // A mode is supported only when its bits, width and height all match one entry of kDisplayModes.
  for (const DisplayMode &m : kDisplayModes)
    if (m.bits == mode.bits && m.width == mode.width && m.height == mode.height) return true;
  return false;
}

DisplayMode CurrentDisplayMode() {
  GdiState &state = Ready();
  Guard guard(state.lock);
  return state.mode;
}

HDC NewWindowDC(HWND window, bool whole) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  return NewDc(state, whole ? DcKind::WholeWindow : DcKind::Window, window);
}

bool DeleteWindowDC(HDC handle) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, handle);
  // Only window DCs can be freed here, and DeleteDC refuses exactly these kinds.
  if (!dc || (dc->kind != DcKind::Window && dc->kind != DcKind::WholeWindow)) return false;
  EraseDc(state, handle, dc);
  return true;
}

namespace {

void Describe(GdiState &state, Bitmap *bitmap, BitmapSurface *surface) {
  // The surface points into the bitmap's own storage, so writes through it change the bitmap.
  surface->bits = Bits(bitmap);
  surface->width = bitmap->width;
  surface->height = bitmap->height;
  surface->stride = bitmap->widthBytes;
  surface->topDown = bitmap->topDown;
  surface->bitsPixel = bitmap->bitsPixel;
  surface->dib = bitmap->dib;
  // A device-dependent bitmap holds the display's layouts: 5-6-5 and BGRX; monochrome ones black
  // and white, 8-bit ones the system palette.
  static const DWORD k565[3] = {0xF800, 0x07E0, 0x001F}, kRgb[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  // DIB sections report their stored masks; device-dependent bitmaps report the fixed 5-6-5 layout
  // at 16 bits and 8-8-8 otherwise.
  if (bitmap->dib)
    memcpy(surface->masks, bitmap->bitfields, sizeof surface->masks);
  else
    memcpy(surface->masks, bitmap->bitsPixel == 16 ? k565 : kRgb, sizeof surface->masks);
  surface->colours = bitmap->colours;
  // A monochrome device-dependent bitmap reads 0 as black and 1 as white.
  if (!bitmap->dib && bitmap->bitsPixel == 1) surface->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  // An 8-bit device-dependent bitmap uses all 256 system palette slots as its table, appended to
  // the bitmap's own colours, which only DIB sections fill.
  if (!bitmap->dib && bitmap->bitsPixel == 8)
    for (const PALETTEENTRY &entry : state.system) surface->colours.push_back(Quad(entry));
}

COLORREF LogColour(const Simple *object, COLORREF fallback, bool *none) {
  *none = !object || object->brush.lbStyle == BS_NULL;
  return object ? object->brush.lbColor : fallback;
}

}  // namespace

bool BitmapSurfaceOf(HBITMAP handle, BitmapSurface *surface) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Bitmap *bitmap = Find<Bitmap>(state, handle);
  // The stock bitmap has no surface to describe.
  if (!bitmap || bitmap->stock) return false;
  Describe(state, bitmap, surface);
  return true;
}

void SizeWindowSurface(HWND window, LONG width, LONG height, COLORREF background) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // Sizes below 1 become 1, so a window of zero width still gets a surface.
  width = std::max<LONG>(width, 1), height = std::max<LONG>(height, 1);
  std::shared_ptr<Bitmap> &surface = state.windowSurfaces[window];
  // The same size keeps the existing pixels and ignores the background.
  if (surface && surface->width == width && surface->height == height) return;
  auto made = NewDdb(width, height, 32);
  if (!made) {  // too large: the window has no surface (draws nothing, no picture) until it is resized
    state.windowSurfaces.erase(window);
    return;
  }
  BitmapSurface target;
  Describe(state, made.get(), &target);
  FillSurface(target, RECT{0, 0, width, height}, background);
  // What the window showed stays where it was.
  if (surface)
    for (LONG y = 0; y < std::min(height, surface->height); ++y)
      memcpy(Row(made.get(), y), Row(surface.get(), y), size_t(std::min(width, surface->width)) * 4);
  surface = made;
}

void DropWindowSurface(HWND window) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  state.windowSurfaces.erase(window);
}

bool WindowSurfaceOf(HWND window, BitmapSurface *surface) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  auto it = state.windowSurfaces.find(window);
  if (it == state.windowSurfaces.end()) return false;
  Describe(state, it->second.get(), surface);
  return true;
}

bool DcSurface(HDC dc, BitmapSurface *surface) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Bitmap *bitmap = SurfaceOf(state, dc);
  if (!bitmap) return false;
  Describe(state, bitmap, surface);
  return true;
}

bool DcPaintState(HDC handle, DcPaint *out) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, handle);
  if (!dc) return false;
  // A brush that cannot be found reads as white and a missing pen as black.
  out->brush = LogColour(Find<Simple>(state, dc->brush), RGB(255, 255, 255), &out->hollowBrush);
  out->pen = LogColour(Find<Simple>(state, dc->pen), RGB(0, 0, 0), &out->nullPen);
  out->text = dc->textColor;
  out->background = dc->bkColor;
  out->bkMode = dc->bkMode;
  return true;
}

COLORREF BrushColour(HBRUSH brush, COLORREF fallback) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // Values from 1 to COLOR_MENUBAR + 1 are read as a system colour index plus one. So
  // (HBRUSH)(COLOR_WINDOW + 1) gives GetSysColor(COLOR_WINDOW) without touching the handle table.
  if (value && value <= COLOR_MENUBAR + 1) return GetSysColor(int(value - 1));
  GdiState &state = Ready();
  Guard guard(state.lock);
  Simple *object = Find<Simple>(state, brush);
  // A pen, a hollow brush or an unknown handle gives fallback.
  return object && object->type == OBJ_BRUSH && object->brush.lbStyle != BS_NULL ? object->brush.lbColor : fallback;
}

HBRUSH NewStockBrush(COLORREF color) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  auto brush = std::make_shared<Simple>(OBJ_BRUSH);
  brush->brush.lbStyle = BS_SOLID;
  brush->brush.lbColor = color;
  // Marked stock, so DeleteObject leaves it in place and StandinGdiObjectCount skips it.
  brush->stock = true;
  return static_cast<HBRUSH>(Insert(state, brush));
}

HWND WindowOfDC(HDC handle) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, handle);
  return dc ? dc->window : nullptr;
}

}  // namespace standin

using namespace standin;

extern "C" {

int WINAPI GetObjectType(HGDIOBJ h) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  GdiObject *object = Find<GdiObject>(state, h);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->type;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // A null hdc is allowed. A non-null one must be a known DC, though the new DC takes nothing from
  // it.
  if (hdc && !ValidDc(state, hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewDc(state, DcKind::Memory, nullptr);
}

static HDC CreateDisplayDc(LPCSTR driver, LPCSTR device, DcKind kind) {
  // Only the display is accepted: a driver named DISPLAY in any case, or, with no driver, a device
  // name beginning \\.\DISPLAY.
  bool display = (driver && strcasecmp(driver, "DISPLAY") == 0) ||
                 (!driver && device && strncasecmp(device, "\\\\.\\DISPLAY", 11) == 0);
  if (!display) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiState &state = Ready();
  Guard guard(state.lock);
  return NewDc(state, kind, nullptr);
}

HDC WINAPI CreateDCA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR, const void *) {
  return CreateDisplayDc(pszDriver, pszDevice, DcKind::Display);
}

HDC WINAPI CreateICA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR, const void *) {
  return CreateDisplayDc(pszDriver, pszDevice, DcKind::Information);
}

// The arguments are ignored and nothing is recorded into the metafile; the DC only lasts until
// CloseEnhMetaFile.
HDC WINAPI CreateEnhMetaFileA(HDC, LPCSTR, const RECT *, LPCSTR) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  return NewDc(state, DcKind::EnhMetafile, nullptr);
}

HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  if (!dc || dc->kind != DcKind::EnhMetafile) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The DC is erased, and a fresh, empty metafile object is returned under a new handle.
  EraseDc(state, hdc, dc);
  return static_cast<HENHMETAFILE>(Insert(state, std::make_shared<Simple>(OBJ_ENHMETAFILE)));
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Simple *object = Find<Simple>(state, hmf);
  if (!object || object->type != OBJ_ENHMETAFILE) return FALSE;
  state.objects.erase(reinterpret_cast<uintptr_t>(hmf));
  return TRUE;
}

// Window device contexts go back through ReleaseDC, not DeleteDC.
BOOL WINAPI DeleteDC(HDC hdc) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  // Window and whole-window DCs fail here with ERROR_INVALID_HANDLE.
  if (!dc || dc->kind == DcKind::Window || dc->kind == DcKind::WholeWindow) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  EraseDc(state, hdc, dc);
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // An unknown DC gives 0 for every index.
  if (!ValidDc(state, hdc)) return 0;
  const DisplayMode &mode = state.mode;
  const bool palette = PaletteDisplay(state);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch: 1024 * 254 / 960 = 270.
    case HORZSIZE: return mode.width * 254 / 960;  // 96 pixels per inch
    case VERTSIZE: return mode.height * 254 / 960;
    case HORZRES: case DESKTOPHORZRES: return mode.width;
    case VERTRES: case DESKTOPVERTRES: return mode.height;
    case BITSPIXEL: return int(mode.bits);
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: return -1;
    // A palette display has 20 static colours, modes below 8 bits have 1 << bits colours, and
    // deeper modes report -1.
    case NUMCOLORS: return palette ? 20 : mode.bits < 8 ? 1 << mode.bits : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_FLOODFILL | RC_STRETCHDIB | RC_OP_DX_OUTPUT | (palette ? RC_PALETTE : 0);
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : int(mode.bits);
    case VREFRESH: return 60;
    default: return 0;
  }
}

HGDIOBJ WINAPI GetStockObject(int i) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // Index 9 and indices out of range give null.
  return i >= 0 && i <= STOCK_LAST ? state.stock[i] : nullptr;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  auto brush = std::make_shared<Simple>(OBJ_BRUSH);
  brush->brush.lbStyle = BS_SOLID;
  brush->brush.lbColor = color;
  return static_cast<HBRUSH>(Insert(state, brush));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiState &state = Ready();
  Guard guard(state.lock);
  auto font = std::make_shared<Simple>(OBJ_FONT);
  font->font = *lplf;
  // The copied face name is cut to LF_FACESIZE - 1 characters.
  font->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Insert(state, font));
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTA lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = BYTE(bItalic);
  lf.lfUnderline = BYTE(bUnderline);
  lf.lfStrikeOut = BYTE(bStrikeOut);
  lf.lfCharSet = BYTE(iCharSet);
  lf.lfOutPrecision = BYTE(iOutPrecision);
  lf.lfClipPrecision = BYTE(iClipPrecision);
  lf.lfQuality = BYTE(iQuality);
  lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
  if (pszFaceName) strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  // Built in a local LOGFONTA first; the lock is taken only inside CreateFontIndirectA.
  return CreateFontIndirectA(&lf);
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  GdiObject *object = Find<GdiObject>(state, h);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ *slot = nullptr;
  switch (object->type) {
    case OBJ_BITMAP: {
      // Only memory DCs hold bitmaps; a bitmap is in one DC at a time; a device-dependent
      // bitmap must be monochrome or of the display's depth.
      auto *bitmap = static_cast<Bitmap *>(object);
      if (dc->kind != DcKind::Memory) return nullptr;
      // Reselecting the DC's own bitmap succeeds before the one-DC check below could reject it.
      if (dc->bitmap == h) return h;
      // The stock bitmap never records a DC, so any number of DCs may hold it.
      if (!bitmap->stock && bitmap->selectedInto) return nullptr;
      // DIB sections of any depth are accepted, while a 16-bit device-dependent bitmap fails on a
      // 32-bit display.
      if (!bitmap->dib && bitmap->bitsPixel != 1 && bitmap->bitsPixel != state.mode.bits) return nullptr;
      // The old bitmap is released only if it recorded this DC.
      if (Bitmap *old = Find<Bitmap>(state, dc->bitmap))
        if (old->selectedInto == hdc) old->selectedInto = nullptr;
      if (!bitmap->stock) bitmap->selectedInto = hdc;
      HGDIOBJ previous = dc->bitmap;
      dc->bitmap = h;
      return previous;
    }
    case OBJ_BRUSH: slot = &dc->brush; break;
    case OBJ_PEN: slot = &dc->pen; break;
    case OBJ_FONT: slot = &dc->font; break;
    // The region is not kept; the call only reports SIMPLEREGION.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(SIMPLEREGION);
    default: return nullptr;  // palettes go through SelectPalette
  }
  HGDIOBJ previous = *slot;
  *slot = h;
  return previous;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return dc->bitmap;
    case OBJ_PAL: return dc->palette;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_PEN: return dc->pen;
    case OBJ_FONT: return dc->font;
    default: return nullptr;
  }
}

// Stock objects report success and stay; a bitmap or palette still selected into a DC stays.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  GdiObject *object = Find<GdiObject>(state, ho);
  if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC || object->type == OBJ_ENHMETADC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Checked before the selection checks, so a stock object reports success even while selected.
  if (object->stock) return TRUE;
  // A selected bitmap fails without setting an error.
  if (object->type == OBJ_BITMAP && static_cast<Bitmap *>(object)->selectedInto) return FALSE;
  // Every DC is scanned, and a palette selected in any of them is kept.
  if (object->type == OBJ_PAL)
    for (const auto &entry : state.objects)
      if (auto *dc = dynamic_cast<Dc *>(entry.second.get()))
        if (dc->palette == ho) return FALSE;
  state.objects.erase(reinterpret_cast<uintptr_t>(ho));
  return TRUE;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  GdiObject *object = Find<GdiObject>(state, h);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (auto *bitmap = dynamic_cast<Bitmap *>(object)) {
    // Asked for a size with no buffer, a bitmap answers sizeof(BITMAP), even a DIB section.
    if (!pv) return sizeof(BITMAP);  // a DIB section's size too, as the platform answers
    if (c < int(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = bitmap->width;
    bm.bmHeight = bitmap->height;
    bm.bmWidthBytes = bitmap->widthBytes;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = bitmap->bitsPixel;
    bm.bmBits = bitmap->dib ? Bits(bitmap) : nullptr;
    // A DIB section fills a DIBSECTION only when the buffer is large enough; a buffer between the
    // two sizes gets a BITMAP.
    if (bitmap->dib && c >= int(sizeof(DIBSECTION))) {
      DIBSECTION ds{};
      ds.dsBm = bm;
      // As the platform answers: the height without the orientation (GetObject does not tell
      // a top-down section), the whole colour table's size up to 8 bits, 16-bit sections as bit
      // fields with their masks, and masks of 32-bit sections only when made with bit fields.
      ds.dsBmih = bitmap->header;
      ds.dsBmih.biHeight = bitmap->height;
      const WORD bits = bitmap->bitsPixel;
      // For example, an 8-bit section reports 256 whatever biClrUsed it was made with.
      ds.dsBmih.biClrUsed = bits <= 8 ? 1u << bits : 0;
      if (bits == 16) ds.dsBmih.biCompression = BI_BITFIELDS;
      if (ds.dsBmih.biCompression == BI_BITFIELDS) memcpy(ds.dsBitfields, bitmap->bitfields, sizeof ds.dsBitfields);
      ds.dshSection = bitmap->section;
      ds.dsOffset = bitmap->offset;
      memcpy(pv, &ds, sizeof ds);
      return sizeof(DIBSECTION);
    }
    memcpy(pv, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  if (auto *palette = dynamic_cast<Palette *>(object)) {
    // A palette reports its entry count as one WORD.
    if (!pv) return sizeof(WORD);
    if (c < int(sizeof(WORD))) return 0;
    WORD count = WORD(palette->entries.size());
    memcpy(pv, &count, sizeof count);
    return sizeof(WORD);
  }
  if (object->type == OBJ_BRUSH) {
    if (!pv) return sizeof(LOGBRUSH);
    if (c < int(sizeof(LOGBRUSH))) return 0;
    memcpy(pv, &static_cast<Simple *>(object)->brush, sizeof(LOGBRUSH));
    return sizeof(LOGBRUSH);
  }
  if (object->type == OBJ_FONT) {
    if (!pv) return sizeof(LOGFONTA);
    if (c < int(sizeof(LOGFONTA))) return 0;
    memcpy(pv, &static_cast<Simple *>(object)->font, sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
  }
  // Pens, regions, metafiles and DCs give 0.
  return 0;
}

BOOL WINAPI GdiFlush(void) { return TRUE; }

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  // An unknown DC gives CLR_INVALID.
  return SwapDcField(hdc, &Dc::textColor, color, COLORREF(CLR_INVALID), true);
}
COLORREF WINAPI GetTextColor(HDC hdc) { return SwapDcField(hdc, &Dc::textColor, COLORREF(0), COLORREF(CLR_INVALID), false); }
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return SwapDcField(hdc, &Dc::bkColor, color, COLORREF(CLR_INVALID), true);
}
COLORREF WINAPI GetBkColor(HDC hdc) { return SwapDcField(hdc, &Dc::bkColor, COLORREF(0), COLORREF(CLR_INVALID), false); }
int WINAPI SetBkMode(HDC hdc, int mode) {
  // An invalid mode fails before the DC is looked up, leaving every DC unchanged.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return SwapDcField(hdc, &Dc::bkMode, mode, 0, true);
}
int WINAPI GetBkMode(HDC hdc) { return SwapDcField(hdc, &Dc::bkMode, 0, 0, false); }

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  if (!dc || cx < 0 || cy < 0) {
    SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A zero width or height gives the stock bitmap rather than a new object.
  if (cx == 0 || cy == 0) return state.stockBitmap;
  // A memory DC makes bitmaps like the one it holds (monochrome for its initial bitmap).
  WORD bits = WORD(state.mode.bits);
  // From a memory DC the depth follows its selected bitmap. A fresh memory DC holds the 1-bit
  // stock bitmap, so its compatible bitmaps are monochrome. Any other DC uses the display's bits.
  if (dc->kind == DcKind::Memory)
    if (Bitmap *selected = Find<Bitmap>(state, dc->bitmap)) bits = selected->bitsPixel;
  std::shared_ptr<Bitmap> bitmap = NewDdb(cx, cy, bits);
  return bitmap ? static_cast<HBITMAP>(Insert(state, bitmap)) : nullptr;
}

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void *lpBits) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // Planes times bit count: 1 plane of 8 bits and 8 planes of 1 bit both give 8.
  UINT bits = nPlanes * nBitCount;
  if (nWidth < 0 || nHeight < 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (nWidth == 0 || nHeight == 0) return state.stockBitmap;
  auto bitmap = NewDdb(nWidth, nHeight, WORD(bits));
  if (!bitmap) return nullptr;
  // lpBits must hold widthBytes * height bytes, with rows padded to 2 bytes as NewDdb lays them
  // out.
  if (lpBits) memcpy(bitmap->pixels.data(), lpBits, bitmap->pixels.size());
  return static_cast<HBITMAP>(Insert(state, bitmap));
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, void **ppvBits, HANDLE hSection,
                                DWORD offset) {
  // Cleared first, so every failure leaves *ppvBits null.
  if (ppvBits) *ppvBits = nullptr;
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = hdc ? Find<Dc>(state, hdc) : nullptr;
  if (hdc && !dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const BITMAPINFOHEADER *header = pbmi ? &pbmi->bmiHeader : nullptr;
  const WORD bits = header ? header->biBitCount : 0;
  const bool bitfields = header && header->biCompression == BI_BITFIELDS;
  // Only BI_RGB or BI_BITFIELDS is accepted, and bit fields only at 16 or 32 bits. A 12-byte core
  // header is too small and fails.
  if (!header || header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 || header->biHeight == 0 ||
      header->biPlanes != 1 || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      (header->biCompression != BI_RGB && !bitfields) || (bitfields && bits != 16 && bits != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Sections above kMaxDibSectionBytes fail as the platform's do when memory runs out.
  const uint64_t rows = header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight;
  // For example, width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes a row, and the total is
  // checked against the limit in 64 bits.
  const uint64_t stride = (uint64_t(header->biWidth) * bits + 31) / 32 * 4;
  if (stride * rows > kMaxDibSectionBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->dib = true;
  bitmap->width = header->biWidth;
  bitmap->height = LONG(rows);
  bitmap->topDown = header->biHeight < 0;
  bitmap->bitsPixel = bits;
  bitmap->widthBytes = LONG(stride);
  // Guard bytes on both sides let tests see writes outside the image.
  const size_t image = size_t(stride * rows);
  bitmap->guard = kDibGuardBytes;
  // The guards are filled with kDibGuardValue and the image with zeros; StandinDibGuardsIntact
  // later checks the guards.
  bitmap->pixels.assign(image + 2 * kDibGuardBytes, kDibGuardValue);
  memset(Bits(bitmap.get()), 0, image);
  bitmap->header = *header;
  // Stored as a 40-byte header, so GetObjectA reports a BITMAPINFOHEADER whatever size was passed.
  bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap->header.biSizeImage = DWORD(image);
  bitmap->section = hSection;
  bitmap->offset = offset;
  // The masks follow the 40-byte header (inside it for the larger header versions, at the same
  // offset). Without BI_BITFIELDS the fixed layouts' masks are reported.
  const BYTE *after = reinterpret_cast<const BYTE *>(header) + sizeof(BITMAPINFOHEADER);
  if (bitfields) {
    memcpy(bitmap->bitfields, after, sizeof bitmap->bitfields);
  } else if (bits == 16) {
    const DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    memcpy(bitmap->bitfields, masks, sizeof masks);
  } else if (bits > 16) {
    const DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    memcpy(bitmap->bitfields, masks, sizeof masks);
  }
  if (bits <= 8) {
    const UINT size = 1u << bits;
    // When biClrUsed is smaller than the full table, it says how many entries the call supplies;
    // the remaining entries stay zero.
    const UINT given = header->biClrUsed && header->biClrUsed < size ? header->biClrUsed : size;
    // The table starts biSize bytes after the start of the header.
    const BYTE *table = reinterpret_cast<const BYTE *>(header) + header->biSize;
    bitmap->colours.assign(size, RGBQUAD{0, 0, 0, 0});
    if (usage == DIB_PAL_COLORS) {
      Palette *palette = DcPalette(state, dc);
      for (UINT i = 0; i < given; ++i) {
        WORD index;
        memcpy(&index, table + 2 * i, sizeof index);
        // Each WORD indexes the DC's palette modulo its size: index 25 with the 20-entry default
        // palette takes entry 5.
        bitmap->colours[i] = Quad(palette->entries[index % palette->entries.size()]);
      }
    } else {
      memcpy(bitmap->colours.data(), table, given * sizeof(RGBQUAD));
    }
  }
  HBITMAP handle = static_cast<HBITMAP>(Insert(state, bitmap));
  // Set only once the handle exists.
  if (ppvBits) *ppvBits = Bits(bitmap.get());
  return handle;
}

UINT WINAPI SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD *prgbq) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Bitmap *bitmap = SurfaceOf(state, hdc);
  // Reaches a DIB section only through a memory DC holding it. Sections above 8 bits have no table
  // and give 0.
  if (!bitmap || !bitmap->dib || bitmap->colours.empty() || iStart >= bitmap->colours.size() || !prgbq) return 0;
  // Clipped to the table: start 250 with 10 entries on a 256-entry table copies 6.
  UINT count = std::min<UINT>(cEntries, UINT(bitmap->colours.size()) - iStart);
  memcpy(&bitmap->colours[iStart], prgbq, count * sizeof(RGBQUAD));
  return count;
}

UINT WINAPI GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD *prgbq) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Bitmap *bitmap = SurfaceOf(state, hdc);
  if (!bitmap || !bitmap->dib || bitmap->colours.empty() || iStart >= bitmap->colours.size() || !prgbq) return 0;
  UINT count = std::min<UINT>(cEntries, UINT(bitmap->colours.size()) - iStart);
  memcpy(prgbq, &bitmap->colours[iStart], count * sizeof(RGBQUAD));
  return count;
}

// Copies pixels between memory DCs holding bitmaps of one depth (8 bits or more), clipped to both.
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // These four operations read no source, so hdcSrc is not checked for them.
  const bool usesSource = rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT && rop != PATCOPY;
  if (!ValidDc(state, hdc) || (usesSource && !ValidDc(state, hdcSrc))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  StandinBlit blit{};
  blit.kind = STANDIN_BLIT_BITBLT;
  blit.dest = hdc;
  // Find cannot fail here, because hdc was just validated.
  blit.destWindow = Find<Dc>(state, hdc)->window;
  blit.x = x, blit.y = y, blit.width = cx, blit.height = cy;
  blit.source = usesSource ? hdcSrc : nullptr;
  blit.srcX = x1, blit.srcY = y1, blit.srcWidth = cx, blit.srcHeight = cy;
  blit.rop = rop;
  // Every call with valid DCs is recorded, including calls that change no pixels.
  RecordFromDc(state, blit);

  Bitmap *dst = SurfaceOf(state, hdc);
  // Only surfaces of 8 bits or more are drawn on; other surfaces keep their pixels.
  if (!dst || dst->bitsPixel < 8) return TRUE;
  const int bpp = dst->bitsPixel / 8;
  if (rop == BLACKNESS || rop == WHITENESS) {
    for (int row = std::max(y, 0); row < std::min<LONG>(y + cy, dst->height); ++row) {
      int left = std::max(x, 0), right = std::min<LONG>(x + cx, dst->width);
      // Whole bytes are filled, so at 8 bits BLACKNESS and WHITENESS write indices 0 and 255.
      if (left < right) memset(Row(dst, row) + left * bpp, rop == BLACKNESS ? 0 : 0xFF, size_t(right - left) * bpp);
    }
    return TRUE;
  }
  Bitmap *src = SurfaceOf(state, hdcSrc);
  // Other operations, missing sources and mismatched depths are recorded only.
  if (rop != SRCCOPY || !src || src->bitsPixel != dst->bitsPixel) return TRUE;
  // Clip the rectangle against both bitmaps.
  int left = std::max({0, x, x - x1}), top = std::max({0, y, y - y1});
  int right = std::min<LONG>({x + cx, dst->width, x + src->width - x1});
  int bottom = std::min<LONG>({y + cy, dst->height, y + src->height - y1});
  for (int row = top; row < bottom && left < right; ++row)
    memmove(Row(dst, row) + left * bpp, Row(src, row - y + y1) + (left - x + x1) * bpp, size_t(right - left) * bpp);
  return TRUE;
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  if (!ValidDc(state, hdcDest) || !ValidDc(state, hdcSrc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  StandinBlit blit{};
  blit.kind = STANDIN_BLIT_STRETCHBLT;
  blit.dest = hdcDest;
  blit.destWindow = Find<Dc>(state, hdcDest)->window;
  blit.x = xDest, blit.y = yDest, blit.width = wDest, blit.height = hDest;
  blit.source = hdcSrc;
  blit.srcX = xSrc, blit.srcY = ySrc, blit.srcWidth = wSrc, blit.srcHeight = hSrc;
  blit.rop = rop;
  // StretchBlt only records; no pixels change.
  RecordFromDc(state, blit);
  return TRUE;
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const void *lpBits, const BITMAPINFO *lpbmi, UINT iUsage,
                         DWORD rop) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  BITMAPINFOHEADER header;
  if (!ValidDc(state, hdc) || !lpbmi || !DibCallHeader(lpbmi, &header)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  StandinBlit blit{};
  blit.kind = STANDIN_BLIT_STRETCHDIBITS;
  blit.dest = hdc;
  blit.destWindow = Find<Dc>(state, hdc)->window;
  blit.x = xDest, blit.y = yDest, blit.width = DestWidth, blit.height = DestHeight;
  // Clipped to the image's width and rows for the record.
  ClipSource(header, UINT(DibRows(header)), xSrc, ySrc, SrcWidth, SrcHeight, &blit);
  blit.usage = iUsage;
  blit.rop = rop;
  blit.pixelHeader = header;
  // The whole image's bytes are kept, not only the clipped rows.
  Record(state, blit, lpBits, DibCallBytes(header, UINT(DibRows(header))));
  // Scan lines count from the bottom, also for top-down bits; but an unstretched blit from the
  // corner of top-down bits counts rows from their top (as the platform does).
  const UINT rows = UINT(DibRows(header));
  const bool topDown = header.biHeight < 0;
  const bool fromTop = topDown && xSrc == 0 && ySrc == 0 && DestWidth == SrcWidth && DestHeight == SrcHeight;
  // Pixels change only for SRCCOPY with RGB colours; every other call is recorded only.
  if (rop == SRCCOPY && iUsage == DIB_RGB_COLORS)
    PaintDibBlit(hdc, xDest, yDest, DestWidth, DestHeight, header, lpbmi, lpBits, xSrc, ySrc, SrcWidth, SrcHeight,
                 SetScanRange(LONG(rows), topDown, 0, rows), fromTop);
  // The image's height, or 0 when the source rectangle misses the image.
  return blit.srcWidth > 0 && blit.srcHeight > 0 ? int(rows) : 0;
}

// Scan lines count from the bottom whichever way up the bits are (see SetDIBits for the rows the
// bits hold).
int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const void *lpvBits, const BITMAPINFO *lpbmi, UINT ColorUse) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  BITMAPINFOHEADER header;
  if (!ValidDc(state, hdc) || !lpbmi || !DibCallHeader(lpbmi, &header)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Only the lines the bits hold are read.
  const UINT rows = UINT(DibRows(header));
  const bool topDown = header.biHeight < 0;
  const ScanRange range = SetScanRange(LONG(rows), topDown, StartScan, cLines);
  StandinBlit blit{};
  blit.kind = STANDIN_BLIT_SETDIBITSTODEVICE;
  blit.dest = hdc;
  blit.destWindow = Find<Dc>(state, hdc)->window;
  blit.x = xDest, blit.y = yDest, blit.width = int(w), blit.height = int(h);
  ClipSource(header, rows, xSrc, ySrc, int(w), int(h), &blit);
  blit.startScan = StartScan;
  blit.lines = range.rows;
  blit.usage = ColorUse;
  blit.rop = SRCCOPY;
  blit.pixelHeader = header;
  // Only the bytes of the lines passed are kept.
  Record(state, blit, lpvBits, DibCallBytes(header, range.rows));
  if (ColorUse == DIB_RGB_COLORS)
    PaintDibBlit(hdc, xDest, yDest, int(w), int(h), header, lpbmi, lpvBits, xSrc, ySrc, int(w), int(h), range, false);
  // The count of lines as the platform gives it: none when the source misses the image's columns
  // or the lines passed; else for bottom-up bits the lines passed up to the source's top, for
  // top-down bits the lines given.
  const long long start = StartScan, top = static_cast<long long>(ySrc) + h;
  if (blit.srcWidth <= 0 || !range.rows) return 0;
  if (topDown) {
    // The lines given when the source meets the scan lines that the rows read hold.
    // Bits of more lines than the image: only when the source meets the scan lines the rows
    // read hold.
    const long long lowest = start + cLines - rows;
    // For example, with 10 rows, StartScan 0 and cLines 15, lowest is 5, so the source's top ySrc
    // + h must pass 5 for any lines to count.
    if (start >= rows || ySrc >= start + cLines || (cLines > rows && top <= lowest)) return 0;
    return int(cLines);
  }
  const long long end = start + range.rows;
  if (ySrc >= end || top <= start) return 0;
  // For example, bottom-up with 100 rows, StartScan 0 and cLines 50, range.rows is 50. ySrc 0 with
  // h 100 returns min(100, 50) - 0 = 50, and ySrc 60 returns 0.
  return int(std::min(top, end) - start);
}

// Reads a pixel of a memory DC's bitmap as a COLORREF (8 bits and more; CLR_INVALID elsewhere).
COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Bitmap *bitmap = SurfaceOf(state, hdc);
  // 1-bit and 4-bit surfaces, points off the bitmap and DCs without pixels give CLR_INVALID.
  if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height || bitmap->bitsPixel < 8)
    return CLR_INVALID;
  const BYTE *p = Row(bitmap, y) + x * (bitmap->bitsPixel / 8);
  switch (bitmap->bitsPixel) {
    case 8: {
      // An 8-bit surface without a colour table reads its index as a grey.
      RGBQUAD q = bitmap->colours.empty() ? RGBQUAD{p[0], p[0], p[0], 0} : bitmap->colours[p[0]];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case 16: {
      WORD v = WORD(p[0] | (p[1] << 8));
      // Zero masks, which device-dependent bitmaps have, fall back to 5-6-5.
      DWORD r = bitmap->bitfields[0] ? bitmap->bitfields[0] : 0xF800, g = bitmap->bitfields[1] ? bitmap->bitfields[1] : 0x07E0,
            b = bitmap->bitfields[2] ? bitmap->bitfields[2] : 0x001F;
      auto scale = [v](DWORD mask) {
        int shift = __builtin_ctz(mask), width = __builtin_popcount(mask);
        DWORD c = (v & mask) >> shift;
        // Each field is scaled to 0..255: a 5-bit field of 31 gives 255, and a 6-bit field of 32
        // gives 32 * 255 / 63 = 129.
        return BYTE(c * 255 / ((1u << width) - 1));
      };
      return RGB(scale(r), scale(g), scale(b));
    }
    // 24-bit and 32-bit pixels store blue, green and red in that order.
    default: return RGB(p[2], p[1], p[0]);
  }
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal) {
  // palVersion must be 0x300, and at least one entry must be given.
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiState &state = Ready();
  Guard guard(state.lock);
  auto palette = std::make_shared<Palette>();
  palette->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return static_cast<HPALETTE>(Insert(state, palette));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Dc *dc = Find<Dc>(state, hdc);
  if (!dc || !Find<Palette>(state, hPal)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The third argument is ignored.
  HPALETTE previous = static_cast<HPALETTE>(dc->palette);
  dc->palette = hPal;
  return previous;
}

// On a palette display, realizing a logical palette in a window or display DC loads its entries
// into the system palette's free slots; when that changes the system palette every window is sent
// WM_PALETTECHANGED (wParam: the DC's window). Returns the number of entries loaded.
UINT WINAPI RealizePalette(HDC hdc) {
  HWND notify = nullptr;
  UINT mapped = 0;
  {
    GdiState &state = Ready();
    Guard guard(state.lock);
    Dc *dc = Find<Dc>(state, hdc);
    if (!dc) {
      SetLastError(ERROR_INVALID_HANDLE);
      return GDI_ERROR;
    }
    // Nothing is loaded off a palette display, for the default palette or from a memory DC; these
    // cases return 0.
    if (!PaletteDisplay(state) || dc->palette == state.stock[DEFAULT_PALETTE] || dc->kind == DcKind::Memory)
      return 0;
    Palette *palette = Find<Palette>(state, dc->palette);
    // With static colours reserved, slots 10 to 245 are free. SYSPAL_NOSTATIC frees slots 1 to 254
    // and SYSPAL_NOSTATIC256 all 256.
    const int first = state.systemUse == SYSPAL_NOSTATIC256 ? 0 : state.systemUse == SYSPAL_NOSTATIC ? 1 : 10;
    const int last = 255 - first;
    bool changed = false;
    // Entries beyond the free slots are dropped: a 300-entry palette with static colours loads
    // 236.
    for (size_t i = 0; i < palette->entries.size() && first + int(i) <= last; ++i, ++mapped) {
      PALETTEENTRY entry = palette->entries[i];
      // peFlags is cleared before the comparison, so flags alone never count as a change.
      entry.peFlags = 0;
      PALETTEENTRY &slot = state.system[first + i];
      if (memcmp(&slot, &entry, sizeof entry) != 0) changed = true;
      slot = entry;
    }
    if (changed) notify = dc->window;  // a display DC has no window to name: no message
  }
  // Sent after the lock is released, so window procedures that call GDI do not run under it.
  if (notify) BroadcastToWindows(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(notify), 0);
  return mapped;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Palette *palette = Find<Palette>(state, hpal);
  if (!palette) return 0;
  // A null buffer asks for the entry count.
  if (!pPalEntries) return UINT(palette->entries.size());
  if (iStart >= palette->entries.size()) return 0;
  UINT count = std::min<UINT>(cEntries, UINT(palette->entries.size()) - iStart);
  memcpy(pPalEntries, &palette->entries[iStart], count * sizeof(PALETTEENTRY));
  return count;
}

UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY *pPalEntries) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Palette *palette = Find<Palette>(state, hpal);
  // Stock palettes cannot be changed.
  if (!palette || palette->stock || !pPalEntries || iStart >= palette->entries.size()) return 0;
  UINT count = std::min<UINT>(cEntries, UINT(palette->entries.size()) - iStart);
  memcpy(&palette->entries[iStart], pPalEntries, count * sizeof(PALETTEENTRY));
  return count;
}

// Only palette displays have a system palette.
UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  if (!ValidDc(state, hdc) || !PaletteDisplay(state)) return 0;
  // With no buffer the call returns the size, 256.
  if (!pPalEntries) return 256;
  if (iStart >= 256) return 0;
  UINT count = std::min<UINT>(cEntries, 256 - iStart);
  memcpy(pPalEntries, &state.system[iStart], count * sizeof(PALETTEENTRY));
  return count;
}

BOOL WINAPI ResizePalette(HPALETTE hpal, UINT n) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Palette *palette = Find<Palette>(state, hpal);
  // Sizes run from 1 to 1024, and growing adds zeroed entries.
  if (!palette || palette->stock || n == 0 || n > 1024) return FALSE;
  palette->entries.resize(n, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}

BOOL WINAPI UnrealizeObject(HGDIOBJ h) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // Only checks that the handle exists.
  return Find<GdiObject>(state, h) ? TRUE : FALSE;
}

UINT WINAPI GetSystemPaletteUse(HDC hdc) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  return ValidDc(state, hdc) ? state.systemUse : SYSPAL_ERROR;
}

UINT WINAPI SetSystemPaletteUse(HDC hdc, UINT use) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // Only palette displays accept a new use, and only values from SYSPAL_STATIC to
  // SYSPAL_NOSTATIC256.
  if (!ValidDc(state, hdc) || !PaletteDisplay(state) || use < SYSPAL_STATIC || use > SYSPAL_NOSTATIC256)
    return SYSPAL_ERROR;
  UINT previous = state.systemUse;
  state.systemUse = use;
  return previous;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Palette *palette = Find<Palette>(state, h);
  // An unknown palette gives CLR_INVALID.
  if (!palette) return CLR_INVALID;
  UINT best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette->entries.size(); ++i) {
    const PALETTEENTRY &e = palette->entries[i];
    long dr = long(e.peRed) - GetRValue(color), dg = long(e.peGreen) - GetGValue(color),
         db = long(e.peBlue) - GetBValue(color);
    long distance = dr * dr + dg * dg + db * db;
    // Uses squared RGB distance; on a tie the lower index wins.
    if (bestDistance < 0 || distance < bestDistance) best = UINT(i), bestDistance = distance;
  }
  return best;
}

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  auto region = std::make_shared<Region>();
  // Corners are put in order first, so (10, 10, 0, 0) makes the same region as (0, 0, 10, 10).
  region->rect = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // A zero width or height collapses to all zeros, which is what the empty tests of GetRgnBox and
  // GetRegionData rely on.
  if (region->rect.left == region->rect.right || region->rect.top == region->rect.bottom) region->rect = RECT{0, 0, 0, 0};
  return static_cast<HRGN>(Insert(state, region));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT *lprect) {
  return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

// A rectangle region is one rectangle (none when empty).
DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Region *region = Find<Region>(state, hrgn);
  if (!region) return 0;
  const bool empty = region->rect.right == region->rect.left;
  // An empty region needs only the header; any other region needs the header plus one RECT.
  const DWORD size = sizeof(RGNDATAHEADER) + (empty ? 0 : sizeof(RECT));
  if (!lpRgnData) return size;
  // A buffer that is too small gives 0 and is left untouched.
  if (nCount < size) return 0;
  lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
  lpRgnData->rdh.iType = RDH_RECTANGLES;
  lpRgnData->rdh.nCount = empty ? 0 : 1;
  lpRgnData->rdh.nRgnSize = empty ? 0 : sizeof(RECT);
  lpRgnData->rdh.rcBound = region->rect;
  if (!empty) memcpy(lpRgnData->Buffer, &region->rect, sizeof(RECT));
  return size;
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Region *region = Find<Region>(state, hrgn);
  if (!region || !lprc) return ERROR;
  *lprc = region->rect;
  return region->rect.right == region->rect.left ? NULLREGION : SIMPLEREGION;
}

void StandinSetDisplayMode(DWORD bits, int width, int height, BOOL notify) {
  {
    GdiState &state = Ready();
    Guard guard(state.lock);
    // Not checked against the supported modes; a later reset restores DesktopMode.
    state.mode = DisplayMode{bits, width, height};
  }
  // Broadcast after the lock is released.
  if (notify) BroadcastToWindows(WM_DISPLAYCHANGE, WPARAM(bits), MAKELPARAM(width, height));
}

BOOL StandinDibGuardsIntact(HBITMAP handle) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  Bitmap *bitmap = Find<Bitmap>(state, handle);
  // Device-dependent bitmaps have no guards and give FALSE.
  if (!bitmap || !bitmap->dib) return FALSE;
  const BYTE *front = bitmap->pixels.data(), *back = Bits(bitmap) + BitsSize(bitmap);
  for (size_t i = 0; i < bitmap->guard; ++i)
    if (front[i] != kDibGuardValue || back[i] != kDibGuardValue) return FALSE;
  return TRUE;
}

int StandinGdiObjectCount(void) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  int count = 0;
  for (const auto &entry : state.objects) {
    const GdiObject &object = *entry.second;
    // Stock objects and DCs are left out, so the count covers created brushes, pens, fonts,
    // bitmaps, palettes, regions and metafiles.
    if (!object.stock && object.type != OBJ_DC && object.type != OBJ_MEMDC && object.type != OBJ_ENHMETADC) ++count;
  }
  return count;
}

int StandinDcCount(void) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  int count = 0;
  for (const auto &entry : state.objects)
    if (dynamic_cast<Dc *>(entry.second.get())) ++count;
  return count;
}

int StandinBlitCount(void) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  return int(state.blits.size());
}

BOOL StandinGetBlit(int i, StandinBlit *out) {
  GdiState &state = Ready();
  Guard guard(state.lock);
  // An index out of range or a null out gives FALSE.
  if (i < 0 || size_t(i) >= state.blits.size() || !out) return FALSE;
  *out = state.blits[i];
  return TRUE;
}

}  // extern "C"
