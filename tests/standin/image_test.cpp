// Bitmaps from .bmp files and resources (LoadImageA, LoadBitmapA) and the DIB bits calls between
// them and bitmaps of every depth (SetDIBits, GetDIBits).
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "standin/control.h"
#include "standin/resources.h"

namespace {

// The eight colours every format holds exactly.
const COLORREF kColours[8] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                              RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 255)};

// A picture, top row first.
struct Picture {
  // Both dimensions are in pixels, and pixels holds width * height colours row by row. The callers
  // never give at() a coordinate outside that range, and at() itself does not check it.
  int width, height;
  std::vector<COLORREF> pixels;
  // The cast to size_t makes the index product size_t arithmetic rather than int.
  COLORREF at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The index steps by 3 modulo 8: 0, 3, 6, 1, 4, 7, 2, 5, then 0 again. Because 3 and 8 share no
// factor, the first eight pixels use all eight colours. Pixel (1, 0), for example, is kColours[3],
// which is blue.
Picture Colourful() {  // 5 x 3, every colour
  Picture p{5, 3, {}};
  for (int i = 0; i < 15; ++i) p.pixels.push_back(kColours[(i * 3) % 8]);
  return p;
}

// Every third pixel is black and the rest are white, so row 0 reads B W W B W W B W W. At 9 pixels
// wide, a 1-bit row spills into a second byte.
Picture BlackAndWhite() {  // 9 x 2
  Picture p{9, 2, {}};
  for (int i = 0; i < 18; ++i) p.pixels.push_back(i % 3 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  return p;
}

// Writes the low byte first, which is the little-endian order of .bmp fields.
void Put16(std::vector<BYTE> *out, unsigned v) { out->push_back(BYTE(v)), out->push_back(BYTE(v >> 8)); }
// Writes the low 16 bits first, so the 32-bit value also comes out little-endian.
void Put32(std::vector<BYTE> *out, DWORD v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }
// Patches a field after its value is known, such as a size or offset. The four bytes from at must
// already exist in out.
void Set32(std::vector<BYTE> *out, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = BYTE(v >> (8 * i));
}

// Returns the colour's position in kColours, or -1 for any other colour. Encode relies on every
// pixel of an indexed picture being one of the eight.
int IndexOf(COLORREF c) {
  for (int i = 0; i < 8; ++i)
    if (kColours[i] == c) return i;
  return -1;
}

// Drops the channel's low bits to fit the mask's width, then moves them to the mask's lowest set
// bit. For 0x07E0 the shift is 5 and the width is 6, so 255 >> 2 = 63 and 63 << 5 = 0x07E0. The
// mask must be nonzero, contiguous and at most 8 bits wide.
DWORD Field(BYTE channel, DWORD mask) {
  int shift = __builtin_ctz(mask), width = __builtin_popcount(mask);
  return (DWORD(channel) >> (8 - width)) << shift;
}

// The header sizes written for these are 40 for kInfo, 12 for kCore and 124 for kV5.
enum Header { kInfo, kCore, kV5 };

// Each entry of kFormats is one file layout that Encode can write and that the tests load back.
struct Format {
  const char *name;
  WORD bits;
  DWORD compression;
  bool topDown;
  Header header;
  // The masks reach the file only with BI_BITFIELDS or a version 5 header. For BI_RGB entries they
  // give the layout that Encode packs the pixels in.
  DWORD masks[3];  // 16 and 32 bits
};

// A .bmp file of the picture in the format.
std::vector<BYTE> Encode(const Picture &p, const Format &f) {
  // Sets the palette size: 2 entries for 1 bit, the eight kColours for 4 and 8 bits, and none for
  // deeper formats.
  const int colours = f.bits == 1 ? 2 : f.bits <= 8 ? 8 : 0;
  // The 14-byte file header follows: the signature, then the size at byte 2, a reserved word and
  // the bits offset at byte 10.
  std::vector<BYTE> out = {'B', 'M'};
  Put32(&out, 0), Put32(&out, 0), Put32(&out, 0);  // size, reserved, offset: filled below
  const DWORD headerSize = f.header == kCore ? 12 : f.header == kV5 ? 124 : 40;
  Put32(&out, headerSize);
  const bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
  // The core header has 16-bit dimensions and no compression or orientation fields. Only
  // uncompressed, bottom-up formats can use it, which is all that kFormats gives it.
  if (f.header == kCore) {
    Put16(&out, p.width), Put16(&out, p.height), Put16(&out, 1), Put16(&out, f.bits);
  } else {
    // A negative height marks the rows as top-down. The DWORD cast keeps the two's-complement
    // bits.
    Put32(&out, p.width), Put32(&out, DWORD(f.topDown ? -p.height : p.height));
    Put16(&out, 1), Put16(&out, f.bits);
    Put32(&out, f.compression), Put32(&out, 0), Put32(&out, 2835), Put32(&out, 2835);
    // biClrUsed is 16 for 4 bits, so it matches the full 16-entry table written below.
    Put32(&out, f.bits == 4 ? 16 : colours), Put32(&out, 0);
    // The 84 bytes past the basic 40 start with the red, green and blue masks at offsets 40, 44
    // and 48. Everything after them, the alpha mask included, is zero.
    if (f.header == kV5)
      for (int i = 40; i < 124; i += 4) Put32(&out, i < 52 ? f.masks[(i - 40) / 4] : 0);
    else if (f.compression == BI_BITFIELDS)
      for (DWORD m : f.masks) Put32(&out, m);
  }
  // 4-bit files carry all 16 table entries. Entries 8 to 15 are filler that no pixel uses.
  const int tableEntries = f.bits == 4 ? 16 : colours;
  for (int i = 0; i < tableEntries; ++i) {
    // The 1-bit table is black then white. Entries past the eighth get the filler colour.
    const COLORREF c = f.bits == 1 ? (i ? RGB(255, 255, 255) : 0) : i < 8 ? kColours[i] : RGB(9, 9, 9);
    // Table entries are stored blue, green, red. Core files use 3-byte triples, and the other
    // headers add a reserved fourth byte.
    out.push_back(GetBValue(c)), out.push_back(GetGValue(c)), out.push_back(GetRValue(c));
    if (f.header != kCore) out.push_back(0);
  }
  // The bits start right after the table, so their offset is only known at this point.
  Set32(&out, 10, DWORD(out.size()));
  // The start of the bits is kept so the RLE image size can be computed once all rows are written.
  const size_t bitsAt = out.size();
  for (int row = 0; row < p.height; ++row) {
    // Bottom-up files start with the picture's last row. With height 3, file row 0 is picture row
    // 2.
    const int y = f.topDown ? row : p.height - 1 - row;
    std::vector<BYTE> line;
    for (int x = 0; x < p.width; ++x) {
      const COLORREF c = p.at(x, y);
      // In 1-bit files any non-black pixel becomes index 1, which is white.
      const int index = f.bits == 1 ? (c != 0) : IndexOf(c);
      if (rle) {
        // Each pixel is written as its own encoded run of length 1. For RLE4 the index sits in the
        // high nibble, which is the nibble a one-pixel run uses.
        line.push_back(1), line.push_back(BYTE(f.bits == 4 ? index << 4 : index));
      } else if (f.bits == 1) {
        // Pixels are packed most significant bit first. Pixel 9, for example, lands in bit 6 of
        // the second byte.
        if (x % 8 == 0) line.push_back(0);
        line.back() |= BYTE(index << (7 - x % 8));
      } else if (f.bits == 4) {
        // Even pixels take the high nibble and odd pixels the low one.
        if (x % 2 == 0) line.push_back(0);
        line.back() |= BYTE(x % 2 ? index : index << 4);
      } else if (f.bits == 8) {
        line.push_back(BYTE(index));
      } else if (f.bits == 24) {
        line.push_back(GetBValue(c)), line.push_back(GetGValue(c)), line.push_back(GetRValue(c));
      } else {
        // The channels are packed with the format's masks. BI_RGB entries carry the default 5-5-5
        // and 8-8-8 masks, so the same code serves both compressions.
        const DWORD v = Field(GetRValue(c), f.masks[0]) | Field(GetGValue(c), f.masks[1]) | Field(GetBValue(c), f.masks[2]);
        if (f.bits == 16)
          Put16(&line, v);
        else
          Put32(&line, v);
      }
    }
    // RLE rows end with the escape 0 0. The last row ends with 0 1 instead, to end the bitmap, and
    // RLE rows get no padding. Uncompressed rows are padded to 4 bytes: five 24-bit pixels take 15
    // bytes, padded to 16.
    if (rle) {
      line.push_back(0), line.push_back(row == p.height - 1 ? 1 : 0);
    } else {
      while (line.size() % 4) line.push_back(0);
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  // Byte 34 is biSizeImage (14 bytes of file header plus 20 into the info header). For RLE files
  // it must hold the encoded length.
  if (rle) Set32(&out, 14 + 20, DWORD(out.size() - bitsAt));
  // The file size at byte 2 is written last, once every byte is in place.
  Set32(&out, 2, DWORD(out.size()));
  return out;
}

const DWORD k555[3] = {0x7C00, 0x03E0, 0x001F}, k565[3] = {0xF800, 0x07E0, 0x001F};
// kBgr puts red in the low byte, the reverse of k888.
const DWORD k888[3] = {0xFF0000, 0x00FF00, 0x0000FF}, kBgr[3] = {0x0000FF, 0x00FF00, 0xFF0000};

// Tests pick entries by position: [0] is 24 bits bottom-up, [7] is 5-6-5, [8] is 8 bits and [11]
// is RLE8. Reordering the list changes what those tests load.
const Format kFormats[] = {
    {"24 bits", 24, BI_RGB, false, kInfo, {}},
    {"24 bits top-down", 24, BI_RGB, true, kInfo, {}},
    {"24 bits, core header", 24, BI_RGB, false, kCore, {}},
    {"32 bits", 32, BI_RGB, false, kInfo, {k888[0], k888[1], k888[2]}},
    {"32 bits, red in the low byte", 32, BI_BITFIELDS, false, kInfo, {kBgr[0], kBgr[1], kBgr[2]}},
    {"32 bits, version 5 header", 32, BI_BITFIELDS, true, kV5, {k888[0], k888[1], k888[2]}},
    {"16 bits 5-5-5", 16, BI_RGB, false, kInfo, {k555[0], k555[1], k555[2]}},
    {"16 bits 5-6-5", 16, BI_BITFIELDS, false, kInfo, {k565[0], k565[1], k565[2]}},
    {"8 bits", 8, BI_RGB, false, kInfo, {}},
    {"8 bits top-down", 8, BI_RGB, true, kInfo, {}},
    {"8 bits, core header", 8, BI_RGB, false, kCore, {}},
    {"8 bits RLE", 8, BI_RLE8, false, kInfo, {}},
    {"4 bits", 4, BI_RGB, false, kInfo, {}},
    {"4 bits RLE", 4, BI_RLE4, false, kInfo, {}},
    {"1 bit", 1, BI_RGB, false, kInfo, {}},
};

// The bitmap's pixels read back as 24-bit DIB bits, top row first.
Picture ReadBack(HBITMAP bitmap) {
  // Only sizes are taken from the bitmap. The request below always asks for 24 bits, whatever the
  // bitmap's depth.
  BITMAP bm{};
  EXPECT_EQ(int(sizeof bm), GetObjectA(bitmap, sizeof bm, &bm));
  Picture p{int(bm.bmWidth), int(bm.bmHeight), {}};
  BITMAPINFO info{};
  // The negative height asks for top-down rows, so buffer row y is picture row y.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Each row is rounded up to a multiple of 4 bytes. A width of 5 gives 15 bytes, rounded to 16.
  const size_t stride = (size_t(bm.bmWidth) * 3 + 3) & ~size_t(3);
  // The 0x5A fill makes any byte that GetDIBits leaves unwritten read as a colour the pictures
  // never use.
  std::vector<BYTE> bits(stride * bm.bmHeight, 0x5A);
  // The memory DC is deleted right after the call, so reading back adds nothing to the DC count
  // checked in TearDown.
  HDC dc = CreateCompatibleDC(nullptr);
  // GetDIBits returns the number of scan lines copied, which must be every line.
  EXPECT_EQ(bm.bmHeight, GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), bits.data(), &info, DIB_RGB_COLORS));
  DeleteDC(dc);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const BYTE *q = &bits[size_t(y) * stride + 3 * x];
      // The buffer holds blue, green, red. RGB takes them in the opposite order.
      p.pixels.push_back(RGB(q[2], q[1], q[0]));
    }
  return p;
}

::testing::AssertionResult SamePicture(const Picture &want, const Picture &got) {
  // Sizes are compared first, so the pixel loop never reads outside got.
  if (want.width != got.width || want.height != got.height)
    return ::testing::AssertionFailure() << got.width << " x " << got.height << ", not " << want.width << " x "
                                         << want.height;
  // Only the first differing pixel is reported, in hex.
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (want.at(x, y) != got.at(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << got.at(x, y)
                                             << ", not 0x" << want.at(x, y);
  return ::testing::AssertionSuccess();
}

class ImageTest : public ::testing::Test {
 protected:
  // The GDI object and DC counts taken here, after a reset, are the baseline that TearDown
  // compares against after its own reset.
  void SetUp() override {
    StandinReset();
    objects_ = StandinGdiObjectCount();
    dcs_ = StandinDcCount();
    // mkdtemp rewrites the XXXXXX in place, which is why the name is a writable array.
    char name[] = "/tmp/imagetestXXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    dir_ = name;
  }
  // Files are removed first because rmdir only removes an empty directory. A name written twice is
  // listed twice, and its second unlink simply fails.
  void TearDown() override {
    for (const std::string &file : files_) unlink(file.c_str());
    rmdir(dir_.c_str());
    StandinReset();
    EXPECT_EQ(objects_, StandinGdiObjectCount());
    EXPECT_EQ(dcs_, StandinDcCount());
  }
  // A later Write with the same name overwrites the earlier file. The path is recorded even if
  // fopen failed, so the ASSERT_TRUE(f) failure is the only sign.
  std::string Write(const std::vector<BYTE> &bytes, const char *name = "picture.bmp") {
    const std::string path = dir_ + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_TRUE(f);
    if (f) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
    files_.push_back(path);
    return path;
  }
  int objects_ = 0, dcs_ = 0;
  std::string dir_;
  std::vector<std::string> files_;
};

// Every format is loaded twice: once as a DIB section of the file's depth, and once as a display
// bitmap.
TEST_F(ImageTest, FilesLoadAsDibSectionsOfTheirFormatAndAsDisplayBitmaps) {
  for (const Format &f : kFormats) {
    SCOPED_TRACE(f.name);
    // A 1-bit file only holds black and white, so it gets the picture made of those two.
    const Picture picture = f.bits == 1 ? BlackAndWhite() : Colourful();
    const std::string path = Write(Encode(picture, f));
    HBITMAP dib = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_TRUE(dib);
    DIBSECTION ds{};
    ASSERT_EQ(int(sizeof ds), GetObjectA(dib, sizeof ds, &ds));
    EXPECT_EQ(picture.width, ds.dsBm.bmWidth);
    EXPECT_EQ(picture.height, ds.dsBm.bmHeight);
    EXPECT_EQ(f.bits, ds.dsBm.bmBitsPixel) << "the file's depth";
    EXPECT_TRUE(ds.dsBm.bmBits);
    EXPECT_EQ(picture.height, ds.dsBmih.biHeight);  // GetObject does not tell the orientation
    // Bit fields describe every section of 16 bits, and sections of 32 bits made with them.
    const bool fields = f.compression == BI_BITFIELDS || f.bits == 16;
    // A 5-5-5 file, for example, is BI_RGB on disk but is expected to be described as BI_BITFIELDS
    // with the k555 masks.
    EXPECT_EQ(fields ? DWORD(BI_BITFIELDS) : DWORD(BI_RGB), ds.dsBmih.biCompression);
    if (f.bits == 16 || f.bits == 32) {
      // 32-bit sections made without bit fields are expected to report zero masks.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(fields ? f.masks[i] : 0u, ds.dsBitfields[i]);
    }
    EXPECT_TRUE(SamePicture(picture, ReadBack(dib)));
    EXPECT_TRUE(StandinDibGuardsIntact(dib));
    EXPECT_TRUE(DeleteObject(dib));

    // Without LR_CREATEDIBSECTION the expected result is a device bitmap at the 16-bit display
    // depth, with no bits pointer.
    HBITMAP ddb = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_TRUE(ddb);
    BITMAP bm{};
    ASSERT_EQ(int(sizeof bm), GetObjectA(ddb, sizeof bm, &bm));
    EXPECT_EQ(16, bm.bmBitsPixel) << "the display's depth";
    EXPECT_FALSE(bm.bmBits);
    EXPECT_TRUE(SamePicture(picture, ReadBack(ddb)));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ddb);
    EXPECT_TRUE(old) << "a display bitmap goes into a memory DC";
    // Pixel (1, 0) of the top row is blue in both pictures. GetPixel must agree with the loaded
    // bitmap's top row.
    EXPECT_EQ(picture.at(1, 0), GetPixel(dc, 1, 0));
    // The old bitmap goes back into the DC before the DC and the display bitmap are deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(ddb));
  }
}

// The resource holds the whole .bmp file that Encode wrote, registered as bitmap 301.
TEST_F(ImageTest, ResourcesLoadThroughLoadImageAndLoadBitmap) {
  const Picture picture = Colourful();
  const std::vector<BYTE> file = Encode(picture, kFormats[8]);  // 8 bits
  // The resource points into file, which must outlive every load below.
  const StandinResource resource = {STANDIN_RT_BITMAP, 301, file.data(), DWORD(file.size())};
  StandinRegisterResources(nullptr, &resource, 1);
  HINSTANCE program = GetModuleHandleA(nullptr);
  HBITMAP dib = static_cast<HBITMAP>(LoadImageA(program, MAKEINTRESOURCEA(301), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_TRUE(dib);
  BITMAP bm{};
  GetObjectA(dib, sizeof bm, &bm);
  EXPECT_EQ(8, bm.bmBitsPixel);
  EXPECT_TRUE(SamePicture(picture, ReadBack(dib)));
  DeleteObject(dib);
  HBITMAP loaded = LoadBitmapA(program, MAKEINTRESOURCEA(301));
  ASSERT_TRUE(loaded);
  GetObjectA(loaded, sizeof bm, &bm);
  // The expected depth here is 24 bits, although the resource itself has 8.
  EXPECT_EQ(24, bm.bmBitsPixel) << "LoadBitmap keeps its 24-bit DIB section";
  EXPECT_TRUE(SamePicture(picture, ReadBack(loaded)));
  DeleteObject(loaded);
  // Clearing the error first proves the code read below comes from the failing call.
  SetLastError(0);
  // Only 301 was registered, so 302 must not be found.
  EXPECT_FALSE(LoadImageA(program, MAKEINTRESOURCEA(302), IMAGE_BITMAP, 0, 0, 0));
  EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
}

TEST_F(ImageTest, SizesStretchAndMonochromeAndColourMapping) {
  const Picture picture = Colourful();
  // The 8-bit file is the source for every case. A cx or cy of 0 keeps the file's own size.
  const std::string path = Write(Encode(picture, kFormats[8]));
  struct Case {
    const char *what;
    int cx, cy;
    UINT flags;
    WORD bits;
  } cases[] = {
      {"twice as large", 10, 6, LR_CREATEDIBSECTION, 8},
      {"narrower, same height", 3, 0, LR_CREATEDIBSECTION, 8},
      {"a display bitmap twice as tall", 0, 6, 0, 16},
      {"monochrome display bitmap", 0, 0, LR_MONOCHROME, 1},
      {"monochrome DIB section", 0, 0, LR_MONOCHROME | LR_CREATEDIBSECTION, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, c.cx, c.cy, LR_LOADFROMFILE | c.flags));
    ASSERT_TRUE(bitmap);
    const Picture got = ReadBack(bitmap);
    // The depth is read after ReadBack and compared with the case's expected depth.
    EXPECT_EQ(c.bits, [&] {
      BITMAP bm{};
      GetObjectA(bitmap, sizeof bm, &bm);
      return bm.bmBitsPixel;
    }());
    // Zero sizes mean the file's own size, which is 5 x 3.
    const int width = c.cx ? c.cx : picture.width, height = c.cy ? c.cy : picture.height;
    ASSERT_EQ(width, got.width);
    ASSERT_EQ(height, got.height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The expected image is sampled by nearest neighbour. With width 10, x = 3 maps to 3 * 5 /
        // 10 = 1.
        COLORREF want = picture.at(x * picture.width / width, y * picture.height / height);
        if (c.bits == 1)  // the nearer of black and white: white for two full channels or more
          want = (GetRValue(want) + GetGValue(want) + GetBValue(want)) / 255 >= 2 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        // Yellow, for example, sums to 510, and 510 / 255 = 2 gives white. Red gives 255 / 255 =
        // 1, so it becomes black.
        EXPECT_EQ(want, got.at(x, y)) << x << ", " << y;
      }
    DeleteObject(bitmap);
  }
  // LR_LOADTRANSPARENT: the first pixel's table entry becomes the window colour.
  Picture first = picture;
  // The file is bottom-up, so this pixel is the first one stored in the file. It becomes the first
  // entry in file order whose table colour is replaced.
  first.pixels[size_t(picture.height - 1) * picture.width] = RGB(0, 255, 0);  // the bottom-left pixel
  const std::string path2 = Write(Encode(first, kFormats[8]), "transparent.bmp");
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path2.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_LOADTRANSPARENT | LR_CREATEDIBSECTION));
  ASSERT_TRUE(bitmap);
  const Picture got = ReadBack(bitmap);
  // Every green pixel, not only the first, should take the window colour, because they all share
  // the one table entry.
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(first.pixels[i] == RGB(0, 255, 0) ? GetSysColor(COLOR_WINDOW) : first.pixels[i], got.pixels[i]) << i;
  DeleteObject(bitmap);
}

TEST_F(ImageTest, DamagedFilesFailAndShortOnesLoadWhatTheyHold) {
  const Picture picture = Colourful();
  // The good file is 24 bits, bottom-up, 54 header bytes plus three 16-byte rows.
  const std::vector<BYTE> good = Encode(picture, kFormats[0]);
  struct Case {
    const char *what;
    size_t at;  // byte to change, or the size to cut the file to
    int value;  // -1: cut the file
  } cases[] = {
      {"not a bitmap file", 0, 'X'},        {"a header size of 0", 14, 0},
      {"no width", 18, 0},                  {"3 bits a pixel", 28, 3},
      {"an unknown compression", 30, 9},    {"bits beyond the end", 13, 0x40},
      {"only the file header", 20, -1},     {"bits offset at the very end", good.size(), -2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> bad = good;
    // There are three kinds of damage: cut the file, point the bits offset at its end, or
    // overwrite one byte. Byte 14 is the header size, 18 the width, 28 the bit count and 30 the
    // compression. Byte 13 is the high byte of the bits offset, so 0x40 there pushes it far past
    // the end.
    if (c.value == -1)
      bad.resize(c.at);
    else if (c.value == -2)
      Set32(&bad, 10, DWORD(bad.size()));
    else
      bad[c.at] = BYTE(c.value);
    const std::string path = Write(bad, "bad.bmp");
    SetLastError(0);
    // Every damaged file must fail with ERROR_INVALID_DATA.
    EXPECT_FALSE(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError());
  }
  // RLE bits that are top-down, and bit fields whose masks the file lacks.
  std::vector<BYTE> rle = Encode(picture, kFormats[11]);
  // Byte 22 is biHeight (14 + 8). A negative height makes the RLE file top-down.
  Set32(&rle, 22, DWORD(-picture.height));
  SetLastError(0);
  EXPECT_FALSE(LoadImageA(nullptr, Write(rle, "rle.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError());
  // The 5-6-5 file is cut after its 40-byte header plus 8 bytes, which is two of its three masks.
  // No error code is checked for this case.
  std::vector<BYTE> masks = Encode(picture, kFormats[7]);
  masks.resize(14 + 40 + 8);
  EXPECT_FALSE(LoadImageA(nullptr, Write(masks, "masks.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));

  // A file that ends early: the rows it holds (the bottom one first), black above.
  std::vector<BYTE> cut = good;
  // The 102-byte file becomes 70 bytes and keeps only the first stored row. Because the file is
  // bottom-up, that row is picture row 2.
  cut.resize(cut.size() - 16 * 2);  // two of the three 16-byte rows missing
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, Write(cut, "cut.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_TRUE(bitmap);
  const Picture got = ReadBack(bitmap);
  for (int x = 0; x < picture.width; ++x) {
    // Only the kept bottom row and the black top row are checked. The middle row is not.
    EXPECT_EQ(picture.at(x, 2), got.at(x, 2));
    EXPECT_EQ(RGB(0, 0, 0), got.at(x, 0));
  }
  DeleteObject(bitmap);

  SetLastError(0);
  EXPECT_FALSE(LoadImageA(nullptr, (dir_ + "/missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
  // A null file name and the enhanced-metafile type must both fail. Only the file that does not
  // exist has its error code checked.
  EXPECT_FALSE(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  EXPECT_FALSE(LoadImageA(nullptr, "x.bmp", IMAGE_ENHMETAFILE, 0, 0, LR_LOADFROMFILE));
}

TEST_F(ImageTest, IconsAndCursorsAreTheSystems) {
  // The system ids given to LoadImageA must return the very handles that LoadIconA and LoadCursorA
  // give.
  EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), LoadImageA(nullptr, IDI_APPLICATION, IMAGE_ICON, 0, 0, LR_SHARED));
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  // Icon files are not loaded from disk, so this load must fail.
  EXPECT_FALSE(LoadImageA(nullptr, "app.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

// GetDIBits: the description of a bitmap, the layouts it writes, the lines it copies.
TEST_F(ImageTest, GetDIBitsDescribesAndReadsBitmaps) {
  // One memory DC serves every GetDIBits and SetDIBits call in this test and is deleted at its
  // end.
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    const char *what;
    HBITMAP bitmap;
    WORD bits;
    DWORD compression;
    DWORD masks[3];
  };
  BITMAPINFO rgb{};
  rgb.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, 3, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  // The 16-bit BI_RGB section is expected to be described back as BI_RGB, with no masks.
  HBITMAP dib555 = CreateDIBSection(dc, &rgb, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const Case cases[] = {
      {"5-6-5 display bitmap", CreateCompatibleBitmap(display, 5, 3), 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}},
      {"5-5-5 DIB section", dib555, 16, BI_RGB, {}},
      {"monochrome bitmap", CreateBitmap(5, 3, 1, 1, nullptr), 1, BI_RGB, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // There is room after the header for masks or a 256-entry table. The zero fill leaves unused
    // masks at 0.
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[256];
    } info{};
    info.header.biSize = sizeof info.header;
    // Null bits and zero lines ask GetDIBits only to fill in the header.
    ASSERT_TRUE(GetDIBits(dc, c.bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
    EXPECT_EQ(5, info.header.biWidth);
    EXPECT_EQ(3, info.header.biHeight);
    EXPECT_EQ(c.bits, info.header.biBitCount);
    EXPECT_EQ(c.compression, info.header.biCompression);
    // The expected size is stride times height. At 16 bits, (80 + 31) / 32 * 4 = 12 and 12 * 3 =
    // 36. At 1 bit, 4 * 3 = 12.
    EXPECT_EQ(DWORD(((5 * c.bits + 31) / 32 * 4) * 3), info.header.biSizeImage);
    if (c.compression == BI_BITFIELDS) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(c.masks[i], info.masks[i]);
    }
  }
  // Bits into the 5-6-5 bitmap come back through each layout a program asks for.
  HBITMAP ddb = cases[0].bitmap;
  const Picture picture = Colourful();
  const std::vector<BYTE> file = Encode(picture, kFormats[0]);
  // The info header starts right after the 14-byte file header. A 24-bit file has no table, so its
  // bits start at byte 54.
  const BITMAPINFO *fileInfo = reinterpret_cast<const BITMAPINFO *>(file.data() + 14);
  ASSERT_EQ(3, SetDIBits(dc, ddb, 0, 3, file.data() + 54, fileInfo, DIB_RGB_COLORS));
  struct Layout {
    const char *what;
    WORD bits;
    DWORD compression;
    DWORD masks[3];
    LONG height;
  } layouts[] = {
      {"32 bits, bottom-up", 32, BI_RGB, {}, 3},        {"24 bits, top-down", 24, BI_RGB, {}, -3},
      {"16 bits 5-5-5", 16, BI_RGB, {}, 3},              {"16 bits 5-6-5", 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}, 3},
      {"32 bits, red low", 32, BI_BITFIELDS, {kBgr[0], kBgr[1], kBgr[2]}, -3},
  };
  for (const Layout &l : layouts) {
    SCOPED_TRACE(l.what);
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    // The header describes the buffer layout wanted. The masks after it count only with
    // BI_BITFIELDS.
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, l.height, 1, l.bits, l.compression, 0, 0, 0, 0, 0};
    memcpy(info.masks, l.masks, sizeof info.masks);
    // Rows of 64 bytes are more than any stride here, the widest being 20 bytes for five 32-bit
    // pixels.
    std::vector<BYTE> out(64 * 3, 0);
    ASSERT_EQ(3, GetDIBits(dc, ddb, 0, 3, out.data(), reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS));
    // BI_RGB means 5-5-5 at 16 bits and 8-8-8 at 32 bits.
    const DWORD *masks = l.compression == BI_BITFIELDS ? l.masks : l.bits == 16 ? k555 : k888;
    const size_t stride = (5 * l.bits + 31) / 32 * 4;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // A top-down buffer has picture row y at row y, and a bottom-up one has it at row 2 - y.
        // Every depth here is a whole number of bytes, so x * bits / 8 is exact.
        const BYTE *p = &out[size_t(l.height < 0 ? y : 2 - y) * stride + x * l.bits / 8];
        const COLORREF c = picture.at(x, y);
        if (l.bits == 24) {
          EXPECT_EQ(c, RGB(p[2], p[1], p[0]));
          continue;
        }
        // Every channel of kColours is 0 or 255, so the pass through the 5-6-5 bitmap loses
        // nothing and Field gives the exact expected value.
        const DWORD want = Field(GetRValue(c), masks[0]) | Field(GetGValue(c), masks[1]) | Field(GetBValue(c), masks[2]);
        // The pixel bytes are put together little-endian.
        const DWORD got = l.bits == 16 ? DWORD(p[0] | p[1] << 8) : DWORD(p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24);
        EXPECT_EQ(want, got) << x << ", " << y;
      }
  }
  // Lines from the second scan line up; a line count past the end copies what there is.
  std::vector<DWORD> two(5 * 3, 0xDEADBEEF);
  BITMAPINFO info32{};
  info32.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, 3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(2, GetDIBits(dc, ddb, 1, 9, two.data(), &info32, DIB_RGB_COLORS));
  for (int x = 0; x < 5; ++x) {
    // A 32-bit BI_RGB pixel holds blue in its low byte, then green, then red.
    auto bgrx = [](COLORREF c) { return DWORD(GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16); };
    EXPECT_EQ(bgrx(picture.at(x, 1)), two[x]) << "buffer row 0: scan line 1, the middle row";
    EXPECT_EQ(bgrx(picture.at(x, 0)), two[5 + x]) << "buffer row 1: scan line 2, the top row";
    EXPECT_EQ(0xDEADBEEFu, two[10 + x]) << "the third row of the buffer stays";
  }
  // Indexed bits of an indexed bitmap's own depth come with its colour table; other depths fail.
  HBITMAP eight = static_cast<HBITMAP>(LoadImageA(nullptr, Write(Encode(picture, kFormats[8])).c_str(), IMAGE_BITMAP,
                                                  0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[256];
  } indexed{};
  // The height of -3 asks for top-down rows, so indices[x] is in the top picture row.
  indexed.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, -3, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // Each 8-bit row of 5 bytes rounds up to 8, so three rows need 24 bytes.
  std::vector<BYTE> indices(8 * 3);
  ASSERT_EQ(3, GetDIBits(dc, eight, 0, 3, indices.data(), reinterpret_cast<BITMAPINFO *>(&indexed), DIB_RGB_COLORS));
  // The table that comes back must list the eight colours in the order Encode wrote them.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(kColours[i], RGB(indexed.table[i].rgbRed, indexed.table[i].rgbGreen, indexed.table[i].rgbBlue));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(IndexOf(picture.at(x, 0)), indices[x]);
  // Asking the 8-bit section for 4-bit indices must fail with ERROR_INVALID_PARAMETER.
  indexed.header.biBitCount = 4;
  SetLastError(0);
  EXPECT_EQ(0, GetDIBits(dc, eight, 0, 3, indices.data(), reinterpret_cast<BITMAPINFO *>(&indexed), DIB_RGB_COLORS));
  EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
  // A null DC or a null bitmap must also make GetDIBits return 0.
  EXPECT_EQ(0, GetDIBits(nullptr, eight, 0, 3, indices.data(), reinterpret_cast<BITMAPINFO *>(&info32), DIB_RGB_COLORS))
      << "no device context";
  EXPECT_EQ(0, GetDIBits(dc, nullptr, 0, 3, indices.data(), reinterpret_cast<BITMAPINFO *>(&info32), DIB_RGB_COLORS));
  // This deletes the 5-6-5 display bitmap, the 5-5-5 section and the monochrome bitmap.
  for (const Case &c : cases) DeleteObject(c.bitmap);
  DeleteObject(eight);
  DeleteDC(display);
  DeleteDC(dc);
}

TEST_F(ImageTest, SetDIBitsIntoIndexedBitmapsTakesTheNearestColour) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[4];
  } info{};
  // biClrUsed is 4, so only four table entries follow the header.
  info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 1, 1, 4, BI_RGB, 0, 0, 0, 4, 0};
  // RGBQUAD is stored blue, green, red, so {0, 0, 200} is red 200.
  info.table[0] = RGBQUAD{0, 0, 0, 0}, info.table[1] = RGBQUAD{0, 0, 200, 0};      // black, dark red
  info.table[2] = RGBQUAD{250, 250, 250, 0}, info.table[3] = RGBQUAD{0, 200, 0, 0};  // near white, green
  void *bits = nullptr;
  // The section is made with a null DC. bits then points at its own pixel storage, which is read
  // below.
  HBITMAP target = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(target);
  BITMAPINFO rgb{};
  rgb.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // The pixels are given in blue, green, red order. (10, 10, 240) is nearly pure red and (20, 240,
  // 20) nearly pure green.
  const BYTE pixels[12] = {255, 255, 255, 10, 10, 240, 20, 240, 20, 5, 5, 5};  // white, red, green, black
  ASSERT_EQ(1, SetDIBits(nullptr, target, 0, 1, pixels, &rgb, DIB_RGB_COLORS));
  const BYTE *stored = static_cast<const BYTE *>(bits);
  // The first pixel of each pair takes the high nibble, so indices 2 and 1 make 2 << 4 | 1 = 0x21.
  EXPECT_EQ(0x21, stored[0]) << "white -> 2, red -> 1";
  EXPECT_EQ(0x30, stored[1]) << "green -> 3, black -> 0";
  EXPECT_TRUE(StandinDibGuardsIntact(target));
  DeleteObject(target);
}

}  // namespace
