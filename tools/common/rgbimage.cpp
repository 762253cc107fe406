// LoadRgbImage: the file is mapped, GDI converts its pixels into a 24-bit DIB section, and the
// section's rows are copied out as packed red-green-blue rows.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "dib.h"
#include "dibread.h"

// On 32-bit builds the record must be exactly three 4-byte fields with no padding.
static_assert(sizeof(void *) != 4 || sizeof(RgbImage) == 12, "image record layout");

namespace {

// Everything a load has taken so far.
struct ImageLoad {
  // Release frees whichever fields are set, so Convert may return at any step and the caller still
  // cleans up once.
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  const BYTE *view = nullptr;
  BITMAPINFOHEADER *working = nullptr;  // the source header in full form, then masks and colours
  HDC memoryDc = nullptr;
  BITMAPINFOHEADER *rgbHeader = nullptr;
  HBITMAP section = nullptr;
};

// The memory DC is deleted before the section it has selected, because GDI will not delete a
// bitmap that is still selected into a DC.
void Release(ImageLoad &load) {
  if (load.memoryDc) DeleteDC(load.memoryDc);
  if (load.section) DeleteObject(load.section);
  if (load.rgbHeader) LocalFree(load.rgbHeader);
  if (load.working) LocalFree(load.working);
  if (load.view) UnmapViewOfFile(load.view);
  if (load.mapping) CloseHandle(load.mapping);
  if (load.file != INVALID_HANDLE_VALUE) CloseHandle(load.file);
}

RgbImage *Fail(const char *message) {
  // The box is owned by whichever window has focus, or by none when no window does.
  MessageBoxA(GetFocus(), message, "Error", MB_OK);
  return nullptr;
}

// Builds the working header: the full form of the source's header followed by its bit-field
// masks and its colour table in 4-byte entries.
bool BuildWorkingHeader(ImageLoad &load, const BYTE *header, const DibInfo &info) {
  // Taking the colour entries away from tableBytes leaves the mask bytes: 12 with BI_BITFIELDS, 0
  // otherwise.
  const DWORD maskBytes = info.headerSize == kFullHeaderSize ? info.tableBytes - info.colorCount * 4u : 0;
  load.working = static_cast<BITMAPINFOHEADER *>(
      LocalAlloc(LMEM_FIXED, sizeof(BITMAPINFOHEADER) + maskBytes + info.colorCount * 4u + 4));
  if (!load.working) return false;
  BITMAPINFOHEADER &w = *load.working;
  // Core headers are widened to the full form, with 3-byte entries becoming 4-byte ones. The
  // memset leaves compression at BI_RGB.
  if (info.headerSize == kCoreHeaderSize) {
    memset(&w, 0, sizeof w);
    w.biSize = sizeof(BITMAPINFOHEADER);
    w.biWidth = info.width;
    w.biHeight = info.height;
    w.biPlanes = DibRead16(header + 8);
    w.biBitCount = info.bitCount;
    w.biClrImportant = info.colorCount;
    BYTE *entries = reinterpret_cast<BYTE *>(&w + 1);
    const BYTE *stored = header + kCoreHeaderSize;
    for (DWORD i = 0; i < info.colorCount; ++i) {
      memcpy(entries + 4 * i, stored + 3 * i, 3);
      entries[4 * i + 3] = 0;
    }
  } else {
    // A full header is copied as stored, with its masks and table.
    memcpy(&w, header, kFullHeaderSize + info.tableBytes);
  }
  // biSizeImage may legitimately be 0 for BI_RGB; it is filled in from the parsed size.
  if (w.biSizeImage == 0) w.biSizeImage = static_cast<DWORD>(info.pixelBytes);
  // The table holds exactly colorCount entries.
  w.biClrUsed = info.colorCount;
  return true;
}

RgbImage *Convert(ImageLoad &load, const char *displayName) {
  // Each step runs only if the one before it succeeded. The single check below catches a failure
  // at any of them.
  if (load.file != INVALID_HANDLE_VALUE) load.mapping = CreateFileMappingA(load.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (load.mapping) load.view = static_cast<const BYTE *>(MapViewOfFile(load.mapping, FILE_MAP_READ, 0, 0, 0));
  DWORD high = 0;
  const DWORD size = load.view ? GetFileSize(load.file, &high) : 0;
  // Files of 4 GiB or more, where high is nonzero, are refused.
  if (!load.view || high != 0 || size == INVALID_FILE_SIZE) {
    std::string text = std::string("Failed to open DIB file ") + displayName + ".\n";
    return Fail(text.c_str());
  }

  // With a file header the pixels lie where it says; without one they follow the colour table.
  const BYTE *base = load.view;
  // A file header is recognised only by its "BM" magic. Without one, the file is treated as a
  // packed bitmap.
  const bool fileHeader = size >= 2 && DibRead16(base) == kBitmapFileMagic;
  const DWORD headerAt = fileHeader ? kBitmapFileHeaderSize : 0;
  DibInfo info;
  // The size is checked against the header offset before the subtraction, so the remaining length
  // cannot wrap.
  if (size < headerAt || DibParse(base + headerAt, size - headerAt, &info) != kDibSound)
    return Fail("Unknown DIB file format.");
  // With a file header, the pixel offset is the DWORD at byte 10. Without one, the pixels follow
  // the header and table directly.
  const uint64_t bitsAt = fileHeader ? DibRead32(base + 10) : uint64_t(info.headerSize) + info.tableBytes;
  // Adding in 64 bits keeps a huge offset from wrapping past the file size.
  if (bitsAt + info.pixelBytes > size) return Fail("Image file conversion error.");
  if (!BuildWorkingHeader(load, base + headerAt, info)) return Fail("Out of memory.");

  // A 24-bit bottom-up section of the image's size, whichever way up the file stores it.
  const LONG width = info.width, rows = info.height < 0 ? -info.height : info.height;
  // A memory DC compatible with the screen, used to hold the section.
  load.memoryDc = CreateCompatibleDC(nullptr);
  load.rgbHeader = static_cast<BITMAPINFOHEADER *>(LocalAlloc(LPTR, sizeof(BITMAPINFOHEADER) + 4));
  if (!load.memoryDc || !load.rgbHeader) return Fail("Out of memory.");
  BITMAPINFOHEADER &rgb = *load.rgbHeader;
  rgb.biSize = sizeof(BITMAPINFOHEADER);
  rgb.biWidth = width;
  // A positive height makes the section bottom-up, matching RgbImage's bottom-row-first order.
  rgb.biHeight = rows;
  rgb.biPlanes = 1;
  rgb.biBitCount = 24;
  rgb.biCompression = BI_RGB;
  // Unpadded bytes: a 10 × 2 image gives 60, which is the size of the output buffer.
  rgb.biSizeImage = static_cast<DWORD>(rows) * width * 3;
  void *sectionBits = nullptr;
  load.section = CreateDIBSection(load.memoryDc, reinterpret_cast<const BITMAPINFO *>(&rgb), DIB_RGB_COLORS,
                                  &sectionBits, nullptr, 0);
  if (!load.section || !sectionBits || !SelectObject(load.memoryDc, load.section)) return Fail("Out of memory.");
  // SetDIBits converts every source row from the working header's format into the section's 24-bit
  // format.
  if (!SetDIBits(load.memoryDc, load.section, 0, static_cast<UINT>(rows), base + bitsAt,
                 reinterpret_cast<const BITMAPINFO *>(load.working), DIB_RGB_COLORS))
    return Fail("Image file conversion error.");
  // GDI must finish drawing into the section before its bits are read directly.
  GdiFlush();

  uint8_t *data = static_cast<uint8_t *>(malloc(rgb.biSizeImage));
  RgbImage *image = data ? static_cast<RgbImage *>(malloc(sizeof(RgbImage))) : nullptr;
  if (!image) {
    free(data);
    return Fail("Out of memory.");
  }
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);  // section rows are 4-byte aligned
  for (LONG y = 0; y < rows; ++y) {
    const BYTE *in = static_cast<const BYTE *>(sectionBits) + size_t(y) * stride;
    // Output rows are packed at width × 3 bytes; the section rows above carry padding.
    uint8_t *out = data + size_t(y) * width * 3;
    for (LONG x = 0; x < width; ++x, in += 3, out += 3) {
      // The section stores blue, green, red; the output wants red, green, blue. A pixel 10 20 30
      // becomes 30 20 10.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  image->width = width;
  image->height = rows;
  image->data = data;
  return image;
}

// The file handle belongs to the ImageLoad, so Release closes it on every path, whether or not an
// image was made.
RgbImage *Load(HANDLE file, const char *displayName) {
  ImageLoad load;
  load.file = file;
  RgbImage *image = Convert(load, displayName);
  Release(load);
  return image;
}

}  // namespace

RgbImage *LoadRgbImage(const char *fileName) {
  return Load(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), fileName);
}

RgbImage *LoadRgbImageW(const WCHAR *fileName) {
  std::string shown;
  // This copy is used only in messages: characters outside ASCII, and NUL, become '?'.
  for (const WCHAR *p = fileName; *p; ++p) shown.push_back(*p > 0 && *p < 0x80 ? static_cast<char>(*p) : '?');
  return Load(CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              shown.c_str());
}

void FreeRgbImage(RgbImage *image) {
  // A null image is accepted and ignored.
  if (!image) return;
  free(image->data);
  free(image);
}
