// GDI: device contexts, DIB sections and device-dependent bitmaps, selection rules, palettes,
// device caps, blits and regions.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "bufferfixtures.h"
#include "standin/control.h"
#include "standin/layout_check.h"

namespace {

// A BITMAPINFO with room for masks or a 256-entry colour table.
struct Info {
  BITMAPINFOHEADER header;
  DWORD table[256];
};

// Builds a bottom-up header when height is positive and a top-down one when it is negative. The
// zero-initialised result leaves biSizeImage, biClrUsed and the whole table at zero, so callers
// fill in masks or colour entries themselves.
Info MakeInfo(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB) {
  Info info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = compression;
  return info;
}

// Passes no section handle and an offset of 0, so the bits come from the GDI and are returned
// through `bits`. The DC is only consulted for DIB_PAL_COLORS, where the table's indices refer to
// its selected palette.
HBITMAP MakeDib(const Info &info, void **bits, UINT usage = DIB_RGB_COLORS, HDC dc = nullptr) {
  return CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO *>(&info), usage, bits, nullptr, 0);
}

class GdiTest : public ::testing::Test {
 protected:
  // The counts are taken after the reset and serve as the baseline TearDown checks. A test that
  // ends with more GDI objects or DCs than it began with fails there.
  void SetUp() override {
    StandinReset();
    objects_ = StandinGdiObjectCount();
    dcs_ = StandinDcCount();
  }
  void TearDown() override {
    StandinReset();
    EXPECT_EQ(objects_, StandinGdiObjectCount());
    EXPECT_EQ(dcs_, StandinDcCount());
  }
  // Baseline counts of live GDI objects and DCs, taken in SetUp.
  int objects_ = 0, dcs_ = 0;
};

// Each case's stride is the row's bytes rounded up to a multiple of 4. For example, 3 pixels at 24
// bits is 9 bytes, giving 12; 5 pixels at 1 bit is 1 byte, giving 4; 9 pixels at 4 bits is 36
// bits, or 5 bytes, giving 8; 3 pixels at 16 bits is 6 bytes, giving 8.
TEST_F(GdiTest, DibSectionLayouts) {
  struct Case {
    LONG width, height;
    WORD bits;
    DWORD compression;
    LONG stride;
  } cases[] = {
      {3, 2, 24, BI_RGB, 12},  {3, -2, 24, BI_RGB, 12}, {5, 3, 1, BI_RGB, 4},        {9, 1, 4, BI_RGB, 8},
      {3, 2, 8, BI_RGB, 4},    {3, -4, 16, BI_RGB, 8},  {3, 2, 32, BI_RGB, 12},      {1, 1, 16, BI_BITFIELDS, 4},
      {7, -3, 32, BI_BITFIELDS, 28},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bits << " bits");
    Info info = MakeInfo(c.width, c.height, c.bits, c.compression);
    void *bits = nullptr;
    HBITMAP bitmap = MakeDib(info, &bits);
    ASSERT_NE(nullptr, bitmap);
    ASSERT_NE(nullptr, bits);
    // A top-down section (negative height) holds as many rows as a bottom-up one of the same
    // absolute height.
    const LONG rows = c.height < 0 ? -c.height : c.height;
    // A new section's bits must read as zero over the whole padded image, stride times rows bytes
    // (12 × 2 = 24 for the first case).
    const std::vector<BYTE> zero(c.stride * rows, 0);
    EXPECT_EQ(0, memcmp(bits, zero.data(), zero.size()));
    memset(bits, 0x5A, zero.size());  // the whole padded image is writable

    DIBSECTION ds;
    // The 0xCC filler makes any field the call leaves unwritten show up as a mismatch.
    memset(&ds, 0xCC, sizeof ds);
    ASSERT_EQ(84, GetObjectA(bitmap, sizeof ds, &ds));
    EXPECT_EQ(c.width, ds.dsBm.bmWidth);
    EXPECT_EQ(rows, ds.dsBm.bmHeight);
    EXPECT_EQ(c.stride, ds.dsBm.bmWidthBytes);
    EXPECT_EQ(1, ds.dsBm.bmPlanes);
    EXPECT_EQ(c.bits, ds.dsBm.bmBitsPixel);
    EXPECT_EQ(bits, ds.dsBm.bmBits);
    EXPECT_EQ(40u, ds.dsBmih.biSize);
    EXPECT_EQ(c.width, ds.dsBmih.biWidth);
    EXPECT_EQ(rows, ds.dsBmih.biHeight);  // as the platform answers: positive either way up
    EXPECT_EQ(1, ds.dsBmih.biPlanes);
    EXPECT_EQ(c.bits, ds.dsBmih.biBitCount);
    // 16-bit sections are reported as bit fields, with the masks of x1r5g5b5 when made BI_RGB;
    // 32-bit ones have masks only when made with bit fields.
    EXPECT_EQ(c.bits == 16 ? DWORD(BI_BITFIELDS) : c.compression, ds.dsBmih.biCompression);
    // MakeInfo leaves the table zeroed, so BI_BITFIELDS cases here expect all-zero masks echoed
    // back. A 16-bit BI_RGB section reports the 5-5-5 masks, and every other case reports none.
    const DWORD noMasks[3] = {0, 0, 0}, masks555[3] = {0x7C00, 0x03E0, 0x001F};
    const DWORD *masks = c.compression == BI_BITFIELDS ? info.table : c.bits == 16 ? masks555 : noMasks;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(masks[i], ds.dsBitfields[i]) << i;
    // The reported image size is stride times the row count, e.g. 12 × 2 = 24 bytes for the 3×2
    // 24-bit case.
    EXPECT_EQ(DWORD(c.stride * rows), ds.dsBmih.biSizeImage);
    // A depth of 8 bits or fewer reports a full colour table: 2 entries at 1 bit, 16 at 4 bits,
    // 256 at 8 bits. Deeper sections report 0.
    EXPECT_EQ(c.bits <= 8 ? 1u << c.bits : 0u, ds.dsBmih.biClrUsed);  // the whole table
    EXPECT_EQ(nullptr, ds.dshSection);
    EXPECT_EQ(0u, ds.dsOffset);
    EXPECT_EQ(24, GetObjectA(bitmap, 0, nullptr));  // the size of a BITMAP, as the platform answers

    BITMAP bm;
    // Asking with a BITMAP-sized buffer still fills in the section's bits pointer and stride.
    ASSERT_EQ(24, GetObjectA(bitmap, sizeof bm, &bm));
    EXPECT_EQ(bits, bm.bmBits);
    EXPECT_EQ(c.stride, bm.bmWidthBytes);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

// With BI_BITFIELDS the masks passed in the table are the ones reported back. Here they are the
// 5-6-5 masks, not the 5-5-5 ones a BI_RGB 16-bit section gets.
TEST_F(GdiTest, BitfieldMasksAreReported) {
  Info info = MakeInfo(4, 4, 16, BI_BITFIELDS);
  info.table[0] = 0xF800, info.table[1] = 0x07E0, info.table[2] = 0x001F;
  void *bits;
  HBITMAP bitmap = MakeDib(info, &bits);
  DIBSECTION ds;
  ASSERT_EQ(84, GetObjectA(bitmap, sizeof ds, &ds));
  EXPECT_EQ(0xF800u, ds.dsBitfields[0]);
  EXPECT_EQ(0x07E0u, ds.dsBitfields[1]);
  EXPECT_EQ(0x001Fu, ds.dsBitfields[2]);
  DeleteObject(bitmap);
}

// In order, the cases are: an unsupported bit count of 2; bit fields with 24 bits; zero width;
// zero height; two planes; RLE8 compression, which sections refuse; and a usage value that is
// neither DIB_RGB_COLORS nor DIB_PAL_COLORS. The last case, 65536 × 65536 pixels of 4 bytes, would
// need 16 GiB.
TEST_F(GdiTest, InvalidDibDescriptionsFail) {
  struct Case {
    LONG width, height;
    WORD bits, planes;
    DWORD compression;
    UINT usage;
  } cases[] = {
      {4, 4, 2, 1, BI_RGB, DIB_RGB_COLORS},       {4, 4, 24, 1, BI_BITFIELDS, DIB_RGB_COLORS},
      {0, 4, 24, 1, BI_RGB, DIB_RGB_COLORS},      {4, 0, 24, 1, BI_RGB, DIB_RGB_COLORS},
      {4, 4, 24, 2, BI_RGB, DIB_RGB_COLORS},      {4, 4, 8, 1, BI_RLE8, DIB_RGB_COLORS},
      {4, 4, 24, 1, BI_RGB, 2},
      // Rows whose byte count overflows 32 bits, and sections too large for memory.
      {0x06000003, 2, 24, 1, BI_RGB, DIB_RGB_COLORS}, {0x7FFFFFFF, 1, 32, 1, BI_RGB, DIB_RGB_COLORS},
      {65536, -65536, 32, 1, BI_RGB, DIB_RGB_COLORS},
  };
  for (const Case &c : cases) {
    Info info = MakeInfo(c.width, c.height, c.bits, c.compression);
    info.header.biPlanes = c.planes;
    // `bits` starts non-null so the test can see that a failed call writes null into it.
    void *bits = &info;
    EXPECT_EQ(nullptr, MakeDib(info, &bits, c.usage)) << c.bits << " bits, compression " << c.compression;
    EXPECT_EQ(nullptr, bits);
  }
}

// A device-dependent bitmap reports only a BITMAP, with no bits pointer. Its 5 pixels at the
// display's 16 bits take 10 bytes a row, not the 12 a DIB section of that shape would use.
TEST_F(GdiTest, DeviceDependentBitmapHasNoBits) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_EQ(OBJ_DC, GetObjectType(display));
  HBITMAP bitmap = CreateCompatibleBitmap(display, 5, 3);
  ASSERT_EQ(OBJ_BITMAP, GetObjectType(bitmap));
  DIBSECTION ds;
  memset(&ds, 0xCC, sizeof ds);
  // The call answers 24 even though the buffer could hold a DIBSECTION.
  ASSERT_EQ(24, GetObjectA(bitmap, sizeof ds, &ds));
  EXPECT_EQ(5, ds.dsBm.bmWidth);
  EXPECT_EQ(3, ds.dsBm.bmHeight);
  EXPECT_EQ(16, ds.dsBm.bmBitsPixel);  // the display's depth
  EXPECT_EQ(10, ds.dsBm.bmWidthBytes);
  EXPECT_EQ(nullptr, ds.dsBm.bmBits);
  EXPECT_EQ(0xCCCCCCCCu, ds.dsBmih.biSize);  // nothing past the BITMAP
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(display));
}

// Device-dependent bitmaps above the DIB sections' limit fail as the platform's do when memory
// runs out, whatever their size's product comes to in 32 bits.
TEST_F(GdiTest, HugeDeviceDependentBitmapsFail) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const struct {
    int width, height;
    UINT bits;
  } cases[] = {{100000, 100000, 16}, {0x7FFFFFFF, 2, 1}, {65536, 65536, 32}, {70000, 70000, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    // The error is cleared first so the check sees only what this call sets.
    SetLastError(0);
    EXPECT_EQ(nullptr, CreateBitmap(c.width, c.height, 1, c.bits, nullptr));
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
    // Only the 16-bit cases also go through CreateCompatibleBitmap, since the display after a
    // reset is 16 bits deep.
    if (c.bits != 16) continue;
    SetLastError(0);
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(display, c.width, c.height));
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
  }
  // 4096 × 4096 pixels at 2 bytes each is 32 MiB, which must still succeed.
  HBITMAP fits = CreateCompatibleBitmap(display, 4096, 4096);  // 32 MB
  EXPECT_NE(nullptr, fits);
  DeleteObject(fits);
  DeleteDC(display);
}

// Every new memory DC starts out holding one shared 1×1 monochrome stock bitmap and the default
// palette.
TEST_F(GdiTest, NewMemoryDcHoldsTheStockOneByOneBitmap) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  EXPECT_EQ(OBJ_MEMDC, GetObjectType(a));
  HGDIOBJ stock = GetCurrentObject(a, OBJ_BITMAP);
  EXPECT_EQ(stock, GetCurrentObject(b, OBJ_BITMAP));
  BITMAP bm;
  ASSERT_EQ(24, GetObjectA(stock, sizeof bm, &bm));
  EXPECT_EQ(1, bm.bmWidth);
  EXPECT_EQ(1, bm.bmHeight);
  EXPECT_EQ(1, bm.bmBitsPixel);
  // Deleting a stock object reports success, yet the handle remains a valid bitmap afterwards.
  EXPECT_TRUE(DeleteObject(stock));  // stock objects stay
  EXPECT_EQ(OBJ_BITMAP, GetObjectType(stock));
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), GetCurrentObject(a, OBJ_PAL));
  // A memory DC makes monochrome compatible bitmaps while it holds the stock bitmap.
  HBITMAP mono = CreateCompatibleBitmap(a, 8, 8);
  ASSERT_EQ(24, GetObjectA(mono, sizeof bm, &bm));
  EXPECT_EQ(1, bm.bmBitsPixel);
  DeleteObject(mono);
  DeleteDC(a);
  DeleteDC(b);
}

// A bitmap can be selected into one DC at a time and cannot be deleted while selected. Selecting
// the stock bitmap back, or deleting the DC that holds it, releases it.
TEST_F(GdiTest, SelectedBitmapStaysUntilUnselected) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  Info info = MakeInfo(4, 4, 32);
  void *bits;
  HBITMAP bitmap = MakeDib(info, &bits);
  // SelectObject answers the previous bitmap, here the same shared stock bitmap that b holds.
  HGDIOBJ stock = SelectObject(a, bitmap);
  EXPECT_EQ(GetCurrentObject(b, OBJ_BITMAP), stock);
  EXPECT_EQ(bitmap, GetCurrentObject(a, OBJ_BITMAP));
  // Selection fails because a still holds the bitmap.
  EXPECT_EQ(nullptr, SelectObject(b, bitmap));  // one DC at a time
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(OBJ_BITMAP, GetObjectType(bitmap));
  // Putting the stock bitmap back into a frees the section, so b can then take it and hand back
  // its own stock bitmap.
  EXPECT_EQ(bitmap, SelectObject(a, stock));
  EXPECT_EQ(stock, SelectObject(b, bitmap));
  EXPECT_TRUE(DeleteDC(b));  // leaves the bitmap unselected
  EXPECT_TRUE(DeleteObject(bitmap));
  // Once deleted, the handle has no type.
  EXPECT_EQ(0, GetObjectType(bitmap));
  EXPECT_TRUE(DeleteDC(a));
  // A second delete of the same DC fails on the dead handle.
  EXPECT_FALSE(DeleteDC(a));
}

TEST_F(GdiTest, SelectionRulesByDcAndBitmapKind) {
  HDC memory = CreateCompatibleDC(nullptr), display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // The display is 16 bits deep after the reset, so only the 16-bit DDB matches a memory DC's
  // depth.
  HBITMAP matching = CreateBitmap(2, 2, 1, 16, nullptr), other = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_EQ(nullptr, SelectObject(display, matching));  // only memory DCs hold bitmaps
  EXPECT_EQ(nullptr, SelectObject(memory, other));      // a DDB of another depth does not fit
  EXPECT_NE(nullptr, SelectObject(memory, matching));
  HPALETTE palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(nullptr, SelectObject(memory, palette));    // palettes go through SelectPalette
  DeleteDC(memory);
  DeleteDC(display);
  DeleteObject(matching);
  DeleteObject(other);
}

// The logical palette's four entries are (10,20,30), (40,50,60), (70,80,90) and (1,2,3). The
// DIB_PAL_COLORS indices 3 and 1 therefore turn into the colours (1,2,3) and (40,50,60) in the
// section's table.
TEST_F(GdiTest, ColourTables) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[3];
  } logical = {{0x300, 4, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}, {70, 80, 90, 0}, {1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(&logical.header);
  SelectPalette(dc, palette, FALSE);
  // DIB_PAL_COLORS: the table holds indices into the DC's palette.
  Info info = MakeInfo(2, 2, 1);
  // With DIB_PAL_COLORS the table holds WORD palette indices instead of RGBQUADs, so they are
  // written over the start of the DWORD table.
  WORD *indices = reinterpret_cast<WORD *>(info.table);
  indices[0] = 3, indices[1] = 1;
  void *bits;
  HBITMAP bitmap = MakeDib(info, &bits, DIB_PAL_COLORS, dc);
  ASSERT_NE(nullptr, bitmap);
  SelectObject(dc, bitmap);
  RGBQUAD table[4] = {};
  // A 1-bit section has only 2 table entries, so asking for 4 answers 2.
  ASSERT_EQ(2u, GetDIBColorTable(dc, 0, 4, table));
  EXPECT_EQ(1, table[0].rgbRed);
  EXPECT_EQ(3, table[0].rgbBlue);
  EXPECT_EQ(40, table[1].rgbRed);
  RGBQUAD replace = {7, 8, 9, 0};
  // RGBQUAD is blue, green, red, so red becomes 9. A count of 5 starting at entry 1 is cut to the
  // one entry left, and a start of 2 is past the table, so nothing is set.
  EXPECT_EQ(1u, SetDIBColorTable(dc, 1, 5, &replace));
  ASSERT_EQ(1u, GetDIBColorTable(dc, 1, 1, table));
  EXPECT_EQ(9, table[0].rgbRed);
  EXPECT_EQ(0u, SetDIBColorTable(dc, 2, 1, &replace));

  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  // A zero-size compatible bitmap comes back as the stock bitmap. Selecting it releases the
  // section so the DeleteObject below can succeed.
  HGDIOBJ stock = CreateCompatibleBitmap(dc, 0, 0);  // the stock bitmap
  SelectObject(dc, stock);
  DeleteObject(bitmap);
  DeleteObject(palette);
  DeleteDC(dc);
}

TEST_F(GdiTest, Palettes) {
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[1];
  } logical = {{0x300, 2, {{1, 2, 3, PC_NOCOLLAPSE}}}, {{4, 5, 6, 0}}};
  HPALETTE palette = CreatePalette(&logical.header);
  ASSERT_EQ(OBJ_PAL, GetObjectType(palette));
  WORD count = 0;
  // GetObjectA on a palette writes its WORD entry count and answers the 2 bytes it wrote.
  EXPECT_EQ(2, GetObjectA(palette, sizeof count, &count));
  EXPECT_EQ(2, count);
  PALETTEENTRY entries[3] = {};
  // Asking for 3 entries from a 2-entry palette answers 2. The PC_NOCOLLAPSE flag is kept in entry
  // 0.
  EXPECT_EQ(2u, GetPaletteEntries(palette, 0, 3, entries));
  EXPECT_EQ(4, entries[1].peRed);
  EXPECT_EQ(PC_NOCOLLAPSE, entries[0].peFlags);
  PALETTEENTRY changed = {9, 9, 9, 0};
  EXPECT_EQ(1u, SetPaletteEntries(palette, 1, 1, &changed));
  // Resizing keeps existing entries, so entry 1 still holds the 9 set above. A null buffer with
  // count 0 answers the new entry count, 3.
  EXPECT_TRUE(ResizePalette(palette, 3));
  EXPECT_EQ(3u, GetPaletteEntries(palette, 0, 0, nullptr));
  EXPECT_EQ(1u, GetPaletteEntries(palette, 1, 1, entries));
  EXPECT_EQ(9, entries[0].peRed);

  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE stock = SelectPalette(dc, palette, FALSE);
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), stock);
  // The default palette has 20 entries.
  EXPECT_EQ(20u, GetPaletteEntries(stock, 0, 0, nullptr));
  EXPECT_FALSE(DeleteObject(palette));  // still selected
  SelectPalette(dc, stock, FALSE);
  EXPECT_TRUE(DeleteObject(palette));
  DeleteDC(dc);
}

// Both a display DC and a memory DC made from it report the current display mode. Only the 8-bit
// mode is a palette device, with 256 palette entries and 20 reserved colours; the other modes
// answer 0 and -1.
TEST_F(GdiTest, DeviceCapsFollowTheDisplayMode) {
  struct Case {
    DWORD bits;
    int width, height;
    int rcPalette, sizePalette, numColors;
  } cases[] = {{16, 1024, 768, 0, 0, -1}, {8, 640, 480, RC_PALETTE, 256, 20}, {32, 1280, 1024, 0, 0, -1}};
  for (const Case &c : cases) {
    StandinSetDisplayMode(c.bits, c.width, c.height, FALSE);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr), memory = CreateCompatibleDC(display);
    for (HDC dc : {display, memory}) {
      SCOPED_TRACE(testing::Message() << c.bits << " bits, kind " << GetObjectType(dc));
      EXPECT_EQ(int(c.bits), GetDeviceCaps(dc, BITSPIXEL));
      EXPECT_EQ(1, GetDeviceCaps(dc, PLANES));
      EXPECT_EQ(c.width, GetDeviceCaps(dc, HORZRES));
      EXPECT_EQ(c.height, GetDeviceCaps(dc, VERTRES));
      EXPECT_EQ(DT_RASDISPLAY, GetDeviceCaps(dc, TECHNOLOGY));
      EXPECT_EQ(c.rcPalette, GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
      EXPECT_NE(0, GetDeviceCaps(dc, RASTERCAPS) & RC_DI_BITMAP);
      EXPECT_EQ(c.sizePalette, GetDeviceCaps(dc, SIZEPALETTE));
      EXPECT_EQ(c.numColors, GetDeviceCaps(dc, NUMCOLORS));
      PALETTEENTRY system[256];
      // System palette entries exist only on the palette device, so other modes answer 0.
      EXPECT_EQ(c.rcPalette ? 256u : 0u, GetSystemPaletteEntries(dc, 0, 256, system));
    }
    DeleteDC(memory);
    DeleteDC(display);
  }
  // After the reset the display is back to 16 bits.
  StandinReset();
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(16, GetDeviceCaps(display, BITSPIXEL));
  DeleteDC(display);
}

TEST_F(GdiTest, BitBltCopiesBetweenDibSections) {
  // Source bottom-up, destination top-down: rows are matched top to top.
  Info srcInfo = MakeInfo(4, 3, 32), dstInfo = MakeInfo(4, -3, 32);
  DWORD *src, *dst;
  HBITMAP srcBitmap = MakeDib(srcInfo, reinterpret_cast<void **>(&src));
  HBITMAP dstBitmap = MakeDib(dstInfo, reinterpret_cast<void **>(&dst));
  // Values 0x100 to 0x10B fill the bottom-up source, so its top row holds 0x108 to 0x10B and the
  // next row down holds 0x104 to 0x107.
  for (int i = 0; i < 12; ++i) src[i] = 0x100 + i;  // storage row 0 is the bottom row
  HDC srcDc = CreateCompatibleDC(nullptr), dstDc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = SelectObject(srcDc, srcBitmap), oldDst = SelectObject(dstDc, dstBitmap);

  // A 3x3 copy to (1, 1) is clipped to 3x2 by the destination.
  ASSERT_TRUE(BitBlt(dstDc, 1, 1, 3, 3, srcDc, 0, 0, SRCCOPY));
  // The copy is clipped to columns 1 to 3 and rows 1 to 2 of the top-down destination. Row 1
  // (indices 5 to 7) gets the source's top row, 0x108 to 0x10A. Row 2 (indices 9 to 11) gets the
  // next row, 0x104 to 0x106.
  const DWORD expected[12] = {0, 0, 0, 0, 0, 0x108, 0x109, 0x10A, 0, 0x104, 0x105, 0x106};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(expected[i], dst[i]) << "pixel " << i;
  // 0x108 read as blue 0x08, green 0x01, red 0x00 gives RGB(0, 1, 8).
  EXPECT_EQ(RGB(0x00, 0x01, 0x08), GetPixel(dstDc, 1, 1));

  // The recorded blit keeps the clipped destination width of 3 but captures the whole 4×3 source,
  // 48 bytes, in its bottom-up storage order, so the first pixel is 0x100.
  ASSERT_EQ(1, StandinBlitCount());
  StandinBlit blit;
  ASSERT_TRUE(StandinGetBlit(0, &blit));
  EXPECT_EQ(STANDIN_BLIT_BITBLT, blit.kind);
  EXPECT_EQ(dstDc, blit.dest);
  EXPECT_EQ(srcDc, blit.source);
  EXPECT_EQ(1, blit.x);
  EXPECT_EQ(3, blit.width);
  EXPECT_EQ(DWORD(SRCCOPY), blit.rop);
  EXPECT_EQ(3, blit.pixelHeader.biHeight);
  ASSERT_EQ(48u, blit.pixelBytes);
  EXPECT_EQ(0x100u, static_cast<const DWORD *>(blit.pixels)[0]);

  // Different depths: recorded, not copied.
  Info otherInfo = MakeInfo(4, 3, 16);
  void *other;
  HBITMAP otherBitmap = MakeDib(otherInfo, &other);
  SelectObject(srcDc, otherBitmap);
  // 24 bytes covers the whole 16-bit source: 4 pixels of 2 bytes, times 3 rows.
  memset(other, 0xFF, 24);
  ASSERT_TRUE(BitBlt(dstDc, 0, 0, 4, 3, srcDc, 0, 0, SRCCOPY));
  EXPECT_EQ(0u, dst[0]);
  EXPECT_EQ(2, StandinBlitCount());

  SelectObject(srcDc, oldSrc);
  SelectObject(dstDc, oldDst);
  DeleteObject(srcBitmap);
  DeleteObject(dstBitmap);
  DeleteObject(otherBitmap);
  DeleteDC(srcDc);
  DeleteDC(dstDc);
}

// Each row of 2 pixels at 24 bits is 6 bytes, padded to 8. StretchDIBits captures 16 bytes for 2
// rows and answers 2. SetDIBitsToDevice with 1 line captures 8 bytes.
TEST_F(GdiTest, DibBlitsToADeviceAreRecordedWithTheirPixels) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Info info = MakeInfo(2, -2, 24);
  BYTE pixels[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  EXPECT_EQ(2, StretchDIBits(display, 5, 6, 4, 4, 0, 0, 2, 2, pixels, reinterpret_cast<BITMAPINFO *>(&info),
                             DIB_RGB_COLORS, SRCCOPY));
  EXPECT_EQ(1, SetDIBitsToDevice(display, 0, 0, 2, 1, 0, 0, 0, 1, pixels, reinterpret_cast<BITMAPINFO *>(&info),
                                 DIB_RGB_COLORS));
  pixels[0] = 99;  // captured at the call
  ASSERT_EQ(2, StandinBlitCount());
  StandinBlit blits[2];
  ASSERT_TRUE(StandinGetBlit(0, &blits[0]));
  ASSERT_TRUE(StandinGetBlit(1, &blits[1]));
  // An index past the recorded blits fails.
  EXPECT_FALSE(StandinGetBlit(2, &blits[1]));
  EXPECT_EQ(STANDIN_BLIT_STRETCHDIBITS, blits[0].kind);
  EXPECT_EQ(display, blits[0].dest);
  EXPECT_EQ(nullptr, blits[0].destWindow);
  EXPECT_EQ(4, blits[0].width);
  EXPECT_EQ(2, blits[0].srcWidth);
  EXPECT_EQ(-2, blits[0].pixelHeader.biHeight);
  ASSERT_EQ(16u, blits[0].pixelBytes);
  EXPECT_EQ(1, static_cast<const BYTE *>(blits[0].pixels)[0]);
  EXPECT_EQ(STANDIN_BLIT_SETDIBITSTODEVICE, blits[1].kind);
  EXPECT_EQ(1u, blits[1].lines);
  EXPECT_EQ(8u, blits[1].pixelBytes);
  // A reset also discards the recorded blits.
  StandinReset();
  EXPECT_EQ(0, StandinBlitCount());
  DeleteDC(display);
}

// A program showing frames for long keeps the blits' pixels it captures bounded: past 64 MiB since
// the reset, blits are recorded without them; a reset makes room again.
TEST_F(GdiTest, BlitPixelsAreCapturedUpTo64MiB) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // 1024 × 1024 pixels of 4 bytes each.
  const int side = 1024;  // 4 MiB of 32-bit pixels a blit
  Info info = MakeInfo(side, -side, 32);
  std::vector<BYTE> pixels(size_t(side) * side * 4, 7);
  auto blit = [&] {
    SetDIBitsToDevice(display, 0, 0, side, side, 0, 0, 0, side, pixels.data(), reinterpret_cast<BITMAPINFO *>(&info),
                      DIB_RGB_COLORS);
  };
  for (int i = 0; i < 17; ++i) blit();
  StandinBlit b;
  // The 16th blit (index 15) brings the total to exactly 64 MiB and still carries its pixels. The
  // 17th would pass the limit, so it is recorded with a zeroed header and no pixels.
  ASSERT_TRUE(StandinGetBlit(15, &b));
  EXPECT_EQ(4u << 20, b.pixelBytes);
  ASSERT_TRUE(StandinGetBlit(16, &b));
  EXPECT_EQ(0u, b.pixelHeader.biSize);
  EXPECT_EQ(nullptr, b.pixels);
  StandinReset();
  blit();
  ASSERT_TRUE(StandinGetBlit(0, &b));
  EXPECT_EQ(4u << 20, b.pixelBytes);
  DeleteDC(display);
}

// The region data is a 32-byte RGNDATAHEADER followed by one 16-byte RECT, 48 bytes in all.
TEST_F(GdiTest, RectangleRegionData) {
  HRGN region = CreateRectRgn(10, 20, 30, 25);
  ASSERT_EQ(OBJ_REGION, GetObjectType(region));
  DWORD size = GetRegionData(region, 0, nullptr);
  ASSERT_EQ(48u, size);
  std::vector<BYTE> block(size);
  RGNDATA *data = reinterpret_cast<RGNDATA *>(block.data());
  ASSERT_EQ(size, GetRegionData(region, size, data));
  EXPECT_EQ(32u, data->rdh.dwSize);
  EXPECT_EQ(DWORD(RDH_RECTANGLES), data->rdh.iType);
  EXPECT_EQ(1u, data->rdh.nCount);
  EXPECT_EQ(16u, data->rdh.nRgnSize);
  const RECT *rect = reinterpret_cast<const RECT *>(data->Buffer);
  EXPECT_EQ(10, rect->left);
  EXPECT_EQ(25, rect->bottom);
  EXPECT_EQ(30, data->rdh.rcBound.right);
  DeleteObject(region);
}

// An information context reports itself as an ordinary DC. Printer DCs cannot be created. Closing
// an enhanced metafile DC turns it into a metafile handle and leaves the DC handle typeless.
TEST_F(GdiTest, OtherDcKinds) {
  HDC info = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(OBJ_DC, GetObjectType(info));
  EXPECT_EQ(OBJ_ENHMETADC, GetObjectType(meta));
  EXPECT_EQ(nullptr, CreateDCA("WINSPOOL", "printer", nullptr, nullptr));
  HENHMETAFILE file = CloseEnhMetaFile(meta);
  EXPECT_EQ(OBJ_ENHMETAFILE, GetObjectType(file));
  EXPECT_EQ(0, GetObjectType(meta));
  EXPECT_TRUE(DeleteEnhMetaFile(file));
  EXPECT_TRUE(DeleteDC(info));
  EXPECT_EQ(0, GetObjectType(nullptr));
}

}  // namespace

// The DIB calls read only what the bitmap holds: a 12-byte core header is widened, compressed
// bits are biSizeImage bytes, lines past the bitmap are not read, and source rectangles are
// clipped to the bitmap.
TEST_F(GdiTest, DibBlitsReadNoMoreThanTheBitmapHolds) {
  // The core header describes 3 pixels at 4 bits, 12 bits a row padded to 4 bytes, so 2 rows take
  // 8 bytes. The recorded header is widened to a 40-byte BITMAPINFOHEADER. The RLE8 image records
  // just its biSizeImage of 6 bytes.
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  BYTE bits[64] = {};
  struct {
    BITMAPCOREHEADER header;
    BYTE table[16 * 3];
  } core{{sizeof(BITMAPCOREHEADER), 3, 2, 1, 4}, {}};
  const BITMAPINFO *coreInfo = reinterpret_cast<const BITMAPINFO *>(&core);
  Info rle = MakeInfo(4, 2, 8, BI_RLE8);
  rle.header.biSizeImage = 6;
  // The 4×3 24-bit image is 12 bytes a row, 36 bytes in all. A request for 10 lines is cut to its
  // 3, a source of (1,1) 10×10 is clipped to 3×2, and a source at (-8,5) collapses to an empty
  // rectangle at (0,3), giving a result of 0.
  Info rgb = MakeInfo(4, 3, 24);
  struct Case {
    const char *name;
    bool stretch;
    const BITMAPINFO *info;
    int srcX, srcY, srcWidth, srcHeight;
    UINT lines;
    LONG wantWidth, wantHeight;
    DWORD wantBytes;
    int wantSrcX, wantSrcY, wantSrcWidth, wantSrcHeight;
    int wantResult;  // SetDIBitsToDevice: the lines it reports (none when the source misses the image)
  } cases[] = {
      {"core copy", false, coreInfo, 0, 0, 3, 2, 2, 3, 2, 8, 0, 0, 3, 2, 2},
      {"core stretch", true, coreInfo, 0, 0, 3, 2, 0, 3, 2, 8, 0, 0, 3, 2, 2},
      {"rle copy", false, reinterpret_cast<const BITMAPINFO *>(&rle), 0, 0, 4, 2, 2, 4, 2, 6, 0, 0, 4, 2, 2},
      {"rle stretch", true, reinterpret_cast<const BITMAPINFO *>(&rle), 0, 0, 4, 2, 0, 4, 2, 6, 0, 0, 4, 2, 2},
      {"lines past the bitmap", false, reinterpret_cast<const BITMAPINFO *>(&rgb), 0, 0, 4, 3, 10, 4, 3, 36, 0, 0, 4, 3,
       3},
      {"source clipped", true, reinterpret_cast<const BITMAPINFO *>(&rgb), 1, 1, 10, 10, 0, 4, 3, 36, 1, 1, 3, 2, 3},
      {"source outside", false, reinterpret_cast<const BITMAPINFO *>(&rgb), -8, 5, 4, 4, 3, 4, 3, 36, 0, 3, 0, 0, 0},
  };
  for (const Case &c : cases) {
    StandinReset();
    // StretchDIBits is only checked for a nonzero result; the recorded blit below carries the
    // rest.
    if (c.stretch)
      ASSERT_NE(0, StretchDIBits(display, 0, 0, 8, 8, c.srcX, c.srcY, c.srcWidth, c.srcHeight, bits, c.info,
                                 DIB_RGB_COLORS, SRCCOPY)) << c.name;
    else
      EXPECT_EQ(c.wantResult, SetDIBitsToDevice(display, 0, 0, c.srcWidth, c.srcHeight, c.srcX, c.srcY, 0, c.lines,
                                                bits, c.info, DIB_RGB_COLORS)) << c.name;
    StandinBlit blit;
    ASSERT_TRUE(StandinGetBlit(0, &blit)) << c.name;
    // Even a 12-byte core header is recorded as a full BITMAPINFOHEADER.
    EXPECT_EQ(DWORD(sizeof(BITMAPINFOHEADER)), blit.pixelHeader.biSize) << c.name;
    EXPECT_EQ(c.wantWidth, blit.pixelHeader.biWidth) << c.name;
    EXPECT_EQ(c.wantHeight, blit.pixelHeader.biHeight) << c.name;
    EXPECT_EQ(c.wantBytes, blit.pixelBytes) << c.name;
    EXPECT_EQ(c.wantSrcX, blit.srcX) << c.name;
    EXPECT_EQ(c.wantSrcY, blit.srcY) << c.name;
    EXPECT_EQ(c.wantSrcWidth, blit.srcWidth) << c.name;
    EXPECT_EQ(c.wantSrcHeight, blit.srcHeight) << c.name;
  }
  DeleteDC(display);
}

namespace {

// Rows of one-pixel 32-bit images as labels: the blue byte of a labelled row, "z" for a black
// one, "-" for one left as it was (0xEEEEEEEE).
constexpr DWORD kUntouched = 0xEEEEEEEE;
// The 0x40 red byte keeps Label(0) distinct from black, which Labels shows as "z". The label
// itself sits in the blue byte.
DWORD Label(int label) { return 0x00400000u | DWORD(label); }
std::string Labels(const DWORD *rows, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) text += ' ';
    // The untouched filler is tested before black, so a row left as it was never reads as "z".
    text += rows[i] == kUntouched ? "-" : rows[i] == 0 ? "z" : std::to_string(rows[i] & 0xFF);
  }
  return text;
}

// The three kinds of bitmap, four scan lines of one pixel, on a display of 32 bits.
struct LabelledBitmaps {
  // The three bitmaps are a bottom-up section, a top-down section and a display-compatible bitmap,
  // in the order of `names`.
  HBITMAP bitmaps[3];
  const char *names[3] = {"bottom-up section", "top-down section", "display bitmap"};
  LabelledBitmaps() {
    // The display is switched to 32 bits so the compatible bitmap matches the sections' depth. The
    // display DC is only needed to create it and is deleted right after.
    StandinSetDisplayMode(32, 1024, 768, FALSE);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    void *bits = nullptr;
    Info up = MakeInfo(1, 4, 32), down = MakeInfo(1, -4, 32);
    bitmaps[0] = MakeDib(up, &bits);
    bitmaps[1] = MakeDib(down, &bits);
    bitmaps[2] = CreateCompatibleBitmap(display, 1, 4);
    DeleteDC(display);
  }
  ~LabelledBitmaps() {
    for (HBITMAP b : bitmaps) DeleteObject(b);
  }
  // Scan line s (from the bottom) holds `label(s)`.
  void Fill(HBITMAP bitmap, DWORD (*label)(int)) {
    // A bottom-up 1×4 header makes rows[s] land on scan line s counted from the bottom, whatever
    // kind the bitmap is.
    Info info = MakeInfo(1, 4, 32);
    DWORD rows[4];
    for (int s = 0; s < 4; ++s) rows[s] = label(s);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_EQ(4, SetDIBits(dc, bitmap, 0, 4, rows, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
    DeleteDC(dc);
  }
  std::string Scans(HBITMAP bitmap) {
    Info info = MakeInfo(1, 4, 32);
    DWORD rows[4];
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(4, GetDIBits(dc, bitmap, 0, 4, rows, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
    DeleteDC(dc);
    return Labels(rows, 4);
  }
};

}  // namespace

// GetDIBits counts scan lines from the bottom of the bitmap whatever the header's orientation:
// bottom-up bits get scan `start` first, top-down bits the highest scan asked for first. An image
// of another height lies on the bitmap's top-left corner; lines off the bitmap come back black.
// A call that asks for no line of the image answers 1.
TEST_F(GdiTest, GetDIBitsCountsScanLinesFromTheBottom) {
  struct Case {
    LONG height;
    UINT start, lines;
    int result;
    const char *rows;
  } cases[] = {
      {4, 0, 8, 4, "0 1 2 3 - -"},  {4, 1, 1, 1, "1 - - - - -"},  {4, 3, 2, 1, "3 - - - - -"},
      {4, 4, 1, 1, "- - - - - -"},  {4, 0, 0, 1, "- - - - - -"},  {-4, 0, 8, 4, "3 2 1 0 - -"},
      {-4, 0, 1, 1, "0 - - - - -"}, {-4, 1, 2, 2, "2 1 - - - -"}, {-4, 0, 3, 3, "2 1 0 - - -"},
      {-4, 3, 5, 1, "3 - - - - -"}, {-4, 4, 1, 1, "- - - - - -"}, {2, 0, 8, 2, "2 3 - - - -"},
      {-2, 0, 8, 2, "3 2 - - - -"}, {6, 0, 8, 4, "z z 0 1 2 3"}, {-6, 0, 8, 4, "3 2 1 0 z z"},
      {6, 3, 2, 2, "1 2 - - - -"},  {-6, 3, 2, 2, "2 1 - - - -"}, {6, 0, 1, 0, "z - - - - -"},
  };
  LabelledBitmaps bitmaps;
  HDC dc = CreateCompatibleDC(nullptr);
  for (int kind = 0; kind < 3; ++kind) {
    // GetDIBits does not change the bitmap, so each kind is filled once for all the cases.
    bitmaps.Fill(bitmaps.bitmaps[kind], [](int s) { return Label(s); });
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(bitmaps.names[kind]) + ", header " + std::to_string(c.height) + ", start " +
                   std::to_string(c.start) + ", lines " + std::to_string(c.lines));
      Info info = MakeInfo(1, c.height, 32);
      DWORD rows[8];
      // The filler shows which rows the call wrote and which it left alone.
      for (DWORD &r : rows) r = kUntouched;
      EXPECT_EQ(c.result, GetDIBits(dc, bitmaps.bitmaps[kind], c.start, c.lines, rows,
                                    reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
      EXPECT_EQ(c.rows, Labels(rows, 6));
    }
  }
  DeleteDC(dc);
}

// SetDIBits: bottom-up bits hold scan `start` first; top-down bits hold scan start + lines - 1
// first, whether the image has it or not, and no more rows than the image's height are read.
// The count: the lines given for top-down bits, the lines within the image for bottom-up ones.
TEST_F(GdiTest, SetDIBitsCountsScanLinesFromTheBottom) {
  struct Case {
    LONG height;
    UINT start, lines;
    int result;
    const char *scans;  // the bitmap's scan lines 0 to 3 after the call
  } cases[] = {
      {4, 0, 8, 4, "10 11 12 13"},  {4, 1, 1, 1, "- 10 - -"},     {4, 3, 2, 1, "- - - 10"},
      {4, 4, 1, 0, "- - - -"},      {4, 5, 1, 1, "- - - -"},      {-4, 0, 4, 4, "13 12 11 10"},
      {-4, 0, 1, 1, "10 - - -"},    {-4, 3, 2, 2, "- - - 11"},    {-4, 1, 3, 3, "- 12 11 10"},
      {-4, 0, 5, 5, "- 13 12 11"},  {-4, 0, 8, 8, "- - - -"},     {2, 0, 8, 2, "- - 10 11"},
      {-2, 0, 1, 1, "- - 10 -"},    {6, 0, 8, 6, "12 13 14 15"},  {6, 4, 1, 1, "- - 10 -"},
      {-6, 0, 8, 8, "15 14 13 12"}, {-6, 3, 2, 2, "- 11 10 -"},
  };
  LabelledBitmaps bitmaps;
  HDC dc = CreateCompatibleDC(nullptr);
  DWORD rows[8];
  for (int i = 0; i < 8; ++i) rows[i] = Label(10 + i);
  for (int kind = 0; kind < 3; ++kind)
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(bitmaps.names[kind]) + ", header " + std::to_string(c.height) + ", start " +
                   std::to_string(c.start) + ", lines " + std::to_string(c.lines));
      // SetDIBits changes the bitmap, so every case starts from a freshly cleared one.
      bitmaps.Fill(bitmaps.bitmaps[kind], [](int) { return kUntouched; });
      Info info = MakeInfo(1, c.height, 32);
      EXPECT_EQ(c.result, SetDIBits(dc, bitmaps.bitmaps[kind], c.start, c.lines, rows,
                                    reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
      EXPECT_EQ(c.scans, bitmaps.Scans(bitmaps.bitmaps[kind]));
    }
  DeleteDC(dc);
}

// Headers shorter than BITMAPINFOHEADER ending where the readable memory ends: SetDIBits reads
// the size first and nothing past it; a 12-byte core header describes the bits as the platform
// takes it (24 bits: one pixel and a pad byte a row), other sizes no header has are refused.
TEST_F(GdiTest, SetDIBitsReadsNoHeaderPastItsSize) {
  LabelledBitmaps bitmaps;
  HDC dc = CreateCompatibleDC(nullptr);
  const DWORD rows[4] = {Label(1), Label(2), Label(3), Label(4)};
  GuardedPage page;
  ASSERT_NE(page.block, MAP_FAILED);
  const struct {
    DWORD size;
    int lines;
    const char *scans;
  } cases[] = {{sizeof(BITMAPCOREHEADER), 4, "1 2 3 4"}, {16, 0, "- - - -"}, {20, 0, "- - - -"}, {36, 0, "- - - -"}};
  for (const auto &c : cases) {
    SCOPED_TRACE("header of " + std::to_string(c.size) + " bytes");
    bitmaps.Fill(bitmaps.bitmaps[0], [](int) { return kUntouched; });
    // The header is placed so its last byte is the last byte of the guarded page. Any read past
    // its declared size would leave readable memory.
    BYTE *header = page.end() - c.size;
    if (c.size == sizeof(BITMAPCOREHEADER)) {
      // One 24-bit pixel takes 3 bytes plus a pad byte, so each DWORD of `rows` is one row and its
      // low three bytes hold the label.
      const BITMAPCOREHEADER core = {sizeof core, 1, 4, 1, 24};
      memcpy(header, &core, sizeof core);
    } else {
      const Info whole = MakeInfo(1, 4, 32);
      memcpy(header, &whole, c.size);
      // The size field is overwritten with the truncated length, so the header declares exactly
      // the bytes that were copied.
      memcpy(header, &c.size, sizeof c.size);
    }
    EXPECT_EQ(c.lines, SetDIBits(dc, bitmaps.bitmaps[0], 0, 4, rows, reinterpret_cast<BITMAPINFO *>(header),
                                 DIB_RGB_COLORS));
    EXPECT_EQ(c.scans, bitmaps.Scans(bitmaps.bitmaps[0]));
  }
  DeleteDC(dc);
}

// A core header's colour table holds RGB triples.
TEST_F(GdiTest, SetDIBitsTakesACoreHeadersTriples) {
  LabelledBitmaps bitmaps;
  HDC dc = CreateCompatibleDC(nullptr);
  struct {
    BITMAPCOREHEADER header;
    BYTE table[2][3];  // blue, green, red
  } core{{sizeof(BITMAPCOREHEADER), 1, 4, 1, 1}, {{0x01, 0x00, 0x40}, {0x02, 0x00, 0x40}}};
  // 0x80 sets the first pixel's bit in a row's first byte, selecting entry 1.
  const DWORD rows[4] = {0x00, 0x80, 0x80, 0x00};  // one bit a row: indices 0 1 1 0
  EXPECT_EQ(4, SetDIBits(dc, bitmaps.bitmaps[0], 0, 4, rows, reinterpret_cast<BITMAPINFO *>(&core), DIB_RGB_COLORS));
  EXPECT_EQ("1 2 2 1", bitmaps.Scans(bitmaps.bitmaps[0]));
  DeleteDC(dc);
}

// Unstretched 16-bit rows onto a 32-bit 8-8-8 target widen each field by its own mask (a
// narrower field's bits repeated): every 16-bit value, through 5-6-5 bit fields, then 5-5-5.
TEST_F(GdiTest, SixteenBitRowsWidenEachFieldByItsMask) {
  // 256 × 256 pixels hold every 16-bit value exactly once. Because both images are top-down with
  // the same width, value i lands on destination pixel i.
  Info target = MakeInfo(256, -256, 32);
  void *bits = nullptr;
  HBITMAP section = MakeDib(target, &bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  std::vector<WORD> source(65536);
  for (int i = 0; i < 65536; ++i) source[i] = WORD(i);
  const auto widen = [](DWORD v, int shift, int width) {
    const DWORD field = (v >> shift) & ((1u << width) - 1);
    // A 5-bit field is widened as field << 3 | field >> 2, so 0x1F gives 0xFF and 0x10 gives 0x84.
    // A 6-bit field is widened as field << 2 | field >> 4, so 0x3F gives 0xFF.
    return width == 5 ? field << 3 | field >> 2 : field << 2 | field >> 4;
  };
  const struct {
    const char *what;
    DWORD compression;
    DWORD masks[3];
    int shifts[3], widths[3];
  } formats[] = {{"5-6-5", BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}, {5, 6, 5}},
                 {"5-5-5", BI_RGB, {}, {10, 5, 0}, {5, 5, 5}}};
  for (const auto &f : formats) {
    SCOPED_TRACE(f.what);
    Info info = MakeInfo(256, -256, 16, f.compression);
    memcpy(info.table, f.masks, sizeof f.masks);
    ASSERT_EQ(256, SetDIBitsToDevice(dc, 0, 0, 256, 256, 0, 0, 0, 256, source.data(),
                                     reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
    const DWORD *dest = static_cast<const DWORD *>(bits);
    int wrong = 0;
    // Reporting stops after 4 wrong values so one bad format does not flood the output.
    for (DWORD v = 0; v < 65536 && wrong < 4; ++v) {
      const DWORD want = widen(v, f.shifts[0], f.widths[0]) << 16 | widen(v, f.shifts[1], f.widths[1]) << 8 |
                         widen(v, f.shifts[2], f.widths[2]);
      // Only the low 24 bits are compared; the top byte of the destination is not checked.
      if ((dest[v] & 0xFFFFFF) != want) ADD_FAILURE() << "value " << v << ": " << dest[v] << ", not " << want, ++wrong;
    }
  }
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
}

// SetDIBitsToDevice and StretchDIBits count the source rectangle's lines from the bottom of the
// image for top-down bits too (but an unstretched blit from the corner of top-down bits takes
// their rows from the top); SetDIBitsToDevice's bits hold the lines as SetDIBits's do.
TEST_F(GdiTest, DibBlitsCountSourceLinesFromTheBottom) {
  struct Case {
    bool stretch;
    LONG height;
    UINT start, lines;  // SetDIBitsToDevice
    int xSrc, ySrc, srcHeight, destY, destHeight;
    int result;
    const char *rows;  // the destination's rows from the top
  } cases[] = {
      {false, 8, 0, 8, 0, 0, 3, 1, 3, 3, "- 2 1 0 - - - -"},  {false, 8, 0, 8, 0, 6, 3, 1, 3, 8, "- - 7 6 - - - -"},
      {false, 8, 0, 8, 0, 5, 3, 1, 3, 8, "- 7 6 5 - - - -"},  {false, 8, 2, 3, 0, 0, 3, 1, 3, 1, "- 0 - - - - - -"},
      {false, 8, 2, 3, 0, 3, 3, 1, 3, 3, "- - 2 1 - - - -"},  {false, 8, 2, 3, 0, 0, 1, 1, 1, 0, "- - - - - - - -"},
      {false, 8, 2, 3, 0, 5, 1, 1, 1, 0, "- - - - - - - -"},  {false, 8, 0, 8, 1, 0, 3, 1, 3, 0, "- - - - - - - -"},
      {false, -8, 0, 8, 0, 0, 3, 1, 3, 8, "- 5 6 7 - - - -"}, {false, -8, 0, 8, 0, 5, 3, 1, 3, 8, "- 0 1 2 - - - -"},
      {false, -8, 2, 3, 0, 2, 3, 1, 3, 3, "- 0 1 2 - - - -"}, {false, -8, 2, 3, 0, 0, 1, 1, 1, 3, "- - - - - - - -"},
      {false, -8, 2, 3, 0, 5, 1, 1, 1, 0, "- - - - - - - -"}, {false, -4, 0, 5, 0, 0, 4, 0, 4, 5, "1 2 3 - - - - -"},
      {false, -4, 1, 3, 0, 0, 4, 0, 4, 3, "0 1 2 - - - - -"}, {false, -4, 3, 4, 0, 0, 4, 0, 4, 4, "3 - - - - - - -"},
      {false, -4, 0, 8, 0, 0, 4, 0, 4, 0, "- - - - - - - -"}, {false, -4, 4, 1, 0, 0, 4, 0, 4, 0, "- - - - - - - -"},
      {true, 8, 0, 0, 0, 0, 3, 0, 3, 8, "2 1 0 - - - - -"},   {true, 8, 0, 0, 0, 6, 3, 0, 3, 8, "- 7 6 - - - - -"},
      {true, -8, 0, 0, 0, 1, 3, 0, 3, 8, "4 5 6 - - - - -"},  {true, -8, 0, 0, 0, 0, 3, 0, 3, 8, "0 1 2 - - - - -"},
      {true, -8, 0, 0, 0, 6, 3, 0, 3, 8, "- 0 1 - - - - -"},  {true, 8, 0, 0, 0, 0, 2, 0, 4, 8, "1 1 0 0 - - - -"},
      {true, -8, 0, 0, 0, 0, 2, 0, 4, 8, "6 6 7 7 - - - -"},  {true, -8, 0, 0, 0, 2, 2, 0, 4, 8, "4 4 5 5 - - - -"},
      {true, 8, 0, 0, 1, 0, 3, 0, 3, 0, "- - - - - - - -"},
  };
  // The top-down target makes dest[i] the destination's row i counted from the top.
  Info target = MakeInfo(1, -8, 32);
  void *bits = nullptr;
  HBITMAP section = MakeDib(target, &bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  DWORD *dest = static_cast<DWORD *>(bits);
  DWORD source[8];
  // Each source row holds its storage index as its label.
  for (int i = 0; i < 8; ++i) source[i] = Label(i);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.stretch ? "StretchDIBits" : "SetDIBitsToDevice") + ", header " +
                 std::to_string(c.height) + ", start " + std::to_string(c.start) + ", lines " +
                 std::to_string(c.lines) + ", source " + std::to_string(c.xSrc) + "," + std::to_string(c.ySrc) +
                 " height " + std::to_string(c.srcHeight));
    // Every case starts from an untouched destination so the rows it writes stand out.
    for (int i = 0; i < 8; ++i) dest[i] = kUntouched;
    Info info = MakeInfo(1, c.height, 32);
    const BITMAPINFO *bi = reinterpret_cast<BITMAPINFO *>(&info);
    const int result =
        c.stretch ? StretchDIBits(dc, 0, c.destY, 1, c.destHeight, c.xSrc, c.ySrc, 1, c.srcHeight, source, bi,
                                  DIB_RGB_COLORS, SRCCOPY)
                  : SetDIBitsToDevice(dc, 0, c.destY, 1, DWORD(c.destHeight), c.xSrc, c.ySrc, c.start, c.lines, source,
                                      bi, DIB_RGB_COLORS);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.rows, Labels(dest, 8));
  }
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
}
