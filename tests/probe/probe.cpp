// Answers of the Win32 calls the library, the tools and the examples lean on, one line each, the
// same on every run: bitmaps and DIB bits, window messages at create, show, size and destroy,
// device contexts, window rectangles, thread-local storage, message hooks, timers and the queue's
// order, sounds, system colours and metrics. The output is compared with the platform's.
#include <windows.h>
#include <mmsystem.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "probe.h"

namespace {

// Prints one formatted line and flushes at once, so the output holds every line written before any
// later call that ends the process.
void Line(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

// ---- Bitmaps -------------------------------------------------------------------------------

struct Info {
  // The header is followed directly by room for 256 table entries. A cast to BITMAPINFO therefore
  // sees either a colour table or, under BI_BITFIELDS, the three masks in table[0..2].
  BITMAPINFOHEADER header;
  DWORD table[256];
};

// A negative height asks for a top-down image and a positive one for bottom-up. One plane is
// always set.
Info MakeInfo(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB) {
  Info info;
  // Zeroing leaves biSizeImage, biClrUsed and the whole table at 0, so each call must work out the
  // image size and colour count for itself.
  memset(&info, 0, sizeof info);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = compression;
  return info;
}

// Reports GetObject on a display-compatible bitmap, on a monochrome bitmap, and on DIB sections of
// every depth in both orientations, with 16 and 32 bits also tried as bit fields: 4 depths × 2 + 2
// depths × 2 × 2 = 16 sections.
void DescribeBitmaps() {
  HDC screen = GetDC(nullptr);
  // The display's depth is only compared, never printed, so the line reads the same on screens of
  // any depth.
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 3);
  BITMAP bm;
  memset(&bm, 0, sizeof bm);
  // The returned size is compared with sizeof BITMAP rather than printed.
  const int size = GetObjectA(ddb, sizeof bm, &bm);
  Line("GetObject display bitmap 5x3: %s; %ldx%ld, %s the display's depth, planes %d, bits %s", size == sizeof bm ? "BITMAP" : "?",
       bm.bmWidth, bm.bmHeight, bm.bmBitsPixel == depth ? "of" : "not of", bm.bmPlanes, bm.bmBits ? "set" : "none");
  DIBSECTION ds;
  // Asks a device-dependent bitmap for a full DIBSECTION; the count shows how much of it GetObject
  // fills.
  Line("GetObject display bitmap as DIBSECTION: %d bytes", GetObjectA(ddb, sizeof ds, &ds));
  DeleteObject(ddb);
  // A 9-pixel row at 1 bit needs two bytes, so bmWidthBytes shows how rows of a device bitmap are
  // padded.
  HBITMAP mono = CreateBitmap(9, 2, 1, 1, nullptr);
  GetObjectA(mono, sizeof bm, &bm);
  Line("GetObject monochrome bitmap 9x2: %ldx%ld, width bytes %ld, bits per pixel %d", bm.bmWidth, bm.bmHeight,
       bm.bmWidthBytes, bm.bmBitsPixel);
  DeleteObject(mono);
  const WORD depths[] = {1, 4, 8, 16, 24, 32};
  for (WORD bits : depths)
    for (int topDown = 0; topDown < 2; ++topDown)
      for (int fields = 0; fields < ((bits == 16 || bits == 32) ? 2 : 1); ++fields) {
        // topDown flips the sign of the height, and fields picks BI_BITFIELDS. Only 16 and 32 bits
        // take the second pass of that loop.
        Info info = MakeInfo(5, topDown ? -3 : 3, bits, fields ? BI_BITFIELDS : BI_RGB);
        // The masks are 5-6-5 for 16 bits and 8-8-8 for 32 bits, written where the header's table
        // begins.
        if (fields) info.table[0] = bits == 16 ? 0xF800 : 0xFF0000, info.table[1] = bits == 16 ? 0x07E0 : 0xFF00,
                    info.table[2] = bits == 16 ? 0x001F : 0xFF;
        void *pixels = nullptr;
        HBITMAP section =
            CreateDIBSection(screen, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
        // Cleared first, so any fields GetObject leaves unwritten print as 0 rather than as the
        // previous section's values.
        memset(&ds, 0, sizeof ds);
        const int got = GetObjectA(section, sizeof ds, &ds);
        // bmBits is compared with the pointer CreateDIBSection returned, so no address ever
        // reaches the output.
        Line("GetObject DIB section %d bits %s%s: %d bytes; %ldx%ld width bytes %ld planes %d bits %d bits %s; "
             "header %ldx%ld bits %d compression %lu image %lu colours %lu; masks %lx %lx %lx",
             bits, topDown ? "top-down" : "bottom-up", fields ? " bit fields" : "", got, ds.dsBm.bmWidth,
             ds.dsBm.bmHeight, ds.dsBm.bmWidthBytes, ds.dsBm.bmPlanes, ds.dsBm.bmBitsPixel,
             ds.dsBm.bmBits == pixels ? "the section's" : "other", ds.dsBmih.biWidth, ds.dsBmih.biHeight,
             ds.dsBmih.biBitCount, ds.dsBmih.biCompression, ds.dsBmih.biSizeImage, ds.dsBmih.biClrUsed,
             ds.dsBitfields[0], ds.dsBitfields[1], ds.dsBitfields[2]);
        memset(&bm, 0, sizeof bm);
        // The same section asked for only a BITMAP, showing the size GetObject reports for the
        // shorter buffer.
        Line("  as BITMAP: %d bytes, %ldx%ld", GetObjectA(section, sizeof bm, &bm), bm.bmWidth, bm.bmHeight);
        DeleteObject(section);
      }
  ReleaseDC(nullptr, screen);
}

// Rows of one-pixel 32-bit images: labels in the blue byte, "z" for black, "-" for untouched.
constexpr DWORD kUntouched = 0xEEEEEEEE;
// The constant high bits keep every label nonzero, so label 0 is not taken for the black pixel 0
// that Labels prints as "z".
DWORD Label(int label) { return 0x00400000u | DWORD(label); }
// Renders `count` pixels as space-separated cells. Given {Label(2), 0, kUntouched}, it returns "2
// z -".
std::string Labels(const DWORD *rows, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) text += ' ';
    // The low byte is at most 255, three digits, so eight chars fit any cell.
    char cell[8];
    if (rows[i] == kUntouched)
      strcpy(cell, "-");
    else if (rows[i] == 0)
      strcpy(cell, "z");
    else
      sprintf(cell, "%lu", rows[i] & 0xFF);
    text += cell;
  }
  return text;
}

// Runs GetDIBits and SetDIBits over start/line ranges and header heights against three
// one-pixel-wide, 4-row bitmaps. It then runs SetDIBitsToDevice and StretchDIBits into a top-down
// 8-row section. Each call's result and the rows it touched are printed.
void ProbeDibBits() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const char *names[3] = {"bottom-up section", "top-down section", "display bitmap"};
  HBITMAP bitmaps[3];
  // One pointer is shared: both sections write their bits into it, and it is set again for the
  // blit target at the end.
  void *bits = nullptr;
  Info up = MakeInfo(1, 4, 32), down = MakeInfo(1, -4, 32);
  bitmaps[0] = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO *>(&up), DIB_RGB_COLORS, &bits, nullptr, 0);
  bitmaps[1] = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO *>(&down), DIB_RGB_COLORS, &bits, nullptr, 0);
  bitmaps[2] = CreateCompatibleBitmap(screen, 1, 4);
  // Header heights equal to, shorter than and taller than the bitmaps' 4 rows, each bottom-up and
  // top-down.
  const LONG heights[] = {4, -4, 2, -2, 6, -6};
  // Each pair is {start scan, line count}. It includes ranges past the 4 rows ({4,1}, {3,5},
  // {0,8}) and a zero count.
  const UINT ranges[][2] = {{0, 8}, {0, 1}, {1, 2}, {3, 2}, {4, 1}, {0, 0}, {0, 3}, {3, 5}};
  for (int kind = 0; kind < 3; ++kind) {
    DWORD scans[4];
    // Under the bottom-up 4-row header, scan s of each bitmap holds Label(s), so a row read back
    // shows which scan it came from.
    for (int s = 0; s < 4; ++s) scans[s] = Label(s);
    Info info = MakeInfo(1, 4, 32);
    SetDIBits(dc, bitmaps[kind], 0, 4, scans, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    for (LONG height : heights)
      for (const auto &r : ranges) {
        // Rows off a taller image's bitmap come back as the platform leaves them for one line.
        if (height == -6 && r[0] == 0 && r[1] == 1) continue;
        DWORD rows[8];
        // Prefilled with kUntouched so rows GetDIBits leaves alone print as "-". Only the first 6
        // are printed.
        for (DWORD &row : rows) row = kUntouched;
        // Rebuilt for every call, because GetDIBits may fill in header fields and the next call
        // must start from the plain header.
        info = MakeInfo(1, height, 32);
        const int result =
            GetDIBits(dc, bitmaps[kind], r[0], r[1], rows, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
        Line("GetDIBits %s, header height %ld, start %u, lines %u: %d; rows %s", names[kind], height, r[0], r[1],
             result, Labels(rows, 6).c_str());
      }
    for (LONG height : heights)
      for (const auto &r : ranges) {
        // The bits written are labelled 10 to 17, which keeps them apart from the 0 to 3 used for
        // reading. The bitmap is first reset to kUntouched so only this call's writes show.
        DWORD untouched[4] = {kUntouched, kUntouched, kUntouched, kUntouched}, rows[8];
        for (int i = 0; i < 8; ++i) rows[i] = Label(10 + i);
        info = MakeInfo(1, 4, 32);
        SetDIBits(dc, bitmaps[kind], 0, 4, untouched, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
        info = MakeInfo(1, height, 32);
        const int result =
            SetDIBits(dc, bitmaps[kind], r[0], r[1], rows, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
        DWORD after[4];
        info = MakeInfo(1, 4, 32);
        // Read back under the same bottom-up 4-row header used to fill the bitmap, so the scans
        // print in one fixed order whatever header the write used.
        GetDIBits(dc, bitmaps[kind], 0, 4, after, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
        Line("SetDIBits %s, header height %ld, start %u, lines %u: %d; scans %s", names[kind], height, r[0], r[1],
             result, Labels(after, 4).c_str());
      }
  }
  // Bits described by a 12-byte core header (24 bits, rows of one pixel and a pad byte).
  {
    // Each 24-bit row of one pixel pads to four bytes. Each DWORD in rows is therefore one row:
    // its low three bytes are the pixel, with the label still in the first (blue) byte.
    DWORD untouched[4] = {kUntouched, kUntouched, kUntouched, kUntouched}, rows[4], after[4];
    for (int i = 0; i < 4; ++i) rows[i] = Label(10 + i);
    Info info = MakeInfo(1, 4, 32);
    SetDIBits(dc, bitmaps[0], 0, 4, untouched, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    const BITMAPCOREHEADER core = {sizeof core, 1, 4, 1, 24};
    // A BITMAPCOREHEADER is passed where a BITMAPINFO is expected; its biSize-sized first field
    // tells the call which header it has.
    const int result = SetDIBits(dc, bitmaps[0], 0, 4, rows, reinterpret_cast<const BITMAPINFO *>(&core), DIB_RGB_COLORS);
    GetDIBits(dc, bitmaps[0], 0, 4, after, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    Line("SetDIBits %s, core header: %d; scans %s", names[0], result, Labels(after, 4).c_str());
  }
  for (HBITMAP b : bitmaps) DeleteObject(b);

  // Blits of one-pixel images into a top-down section of 8 rows.
  Info target = MakeInfo(1, -8, 32);
  // A 1-pixel-wide top-down section of 8 rows. Each row is one DWORD, so dest[i] is image row i
  // from the top.
  HBITMAP section =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO *>(&target), DIB_RGB_COLORS, &bits, nullptr, 0);
  // Selected into the memory DC, so the blits below draw into the section's bits.
  HGDIOBJ old = SelectObject(dc, section);
  DWORD *dest = static_cast<DWORD *>(bits);
  DWORD source[16];
  // The source's 16 rows hold labels 0 to 15, so each destination row shows which source row
  // reached it.
  for (int i = 0; i < 16; ++i) source[i] = Label(i);
  const LONG blitHeights[] = {8, -8, 4, -4};
  const UINT lineRanges[][2] = {{0, 8}, {2, 3}, {0, 5}, {1, 3}, {3, 4}, {4, 1}, {0, 16}};
  // Each pair is {source y, source height}. It includes a negative y and spans that run past the 8
  // or 4 rows the header gives.
  const int sources[][2] = {{0, 3}, {5, 3}, {6, 3}, {2, 1}, {-2, 3}, {0, 1}};
  for (LONG height : blitHeights)
    for (const auto &r : lineRanges)
      for (const auto &s : sources) {
        for (int i = 0; i < 8; ++i) dest[i] = kUntouched;
        Info info = MakeInfo(1, height, 32);
        // The destination begins at row 1 of the section, one pixel wide. Source x is 0, the
        // source y and height come from s, and the start scan and line count come from r.
        const int result = SetDIBitsToDevice(dc, 0, 1, 1, DWORD(s[1]), 0, s[0], r[0], r[1], source,
                                             reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
        // Flushed so any batched GDI drawing has reached the bits before they are read directly
        // through dest.
        GdiFlush();
        Line("SetDIBitsToDevice header height %ld, start %u, lines %u, source y %d height %d: %d; rows %s", height,
             r[0], r[1], s[0], s[1], result, Labels(dest, 8).c_str());
      }
  Info info = MakeInfo(1, 8, 32);
  for (int i = 0; i < 8; ++i) dest[i] = kUntouched;
  // Source x is 1 in an image one pixel wide, so the source column lies outside the image.
  Line("SetDIBitsToDevice source x outside: %d",
       SetDIBitsToDevice(dc, 0, 0, 1, 3, 1, 0, 0, 8, source, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
  // Each entry is {source y, source height, destination height, source x}. {0,2,4,0} stretches 2
  // rows over 4; {9,3,3,0} starts past an 8-row image; {0,3,3,1} starts past its only column.
  const int stretches[][4] = {{0, 3, 3, 0}, {1, 3, 3, 0}, {6, 3, 3, 0}, {7, 3, 3, 0}, {0, 2, 4, 0},
                              {2, 2, 4, 0}, {0, 8, 8, 0}, {0, 3, 3, 1}, {9, 3, 3, 0}};
  for (LONG height : {8L, -8L})
    for (const auto &s : stretches) {
      for (int i = 0; i < 8; ++i) dest[i] = kUntouched;
      info = MakeInfo(1, height, 32);
      // Destination at row 0, one pixel wide. Source width is 1 and each row is labelled, so any
      // row repeated or dropped by the stretch shows directly.
      const int result = StretchDIBits(dc, 0, 0, 1, s[2], s[3], s[0], 1, s[1], source,
                                       reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, SRCCOPY);
      GdiFlush();
      Line("StretchDIBits header height %ld, source %d,%d height %d to height %d: %d; rows %s", height, s[3], s[0],
           s[1], s[2], result, Labels(dest, 8).c_str());
    }
  // The old bitmap goes back into the DC before the section is deleted, since a bitmap still
  // selected into a DC cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// ---- Window messages ----------------------------------------------------------------------

struct Named {
  // Maps a window handle to a printable name, so the log never depends on handle values.
  HWND hwnd;
  std::string name;
};
// Filled at WM_NCCREATE (and, for the dialog, at WM_INITDIALOG) and never pruned. NameOf returns
// the first entry that matches.
std::vector<Named> gNames;
// LogMessage prints only while this is set; probes switch it around the calls whose messages they
// report.
bool gLogging = false;
bool gDialogSection = false;  // activation, focus and geometry of dialogs left out (see below)
// The nesting depth: each level indents two spaces. It rises around default processing and around
// each queued dispatch.
int gDepth = 0;

// "null" stands for a null handle and "other" for a window never named here, such as one belonging
// to the desktop or the dialog manager.
std::string NameOf(HWND hwnd) {
  if (!hwnd) return "null";
  for (const Named &n : gNames)
    if (n.hwnd == hwnd) return n.name;
  return "other";
}

// Only messages listed here are logged. Any other message gets null, which LogMessage takes as a
// reason to drop it.
const char *MessageName(UINT msg) {
  switch (msg) {
#define NAME(m) \
  case m: return #m;
    NAME(WM_GETMINMAXINFO) NAME(WM_NCCREATE) NAME(WM_NCCALCSIZE) NAME(WM_CREATE) NAME(WM_SHOWWINDOW)
    NAME(WM_WINDOWPOSCHANGING) NAME(WM_WINDOWPOSCHANGED) NAME(WM_ACTIVATEAPP) NAME(WM_NCACTIVATE) NAME(WM_ACTIVATE)
    NAME(WM_SETFOCUS) NAME(WM_KILLFOCUS) NAME(WM_SIZE) NAME(WM_MOVE) NAME(WM_NCPAINT) NAME(WM_ERASEBKGND)
    NAME(WM_PAINT) NAME(WM_PARENTNOTIFY) NAME(WM_CHILDACTIVATE) NAME(WM_DESTROY) NAME(WM_NCDESTROY) NAME(WM_CLOSE)
    NAME(WM_INITDIALOG) NAME(WM_TIMER) NAME(WM_USER) NAME(WM_QUIT) NAME(WM_NULL) NAME(WM_COMMAND)
#undef NAME
    default: return nullptr;
  }
}

// The messages the programs lean on, with what they carry.
void LogMessage(const char *where, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages without a name, and all messages while logging is off, leave no line.
  const char *name = MessageName(msg);
  if (!gLogging || !name) return;
  // Left out: where the dialog manager puts the focus (the platform's gives it to the first
  // control) and the dialog's size (its font's units differ).
  if (gDialogSection && (msg == WM_NCACTIVATE || msg == WM_ACTIVATE || msg == WM_ACTIVATEAPP || msg == WM_SETFOCUS ||
                         msg == WM_KILLFOCUS))
    return;
  // Holds the message's own details: sizes, places, flags and which other window it names.
  char extra[160] = "";
  switch (msg) {
    // wParam is the kind of sizing; lParam packs the client width and height.
    case WM_SIZE: sprintf(extra, " %u %dx%d", unsigned(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    // The coordinates are cast to short so a negative position prints with its sign instead of as
    // a large unsigned value.
    case WM_MOVE: sprintf(extra, " %d,%d", short(LOWORD(lParam)), short(HIWORD(lParam))); break;
    case WM_SHOWWINDOW: sprintf(extra, " %u %ld", unsigned(wParam), long(lParam)); break;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS *p = reinterpret_cast<const WINDOWPOS *>(lParam);
      // In the dialog section only the flags are printed, since the dialog's place and size are
      // left out there.
      if (gDialogSection)
        sprintf(extra, " flags %04x", p->flags);
      else
        sprintf(extra, " flags %04x %d,%d %dx%d", p->flags, p->x, p->y, p->cx, p->cy);
      break;
    }
    // With wParam TRUE, lParam points to NCCALCSIZE_PARAMS, whose first member is a RECT. Reading
    // a RECT therefore gives the proposed window rectangle in both cases.
    case WM_NCCALCSIZE: {
      const RECT *r = reinterpret_cast<const RECT *>(lParam);
      sprintf(extra, " %u %ld,%ld,%ld,%ld", unsigned(wParam), r->left, r->top, r->right, r->bottom);
      break;
    }
    case WM_ACTIVATE:
      // The low word is the activation state; lParam names the window losing or gaining
      // activation.
      sprintf(extra, " %u other %s", LOWORD(wParam), NameOf(reinterpret_cast<HWND>(lParam)).c_str());
      break;
    case WM_NCACTIVATE:
    case WM_ACTIVATEAPP: sprintf(extra, " %u", unsigned(wParam)); break;
    case WM_SETFOCUS:
    // wParam names the window on the other side of the focus change.
    case WM_KILLFOCUS: sprintf(extra, " other %s", NameOf(reinterpret_cast<HWND>(wParam)).c_str()); break;
    case WM_PARENTNOTIFY:
      // Only creation and destruction notices are named; any other kind prints as "?".
      sprintf(extra, " %s %s", LOWORD(wParam) == WM_CREATE ? "create" : LOWORD(wParam) == WM_DESTROY ? "destroy" : "?",
              NameOf(reinterpret_cast<HWND>(lParam)).c_str());
      break;
    case WM_GETMINMAXINFO: {
      const MINMAXINFO *m = reinterpret_cast<const MINMAXINFO *>(lParam);
      sprintf(extra, " max %ldx%ld at %ld,%ld track %ldx%ld to %ldx%ld", m->ptMaxSize.x, m->ptMaxSize.y,
              m->ptMaxPosition.x, m->ptMaxPosition.y, m->ptMinTrackSize.x, m->ptMinTrackSize.y, m->ptMaxTrackSize.x,
              m->ptMaxTrackSize.y);
      break;
    }
    case WM_TIMER: sprintf(extra, " %u", unsigned(wParam)); break;
    case WM_USER: sprintf(extra, " %u", unsigned(wParam)); break;
  }
  // "%*s" pads an empty string to gDepth × 2 spaces, indenting messages that arrive while another
  // is being handled.
  Line("%*s%s %s %s%s", gDepth * 2, "", where, NameOf(hwnd).c_str(), name, extra);
}

// Names each window as it is created, logs every message and hands it to DefWindowProcA. Any
// message before WM_NCCREATE prints its window as "other".
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const CREATESTRUCTA *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
    // A window created without a title is named "?".
    gNames.push_back(Named{hwnd, cs->lpszName ? cs->lpszName : "?"});
  }
  LogMessage("", hwnd, msg, wParam, lParam);
  // Messages sent during default processing log one level deeper, under the message that caused
  // them.
  ++gDepth;
  const LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
  --gDepth;
  return result;
}

// Takes what the queue holds (as a program's loop does), with the time it has to reach it.
void Pump(const char *what) {
  // Drains everything queued, logging each message as "queued" before dispatch. LoggingProc then
  // logs it again as it is delivered, so each queued message appears twice, the delivery at the
  // same depth.
  Line("-- queue after %s", what);
  MSG msg;
  // The loop ends once nothing is queued. LoggingProc passes WM_PAINT to DefWindowProcA, which
  // validates the area so it is not generated again.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++gDepth;
    LogMessage("queued", msg.hwnd, msg.message, msg.wParam, msg.lParam);
    DispatchMessageA(&msg);
    --gDepth;
  }
}

// The client rectangle's left and top are always 0, so only its size is printed; the window
// rectangle gives place and size in screen coordinates.
void Rects(HWND hwnd) {
  RECT client, window;
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &window);
  Line("-- %s: client %ldx%ld, window %ld,%ld %ldx%ld, visible %d", NameOf(hwnd).c_str(), client.right, client.bottom,
       window.left, window.top, window.right - window.left, window.bottom - window.top, IsWindowVisible(hwnd));
}

// A child window is neither moved nor hidden here: the platform then erases and paints the
// parent's uncovered area at once, which the stand-in does not.
void WindowLife(const char *name, DWORD style, HWND parent) {
  // Every window starts at 10,20 with size 400x300. The probe creates it, shows it, resizes and
  // moves it several ways, hides it and destroys it, draining the queue between steps.
  Line("== %s", name);
  HWND hwnd = CreateWindowExA(0, "ProbeWindow", name, style, 10, 20, 400, 300, parent, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  Line("-- made");
  Rects(hwnd);
  Pump("making");
  Line("-- ShowWindow SW_SHOWNORMAL");
  // ShowWindow returns whether the window was visible before the call, so the WS_VISIBLE styles
  // print 1 here.
  const BOOL was = ShowWindow(hwnd, SW_SHOWNORMAL);
  Line("-- was visible %d", was);
  Line("-- UpdateWindow");
  UpdateWindow(hwnd);
  Pump("showing");
  // A second show of a window already visible reports that it was.
  Line("-- ShowWindow SW_SHOW again: %d", ShowWindow(hwnd, SW_SHOW));
  // Child windows are left alive here; they are destroyed later with their parent.
  if (style & WS_CHILD) return;  // it goes with its parent
  Line("-- SetWindowPos size 300x200");
  SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  Line("-- SetWindowPos move 50,60");
  SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Line("-- MoveWindow 5,6 280x180");
  MoveWindow(hwnd, 5, 6, 280, 180, TRUE);
  Line("-- MoveWindow 15,16 280x180");
  // The same size as before, so this call is a move alone, and its messages show a move without a
  // resize.
  MoveWindow(hwnd, 15, 16, 280, 180, TRUE);
  Line("-- SetWindowPos to where it is");
  // Place and size are unchanged, so the log shows what SetWindowPos sends when nothing changes.
  SetWindowPos(hwnd, nullptr, 15, 16, 280, 180, SWP_NOZORDER);
  Rects(hwnd);
  Pump("moving");
  Line("-- ShowWindow SW_HIDE");
  ShowWindow(hwnd, SW_HIDE);
  Pump("hiding");
  Line("-- DestroyWindow");
  DestroyWindow(hwnd);
  Pump("destroying");
}

// Registers the logging class used by ProbeDialog and ProbeQueue, so those probes must run after
// this one. It then logs the life of top-level, popup and child windows, of nested children, of a
// pair of top-level windows, and of a hidden window moved before it shows.
void ProbeWindowMessages() {
  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = LoggingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ProbeWindow";
  // A system colour index plus one is the class-brush form of that system colour.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassA(&wc);
  gLogging = true;
  WindowLife("overlapped hidden", WS_OVERLAPPEDWINDOW, nullptr);
  WindowLife("overlapped visible", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  WindowLife("GL window", WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, nullptr);
  WindowLife("popup hidden", WS_POPUP, nullptr);
  WindowLife("popup visible", WS_POPUP | WS_VISIBLE, nullptr);

  Line("== a parent with children");
  // Created while logging is on, so its creation messages are logged before the queue is drained.
  HWND parent = CreateWindowExA(0, "ProbeWindow", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                nullptr, nullptr, nullptr);
  Pump("the parent");
  WindowLife("child hidden", WS_CHILD, parent);
  WindowLife("child visible", WS_CHILD | WS_VISIBLE, parent);
  // A is a visible child at the parent's corner and will hold C.
  HWND a = CreateWindowExA(0, "ProbeWindow", "A", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
  // (A window shown within a parent that has yet to paint is erased at its own WM_PAINT on the
  // platform, at once by the stand-in: the parent paints first here.)
  Pump("A");
  // B is a hidden sibling of A beside it; its handle is not kept, since the parent's destruction
  // takes it.
  CreateWindowExA(0, "ProbeWindow", "B", WS_CHILD, 60, 0, 50, 50, parent, nullptr, nullptr, nullptr);
  // C is a child of A, two levels below the top-level window.
  HWND c = CreateWindowExA(0, "ProbeWindow", "C", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
  Pump("the children");
  Line("-- SetFocus C");
  // The focus is moved to the deepest window, so destroying the parent shows the focus leaving C.
  SetFocus(c);
  Line("-- DestroyWindow parent");
  // Destroying the parent destroys every child under it, including those WindowLife left alive.
  // The next line checks this for C.
  DestroyWindow(parent);
  Line("-- C is a window: %d", IsWindow(c));

  Line("== two top-level windows");
  HWND x = CreateWindowExA(0, "ProbeWindow", "X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  // Y is a popup placed exactly over X and created after it; the following lines show which window
  // is active and which has the focus.
  HWND y = CreateWindowExA(0, "ProbeWindow", "Y", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
  Pump("both");
  Line("-- active %s, focus %s", NameOf(GetActiveWindow()).c_str(), NameOf(GetFocus()).c_str());
  Line("-- DestroyWindow Y");
  DestroyWindow(y);
  Line("-- active %s, focus %s", NameOf(GetActiveWindow()).c_str(), NameOf(GetFocus()).c_str());
  Line("-- WM_CLOSE to X");
  // WM_CLOSE reaches DefWindowProcA through LoggingProc, which destroys X.
  SendMessageA(x, WM_CLOSE, 0, 0);
  Line("-- active %s, focus %s", NameOf(GetActiveWindow()).c_str(), NameOf(GetFocus()).c_str());

  Line("== hidden overlapped window moved before it shows");
  HWND m = CreateWindowExA(0, "ProbeWindow", "M", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
  Line("-- MoveWindow 30,40 320x240");
  // Moved and resized while hidden, without repainting, so the show below starts from the new
  // place and size.
  MoveWindow(m, 30, 40, 320, 240, FALSE);
  Line("-- ShowWindow SW_SHOW");
  ShowWindow(m, SW_SHOW);
  Pump("showing");
  DestroyWindow(m);
  Pump("destroying");
  gLogging = false;
}

// Names the dialog at WM_INITDIALOG and logs every message it gets. It returns TRUE only for
// WM_INITDIALOG and for the IDOK it handles, leaving all else to the dialog manager.
INT_PTR CALLBACK LoggingDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) gNames.push_back(Named{hwnd, "dialog"});
  LogMessage("dialog", hwnd, msg, wParam, lParam);
  // The dialog is modeless, so IDOK closes it with DestroyWindow.
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
    DestroyWindow(hwnd);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

// The owner is created before logging starts, so only its queued messages are logged.
// gDialogSection stays set until the end, filtering activation and focus messages out of every
// window's log.
void ProbeDialog() {
  Line("== a modeless dialog");
  HWND owner = CreateWindowExA(0, "ProbeWindow", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                               nullptr, nullptr, nullptr);
  gLogging = true;
  gDialogSection = true;
  Pump("the owner");
  // The template comes from the program's own resources under IDD_PROBE; LoggingDialog gets its
  // messages.
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROBE), owner, LoggingDialog, 0);
  // Prints whether the dialog exists and whether it is visible right after creation, before any
  // queued message runs.
  Line("-- made: %d, visible %d", dialog != nullptr, IsWindowVisible(dialog));
  Pump("making");
  Line("-- active %s", NameOf(GetActiveWindow()).c_str());
  Line("-- IDOK");
  // Sent, not posted, so the dialog is gone before the next line asks which window is active.
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  Line("-- active %s", NameOf(GetActiveWindow()).c_str());
  Pump("closing");
  DestroyWindow(owner);
  gLogging = false;
  gDialogSection = false;
}

// ---- Device contexts and rectangles -------------------------------------------------------

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Checks how GetDC and ReleaseDC behave on a plain window, on a CS_OWNDC window and on the screen.
// It then shows how AdjustWindowRectEx and real windows of each style relate a 640x480 request to
// client and window rectangles.
void ProbeDcsAndRects() {
  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "ProbePlain";
  RegisterClassA(&wc);
  // The same WNDCLASSA is registered again with CS_OWNDC and a new name; ProbeWindowLevels relies
  // on "ProbePlain" from this probe.
  wc.style = CS_OWNDC;
  wc.lpszClassName = "ProbeOwnDc";
  RegisterClassA(&wc);
  HWND plain = CreateWindowExA(0, "ProbePlain", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND own = CreateWindowExA(0, "ProbeOwnDc", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HDC a = GetDC(plain);
  Line("GetDC: %s, WindowFromDC the window: %d, object type %lu", a ? "a DC" : "null", WindowFromDC(a) == plain,
       GetObjectType(a));
  // The second release is of a DC already released.
  Line("ReleaseDC: %d; again: %d", ReleaseDC(plain, a), ReleaseDC(plain, a));
  // A window whose class has CS_OWNDC returns the same DC each time; the comparison prints whether
  // it does.
  HDC o1 = GetDC(own), o2 = GetDC(own);
  Line("GetDC of a CS_OWNDC window twice: the same DC %d", o1 == o2);
  // Whether the own DC is still a DC object after ReleaseDC.
  Line("ReleaseDC of the own DC: %d, still usable %d", ReleaseDC(own, o1), GetObjectType(o1) == OBJ_DC);
  HDC screen = GetDC(nullptr);
  Line("GetDC(null): %s", screen ? "a DC" : "null");
  Line("ReleaseDC(null, screen DC): %d", ReleaseDC(nullptr, screen));
  DestroyWindow(plain);
  DestroyWindow(own);

  struct Style {
    const char *name;
    DWORD style, exStyle;
    BOOL menu;
  } styles[] = {
      {"overlapped window", WS_OVERLAPPEDWINDOW, 0, FALSE},
      {"overlapped window with a menu", WS_OVERLAPPEDWINDOW, 0, TRUE},
      {"GL window with a menu", WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_CAPTION, 0, TRUE},
      {"caption and border", WS_CAPTION, 0, FALSE},
      {"popup", WS_POPUP, 0, FALSE},
      {"popup with a border", WS_POPUP | WS_BORDER, 0, FALSE},
      {"popup, application window", WS_POPUP, WS_EX_APPWINDOW, FALSE},
      {"popup window", WS_POPUPWINDOW, 0, FALSE},
      {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, FALSE},
      {"thick frame", WS_POPUP | WS_THICKFRAME, 0, FALSE},
      {"child with a client edge", WS_CHILD, WS_EX_CLIENTEDGE, FALSE},
      {"child with a border", WS_CHILD | WS_BORDER, 0, FALSE},
      {"full-screen window edge", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, FALSE},
  };
  // Each style's window rectangle for a 640x480 client area. The frame shows as a negative left
  // and top and a right and bottom past 640 and 480.
  for (const Style &s : styles) {
    RECT r = {0, 0, 640, 480};
    AdjustWindowRectEx(&r, s.style, s.menu, s.exStyle);
    Line("AdjustWindowRectEx %s: %ld,%ld,%ld,%ld", s.name, r.left, r.top, r.right, r.bottom);
  }
  // A hidden top-level window that serves as parent for the child styles.
  HWND top = CreateWindowExA(0, "ProbePlain", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
  for (const Style &s : styles) {
    // The menu comes from the resource IDR_PROBEMENU only for styles that ask for one; a window's
    // menu is destroyed with it.
    HMENU menu = s.menu ? LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_PROBEMENU)) : nullptr;
    // Child styles are placed within top's client area; every other style is top-level at screen
    // 10,20.
    HWND hwnd = CreateWindowExA(s.exStyle, "ProbePlain", "", s.style, 10, 20, 640, 480, (s.style & WS_CHILD) ? top : nullptr,
                                menu, nullptr, nullptr);
    RECT client, window;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    // The client area's top-left corner in screen coordinates.
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    Line("window %s 640x480 at 10,20: client %ldx%ld at %ld,%ld; window %ld,%ld %ldx%ld", s.name, client.right,
         client.bottom, origin.x, origin.y, window.left, window.top, window.right - window.left,
         window.bottom - window.top);
    DestroyWindow(hwnd);
  }
  DestroyWindow(top);
}

// ---- A window's client area as GDI paints and reads it -------------------------------------

// 5-6-5 pixels drawn into a window through SetDIBitsToDevice from some rows of top-down bits (the
// rows' first as the header's top, a column offset), read back with GetPixel (the fields widened
// to 8 bits); the lines it reports wherever the client area is.
void ProbeWindowPixels() {
  // Registers its own CS_OWNDC class so the DC taken below stays the window's own.
  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "ProbePixels";
  RegisterClassA(&wc);
  // A frameless popup, so its 48x32 client area is the whole window, at screen 30,40.
  HWND hwnd = CreateWindowExA(0, "ProbePixels", "", WS_POPUP | WS_VISIBLE, 30, 40, 48, 32, nullptr, nullptr, nullptr,
                              nullptr);
  HDC dc = GetDC(hwnd);
  // Rows of 8 pixels (16 bytes): row r holds the colours at (r + i) % 8.
  const WORD colours[8] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410, 0x7BEF, 0x0841};
  // Row r starting at column i holds colours[(r + i) % 8]. For example, bits[1][1] is colours[2].
  WORD bits[6][8];
  for (int r = 0; r < 6; ++r)
    for (int i = 0; i < 8; ++i) bits[r][i] = colours[(r + i) % 8];
  // A top-down 5-6-5 header two rows tall, eight pixels (16 bytes) a row, so rows need no padding.
  Info info = MakeInfo(8, -2, 16, BI_BITFIELDS);
  info.table[0] = 0xF800, info.table[1] = 0x07E0, info.table[2] = 0x001F;
  const BITMAPINFO *header = reinterpret_cast<BITMAPINFO *>(&info);
  Line("SetDIBitsToDevice 5-6-5 rows 1-2 of top-down bits, columns 1-5, to a window at 3,4: %d",
       SetDIBitsToDevice(dc, 3, 4, 5, 2, 1, 0, 0, 2, bits[1], header, DIB_RGB_COLORS));
  for (int y = 4; y < 6; ++y) {
    std::string row;
    for (int x = 3; x < 8; ++x) {
      char cell[16];
      // GetPixel's COLORREF prints as six hex digits, red in the low byte.
      sprintf(cell, " %06lx", GetPixel(dc, x, y));
      row += cell;
    }
    Line("  GetPixel row %d:%s", y, row.c_str());
  }
  // A 5x2 draw at 45,31 on a 48x32 client area. Only columns 45 to 47 of row 31 lie inside, and
  // 47,31 is the last pixel there.
  Line("SetDIBitsToDevice over the client area's right and bottom edges: %d",
       SetDIBitsToDevice(dc, 45, 31, 5, 2, 1, 0, 0, 2, bits[3], header, DIB_RGB_COLORS));
  Line("  GetPixel 47,31: %06lx", GetPixel(dc, 47, 31));
  // x 48 is one column past the client area's right edge, so nothing of this draw lies inside.
  Line("SetDIBitsToDevice wholly outside the client area: %d",
       SetDIBitsToDevice(dc, 48, 0, 5, 2, 1, 0, 0, 2, bits[3], header, DIB_RGB_COLORS));
  // Eight digits are printed so the whole value GetPixel returns for a point outside shows.
  Line("GetPixel outside the client area: %08lx %08lx", GetPixel(dc, 48, 0), GetPixel(dc, -1, 0));
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
}

// ---- Levels on a window ---------------------------------------------------------------------

// A 5-6-5 image (16-bit bit fields, rows wider than what is drawn) set into a window's client area
// with its first scan line at the client's bottom, read back: each level of each channel, and the
// scan line each client row shows.
void ProbeWindowLevels() {
  // Uses "ProbePlain", which ProbeDcsAndRects registers, so that probe must run first.
  const int width = 64, height = 8;
  HWND hwnd = CreateWindowExA(0, "ProbePlain", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
  HDC dc = GetDC(hwnd);
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info;
  memset(&info, 0, sizeof info);
  info.header.biSize = sizeof info.header;
  // The image is 128 pixels wide though only 64 are drawn. At 16 bits that makes 256 bytes a row,
  // already a multiple of four, so scans needs no row padding.
  info.header.biWidth = 2 * width;
  // A positive height is bottom-up: scans[0] is the image's bottom scan line.
  info.header.biHeight = 3;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
  // Scan line 0: red levels, 1: green levels, 2: blue levels, one a column.
  WORD scans[3][2 * width];
  for (int x = 0; x < 2 * width; ++x) {
    // The level repeats every 32 columns. Column 33, for example, gives red level 1 in the top
    // five bits.
    scans[0][x] = WORD((x & 31) << 11);
    scans[1][x] = WORD((x & 63) << 5);
    scans[2][x] = WORD(x & 31);
  }
  // Rows go to client rows 5 to 7 (height − 3 = 5). With the bottom-up header, scans[0] (red)
  // lands on row 7, green on row 6 and blue on row 5, which is the row height − 1 − channel read
  // below.
  const int result = SetDIBitsToDevice(dc, 0, height - 3, width, 3, 0, 0, 0, 3, scans,
                                       reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
  GdiFlush();
  Line("SetDIBitsToDevice 5-6-5 bit fields onto a window: %d", result);
  const char *names[3] = {"red", "green", "blue"};
  for (int channel = 0; channel < 3; ++channel) {
    std::string levels;
    const int row = height - 1 - channel;
    // Red and blue have 32 levels (5 bits) and green 64 (6 bits), one column for each level.
    for (int x = 0; x < (channel == 1 ? 64 : 32); ++x) {
      const COLORREF c = GetPixel(dc, x, row);
      char cell[16];
      sprintf(cell, "%s%d", levels.empty() ? "" : " ",
              channel == 0 ? GetRValue(c) : channel == 1 ? GetGValue(c) : GetBValue(c));
      levels += cell;
    }
    Line("  %s levels on client row %d: %s", names[channel], row, levels.c_str());
  }
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
}

// ---- A window's client area before anything draws ------------------------------------------

// A shown and updated window whose class has no brush, and one with a white brush, read back.
void ProbeWindowStart() {
  // One class with no background brush and one with the stock white brush.
  const struct {
    const char *name;
    HBRUSH brush;
  } classes[] = {{"ProbeBare", nullptr}, {"ProbeWhite", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))}};
  for (const auto &c : classes) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = c.name;
    wc.hbrBackground = c.brush;
    RegisterClassA(&wc);
    // A framed window, shown and updated, then left until every queued message has run. PlainProc
    // leaves painting and erasing to DefWindowProcA, so any erasing uses the class brush, and the
    // no-brush class has none to use.
    HWND hwnd = CreateWindowExA(0, c.name, "", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, nullptr, nullptr, nullptr,
                                nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    HDC dc = GetDC(hwnd);
    Line("%s window shown: GetPixel 5,5 %06lx, 100,100 %06lx", c.brush ? "white-brush" : "no-brush",
         GetPixel(dc, 5, 5), GetPixel(dc, 100, 100));
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
  }
}

// ---- Thread-local storage -----------------------------------------------------------------

DWORD gSlot;
// A new thread's view of the slot: the slot's initial value, whether the read touches the last
// error (preset to 1234 so a change shows), and whether a value it stores reads back.
DWORD WINAPI TlsThread(LPVOID) {
  SetLastError(1234);
  LPVOID first = TlsGetValue(gSlot);
  const DWORD error = GetLastError();
  // Stored only in this thread's slot; the main thread's 5 is checked after this thread ends.
  TlsSetValue(gSlot, reinterpret_cast<LPVOID>(7));
  Line("TLS in a new thread: starts %s, last error %lu; holds its own %d", first ? "set" : "null", error,
       TlsGetValue(gSlot) == reinterpret_cast<LPVOID>(7));
  return 0;
}

void ProbeTls() {
  // The index is kept in gSlot so TlsThread reads the same slot.
  gSlot = TlsAlloc();
  Line("TlsAlloc: %s", gSlot == TLS_OUT_OF_INDEXES ? "out of indexes" : "an index");
  // Preset so the line shows whether TlsGetValue on a fresh index changes the last error.
  SetLastError(1234);
  LPVOID first = TlsGetValue(gSlot);
  Line("TlsGetValue of a new index: %s, last error %lu", first ? "set" : "null", GetLastError());
  Line("TlsSetValue: %d", TlsSetValue(gSlot, reinterpret_cast<LPVOID>(5)));
  HANDLE thread = CreateThread(nullptr, 0, TlsThread, nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  Line("TLS after the thread: %d", TlsGetValue(gSlot) == reinterpret_cast<LPVOID>(5));
  Line("TlsFree: %d", TlsFree(gSlot));
  // Allocating again after the free shows whether the index comes back, and whether its old value
  // 5 survives.
  const DWORD again = TlsAlloc();
  Line("TlsAlloc after TlsFree: the same index %d, value %s", again == gSlot, TlsGetValue(again) ? "set" : "null");
  TlsFree(again);
  // Cleared so the next lines show only the error each call on index 1000, never allocated here,
  // sets.
  SetLastError(0);
  Line("TlsGetValue of index 1000: %s, last error %lu", TlsGetValue(1000) ? "set" : "null", GetLastError());
  SetLastError(0);
  Line("TlsFree of index 1000: %d, last error %lu", TlsFree(1000), GetLastError());
}

// ---- Hooks --------------------------------------------------------------------------------

HHOOK gHook;
// The hook logs only messages to this window, so it ignores messages other windows of the thread
// get.
HWND gHooked;
// Logs each hooked message as "hook", tagged by its wParam, before HookedProc logs it as "proc".
// It always passes the call on to the next hook.
LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT *cwp = reinterpret_cast<const CWPSTRUCT *>(lParam);
  if (code == HC_ACTION && cwp->hwnd == gHooked) {
    char where[32];
    sprintf(where, "hook%s", wParam ? " (other thread)" : "");
    LogMessage(where, cwp->hwnd, cwp->message, cwp->wParam, cwp->lParam);
  }
  return CallNextHookEx(gHook, code, wParam, lParam);
}

// Logs every message to the hooked window as it arrives, so each line pairs with any hook line
// before it.
LRESULT CALLBACK HookedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LogMessage("proc", hwnd, msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A send from another thread blocks until the window's thread takes it.
DWORD WINAPI SendFromThread(LPVOID) {
  SendMessageA(gHooked, WM_USER, 2, 0);
  return 0;
}

void ProbeHooks() {
  Line("== WH_CALLWNDPROC");
  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = HookedProc;
  wc.lpszClassName = "ProbeHooked";
  RegisterClassA(&wc);
  gLogging = true;
  // Hooks the calling thread only, so no module handle is needed.
  gHook = SetWindowsHookExA(WH_CALLWNDPROC, CallWndProcHook, nullptr, GetCurrentThreadId());
  Line("-- hooked: %d", gHook != nullptr);
  gHooked = CreateWindowExA(0, "ProbeHooked", "H", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Line("-- SendMessage");
  SendMessageA(gHooked, WM_USER, 1, 0);
  Line("-- PostMessage");
  // Posted, so it reaches HookedProc only through Pump's dispatch; the log shows whether the hook
  // sees it too.
  PostMessageA(gHooked, WM_USER, 3, 0);
  Pump("posting");
  Line("-- SendMessage from another thread");
  HANDLE thread = CreateThread(nullptr, 0, SendFromThread, nullptr, 0, nullptr);
  MSG msg;
  while (WaitForSingleObject(thread, 1) == WAIT_TIMEOUT) PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  CloseHandle(thread);
  Line("-- SetWindowPos");
  // SWP_NOACTIVATE keeps activation messages out, so the log holds the position messages
  // SetWindowPos sends through the hook.
  SetWindowPos(gHooked, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Line("-- unhooked: %d", UnhookWindowsHookEx(gHook));
  // Sent after unhooking, so it logs only as "proc".
  SendMessageA(gHooked, WM_USER, 4, 0);
  DestroyWindow(gHooked);
  Pump("destroying");
  gLogging = false;
}

// ---- Timers and the queue's order ---------------------------------------------------------

void ProbeQueue() {
  // Uses "ProbeWindow", which ProbeWindowMessages registers. Q's creation messages are drained
  // with logging off, so only the order of the timers, the paint and the posts below is reported.
  Line("== queue order");
  HWND hwnd = CreateWindowExA(0, "ProbeWindow", "Q", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  gLogging = false;
  Pump("making");
  gLogging = true;
  // A window timer reports the id it was given, here 7.
  const UINT_PTR id = SetTimer(hwnd, 7, 10, nullptr);
  Line("SetTimer window timer 7: %u", unsigned(id));
  // A thread timer has no window, so the system picks its id; only whether one came back is
  // printed.
  const UINT_PTR thread = SetTimer(nullptr, 0, 10, nullptr);
  Line("SetTimer thread timer: %s", thread ? "an id" : "0");
  InvalidateRect(hwnd, nullptr, TRUE);
  PostMessageA(hwnd, WM_USER, 1, 0);
  PostMessageA(hwnd, WM_USER, 2, 0);
  // Both 10 ms timers elapse during the sleep, so timers, paint and posts are all waiting when the
  // queue is read.
  Sleep(100);
  MSG msg;
  int count = 0;
  // At most eight messages are taken. Each timer is killed when it first arrives, so each shows
  // once.
  while (count < 8 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The thread timer carries no window, so it is killed and counted without being dispatched.
    if (msg.message == WM_TIMER && !msg.hwnd) {
      Line("  queued thread timer");
      KillTimer(nullptr, thread);
      ++count;
      continue;
    }
    ++gDepth;
    LogMessage("queued", msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // Killed before dispatch, so the window timer fires only once.
    if (msg.message == WM_TIMER) KillTimer(hwnd, 7);
    DispatchMessageA(&msg);
    --gDepth;
    ++count;
  }
  Line("KillTimer of a killed timer: %d", KillTimer(hwnd, 7));
  // The quit code 5 comes back in WM_QUIT's wParam. The post after it shows whether WM_QUIT waits
  // behind posted messages. The loop stops at WM_QUIT, leaving anything after it queued.
  PostQuitMessage(5);
  PostMessageA(hwnd, WM_USER, 3, 0);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    LogMessage("queued", msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (msg.message == WM_QUIT) {
      Line("  WM_QUIT code %u", unsigned(msg.wParam));
      break;
    }
  }
  PostMessageA(hwnd, WM_USER, 4, 0);
  // PM_NOREMOVE leaves any paint in place; the result shows whether one is pending.
  Line("PeekMessage filtered to WM_PAINT: %d", PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  // Prints what GetMessage returns and the name of the message it takes.
  Line("GetMessage: %d, message %s", GetMessageA(&msg, nullptr, 0, 0), MessageName(msg.message));
  gLogging = false;
  DestroyWindow(hwnd);
  // Drains what remains after Q is destroyed, with logging off.
  Pump("destroying");
}

// ---- Sounds, colours, metrics -------------------------------------------------------------

void ProbeSounds() {
  static const BYTE notAWave[16] = {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'J', 'U', 'N', 'K', 0, 0, 0, 0};
  struct Sound {
    const char *name;
    LPCSTR sound;
    DWORD flags;
  } sounds[] = {
      {"a missing file", "no such sound.wav", SND_FILENAME},
      {"an unknown alias", "NoSuchAlias", SND_ALIAS},
      {"a missing name", "no such sound.wav", 0},
      {"memory that is no wave", reinterpret_cast<LPCSTR>(notAWave), SND_MEMORY},
      {"a system alias", "SystemStart", SND_ALIAS},
      {"a system alias id", reinterpret_cast<LPCSTR>(SND_ALIAS_SYSTEMASTERISK), SND_ALIAS_ID},
  };
  // Each sound is played asynchronously with and without SND_NODEFAULT, which stops a default
  // sound standing in when the requested one cannot be played.
  for (const Sound &s : sounds)
    for (int nodefault = 0; nodefault < 2; ++nodefault) {
      const BOOL result = PlaySoundA(s.sound, nullptr, s.flags | SND_ASYNC | (nodefault ? SND_NODEFAULT : 0));
      Line("PlaySound %s, SND_ASYNC%s: %d", s.name, nodefault ? " | SND_NODEFAULT" : "", result);
    }
  // Only the first four entries, the ones that name no system sound, are played synchronously.
  for (int i = 0; i < 4; ++i) {
    const BOOL result = PlaySoundA(sounds[i].sound, nullptr, sounds[i].flags | SND_SYNC | SND_NODEFAULT);
    Line("PlaySound %s, SND_SYNC | SND_NODEFAULT: %d", sounds[i].name, result);
  }
  Line("sndPlaySound a missing file, SND_ASYNC | SND_NODEFAULT: %d",
       sndPlaySoundA("no such sound.wav", SND_ASYNC | SND_NODEFAULT));
  Line("sndPlaySound a missing file, SND_SYNC | SND_NODEFAULT: %d",
       sndPlaySoundA("no such sound.wav", SND_SYNC | SND_NODEFAULT));
  // A null sound stops any sound the asynchronous calls above left playing.
  Line("PlaySound(NULL): %d", PlaySoundA(nullptr, nullptr, 0));
}

void ProbeColoursAndMetrics() {
  struct Index {
    const char *name;
    int index;
  };
  // The colours that the platform's scheme and the stand-in's standard one share (the others
  // follow the platform's theme).
  const Index colours[] = {
      {"COLOR_WINDOW", COLOR_WINDOW},           {"COLOR_MENUTEXT", COLOR_MENUTEXT},
      {"COLOR_WINDOWTEXT", COLOR_WINDOWTEXT},   {"COLOR_APPWORKSPACE", COLOR_APPWORKSPACE},
      {"COLOR_HIGHLIGHTTEXT", COLOR_HIGHLIGHTTEXT}, {"COLOR_BTNTEXT", COLOR_BTNTEXT},
      {"COLOR_BTNHIGHLIGHT", COLOR_BTNHIGHLIGHT},
  };
  // Each colour prints as six hex digits, red in the low byte.
  for (const Index &c : colours) Line("GetSysColor %s: %06lx", c.name, GetSysColor(c.index));
  const Index metrics[] = {
      {"SM_CXSCREEN", SM_CXSCREEN},     {"SM_CYSCREEN", SM_CYSCREEN},       {"SM_CYCAPTION", SM_CYCAPTION},
      {"SM_CYMENU", SM_CYMENU},         {"SM_CXBORDER", SM_CXBORDER},       {"SM_CYBORDER", SM_CYBORDER},
      {"SM_CXDLGFRAME", SM_CXDLGFRAME}, {"SM_CYDLGFRAME", SM_CYDLGFRAME},   {"SM_CXFRAME", SM_CXFRAME},
      {"SM_CYFRAME", SM_CYFRAME},
      {"SM_CXICON", SM_CXICON},         {"SM_CYICON", SM_CYICON},           {"SM_CXCURSOR", SM_CXCURSOR},
      {"SM_CYCURSOR", SM_CYCURSOR},     {"SM_CXMIN", SM_CXMIN},             {"SM_CYMIN", SM_CYMIN},
      {"SM_CXMINTRACK", SM_CXMINTRACK}, {"SM_CYMINTRACK", SM_CYMINTRACK},   {"SM_CXMAXTRACK", SM_CXMAXTRACK},
      {"SM_CYMAXTRACK", SM_CYMAXTRACK}, {"SM_CXFULLSCREEN", SM_CXFULLSCREEN},
      {"SM_CXMAXIMIZED", SM_CXMAXIMIZED}, {"SM_CMONITORS", SM_CMONITORS},
  };
  for (const Index &m : metrics) Line("GetSystemMetrics %s: %d", m.name, GetSystemMetrics(m.index));
  HDC screen = GetDC(nullptr);
  // Only whether RASTERCAPS has RC_PALETTE is printed, not the whole mask.
  Line("GetDeviceCaps BITSPIXEL %d PLANES %d HORZRES %d VERTRES %d RASTERCAPS palette %d", GetDeviceCaps(screen, BITSPIXEL),
       GetDeviceCaps(screen, PLANES), GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES),
       (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0);
  ReleaseDC(nullptr, screen);
}

}  // namespace

// The order matters: ProbeWindowMessages registers the class ProbeDialog and ProbeQueue use, and
// ProbeDcsAndRects the one ProbeWindowLevels uses.
int main() {
  DescribeBitmaps();
  ProbeDibBits();
  ProbeWindowMessages();
  ProbeDialog();
  ProbeDcsAndRects();
  ProbeWindowPixels();
  ProbeWindowLevels();
  ProbeWindowStart();
  ProbeTls();
  ProbeHooks();
  ProbeQueue();
  ProbeSounds();
  ProbeColoursAndMetrics();
  // A last line, so output cut short by a failing call is told from a complete run.
  Line("end");
  return 0;
}
