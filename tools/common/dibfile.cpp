// Packed bitmaps: header checks, derived values, the file reader, palette and painting.
#include <string.h>

#include "dib.h"
#include "dibread.h"

namespace {

// GDI reads at most 256 colour entries: a count above that is refused (kNoColourCount), never
// cut to a smaller table than GDI reads.
constexpr DWORD kMaxColours = 256;
// A sentinel for a refused count. Since no accepted count exceeds 256, 0xFFFF cannot be mistaken
// for a real one.
constexpr WORD kNoColourCount = 0xFFFF;

// A nonzero colours-used field in a full header wins. Otherwise the depth implies a full table: 8
// bits gives 256 and 24 bits gives 0. A full header claiming 300 colours is refused.
WORD ColourCountFor(DWORD headerSize, WORD bitCount, DWORD coloursUsed) {
  if (headerSize == kFullHeaderSize && coloursUsed)
    return coloursUsed <= kMaxColours ? static_cast<WORD>(coloursUsed) : kNoColourCount;
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// The three bit-field masks that follow a full header before the colour table.
DWORD MaskBytes(DWORD headerSize, DWORD compression) {
  // Three DWORD masks (red, green, blue) take 12 bytes. Core headers and other compressions have
  // none.
  return headerSize == kFullHeaderSize && compression == BI_BITFIELDS ? 12 : 0;
}

// A full header's table holds 4-byte blue-green-red-reserved entries; a core header's holds 3-byte
// blue-green-red ones.
DWORD EntrySize(DWORD headerSize) { return headerSize == kFullHeaderSize ? 4 : 3; }

bool DepthFits(bool full, WORD bits, DWORD compression, LONG height, DWORD imageSize) {
  switch (compression) {
    // Core headers reach here only as BI_RGB, so they may use 1, 4, 8 or 24 bits. 16 and 32 bits
    // need the full form.
    case BI_RGB: return bits == 1 || bits == 4 || bits == 8 || bits == 24 || (full && (bits == 16 || bits == 32));
    case BI_BITFIELDS: return full && (bits == 16 || bits == 32);
    // Run-length data is bottom-up and says how many bytes it takes.
    case BI_RLE8: return full && bits == 8 && height > 0 && imageSize != 0;
    case BI_RLE4: return full && bits == 4 && height > 0 && imageSize != 0;
    default: return false;
  }
}

// The limit for the stored pixel bytes and for the 24-bit copy that LoadRgbImage makes.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;

}  // namespace

DibCheck DibParse(const void *packed, size_t size, DibInfo *out) {
  const BYTE *p = static_cast<const BYTE *>(packed);
  if (size < 4) return kDibUnknownFormat;
  // The fields are built locally and copied to out only on success, so a refused bitmap leaves
  // *out unchanged.
  DibInfo info{};
  info.headerSize = DibRead32(p);
  const bool full = info.headerSize == kFullHeaderSize;
  // The declared header size must fit in the buffer before any of its fields are read: 40 bytes
  // for the full form, 12 for the core form.
  if ((!full && info.headerSize != kCoreHeaderSize) || size < info.headerSize) return kDibUnknownFormat;
  DWORD coloursUsed = 0;
  if (full) {
    info.width = static_cast<LONG>(DibRead32(p + 4));
    info.height = static_cast<LONG>(DibRead32(p + 8));
    info.bitCount = DibRead16(p + 14);
    info.compression = DibRead32(p + 16);
    info.imageSize = DibRead32(p + 20);
    coloursUsed = DibRead32(p + 32);
  } else {
    // Core dimensions are unsigned 16-bit, so a core height is never negative.
    info.width = DibRead16(p + 4);
    info.height = DibRead16(p + 6);
    info.bitCount = DibRead16(p + 10);
    info.compression = BI_RGB;
  }
  // The most negative LONG height has no positive LONG counterpart, so it is refused along with
  // zero sizes.
  if (info.width <= 0 || info.height == 0 || info.height == LONG(0x80000000) ||
      !DepthFits(full, info.bitCount, info.compression, info.height, info.imageSize))
    return kDibUnknownFormat;
  info.colorCount = ColourCountFor(info.headerSize, info.bitCount, coloursUsed);
  if (info.colorCount == kNoColourCount) return kDibUnknownFormat;
  // Example: a full 16-bit BI_BITFIELDS header gives 12 + 0 × 4 = 12 bytes, and a core 8-bit
  // header gives 256 × 3 = 768.
  info.tableBytes = MaskBytes(info.headerSize, info.compression) + info.colorCount * EntrySize(info.headerSize);
  if (uint64_t(info.headerSize) + info.tableBytes > size) return kDibUnknownFormat;
  const uint64_t rows = info.height < 0 ? -int64_t(info.height) : info.height;
  // Rows are padded to 4 bytes. A 10-pixel, 4-bit row is (40 + 31) / 32 × 4 = 8 bytes.
  const uint64_t stride = (uint64_t(info.width) * info.bitCount + 31) / 32 * 4;
  // The row size of a 24-bit copy. For 10 pixels it is 30 rounded up to 32 bytes.
  const uint64_t rgbStride = (uint64_t(info.width) * 3 + 3) & ~uint64_t(3);
  // Run-length data has no fixed row size, so its stored byte count is used instead.
  info.pixelBytes = info.compression == BI_RLE8 || info.compression == BI_RLE4 ? info.imageSize : stride * rows;
  if (info.pixelBytes > kMaxImageBytes || rgbStride * rows > kMaxImageBytes) return kDibUnknownFormat;
  *out = info;
  return kDibSound;
}

// Reads the header again rather than taking a DibInfo. For a bitmap that DibParse accepted, the
// refusal sentinel cannot come back.
WORD DibColorCount(const void *packed) {
  const BYTE *p = static_cast<const BYTE *>(packed);
  DWORD headerSize = DibRead32(p);
  if (headerSize == kFullHeaderSize) return ColourCountFor(headerSize, DibRead16(p + 14), DibRead32(p + 32));
  return ColourCountFor(headerSize, DibRead16(p + 10), 0);
}

DWORD DibPaletteSize(const void *packed) {
  return DWORD(DibColorCount(packed)) * EntrySize(DibRead32(static_cast<const BYTE *>(packed)));
}

const BYTE *DibBits(const void *packed) {
  const BYTE *p = static_cast<const BYTE *>(packed);
  DWORD headerSize = DibRead32(p);
  DWORD compression = headerSize == kFullHeaderSize ? DibRead32(p + 16) : BI_RGB;
  // The pixels follow the header, then any masks, then the colour table.
  return p + headerSize + MaskBytes(headerSize, compression) + DibPaletteSize(p);
}

LONG DibHeight(const void *packed) {
  const BYTE *p = static_cast<const BYTE *>(packed);
  return DibRead32(p) == kFullHeaderSize ? static_cast<LONG>(DibRead32(p + 8)) : LONG(DibRead16(p + 6));
}

// Only the file header's "BM" magic is checked. The pixels are located by DibBits, not by the
// offset in the file header.
HGLOBAL ReadDibFile(FILE *stream) {
  if (!stream || fseek(stream, 0, SEEK_END) != 0) return nullptr;
  long size = ftell(stream);
  BYTE fileHeader[kBitmapFileHeaderSize];
  // The size must exceed 14 bytes, so at least one byte of packed bitmap follows the file header.
  if (size <= long(kBitmapFileHeaderSize) || fseek(stream, 0, SEEK_SET) != 0 ||
      fread(fileHeader, sizeof fileHeader, 1, stream) != 1 || DibRead16(fileHeader) != kBitmapFileMagic)
    return nullptr;
  const size_t packedSize = size_t(size) - kBitmapFileHeaderSize;
  // GHND gives movable, zero-filled memory. The caller gets it unlocked and locks it to use it.
  HGLOBAL memory = GlobalAlloc(GHND, size_t(size));
  if (!memory) return nullptr;
  BYTE *p = static_cast<BYTE *>(GlobalLock(memory));
  DibInfo info;
  // The checks run in order: read, parse, then confirm that the pixel data ends within the bytes
  // read. A failure at any step frees the block.
  bool ok = p && fread(p, packedSize, 1, stream) == 1 && DibParse(p, packedSize, &info) == kDibSound &&
            uint64_t(DibBits(p) - p) + info.pixelBytes <= packedSize;
  if (p) GlobalUnlock(memory);
  if (!ok) {
    GlobalFree(memory);
    return nullptr;
  }
  return memory;
}

int CreateDibPalette(HGLOBAL dib, HPALETTE *palette) {
  // Returns 0 and leaves *palette unchanged when the bitmap cannot be locked or has no colour
  // table.
  const BYTE *p = dib ? static_cast<const BYTE *>(GlobalLock(dib)) : nullptr;
  if (!p) return 0;
  const WORD count = DibColorCount(p);
  // The block holds the version and count words, then four bytes for each entry.
  HGLOBAL block = count ? GlobalAlloc(GHND, DWORD(count) * 4 + 8) : nullptr;
  LOGPALETTE *logical = block ? static_cast<LOGPALETTE *>(GlobalLock(block)) : nullptr;
  if (!logical) {
    if (block) GlobalFree(block);
    GlobalUnlock(dib);
    return 0;
  }
  const DWORD headerSize = DibRead32(p);
  const DWORD entry = EntrySize(headerSize);
  // The table starts after the header and any bit-field masks.
  const BYTE *table = p + headerSize + MaskBytes(headerSize, headerSize == kFullHeaderSize ? DibRead32(p + 16) : BI_RGB);
  logical->palVersion = 0x300;
  logical->palNumEntries = count;
  PALETTEENTRY *entries = logical->palPalEntry;
  for (DWORD i = 0; i < count; ++i) {
    // Stored entries are blue, green, red, so the offsets +2, +1, +0 reorder them into the
    // palette's red, green, blue.
    entries[i].peRed = table[i * entry + 2];
    entries[i].peGreen = table[i * entry + 1];
    entries[i].peBlue = table[i * entry];
    entries[i].peFlags = 0;
  }
  *palette = CreatePalette(logical);
  // The temporary block is only needed for CreatePalette, so it is freed straight away.
  GlobalUnlock(block);
  GlobalFree(block);
  GlobalUnlock(dib);
  return 1;
}

int PaintDib(HDC dc, const RECT *destination, HGLOBAL dib, const RECT *source, HPALETTE palette) {
  const BYTE *p = dib ? static_cast<const BYTE *>(GlobalLock(dib)) : nullptr;
  if (!p) return 0;
  const BYTE *bits = DibBits(p);
  const BITMAPINFO *header = reinterpret_cast<const BITMAPINFO *>(p);
  if (palette) {
    // TRUE selects the palette as a background palette.
    SelectPalette(dc, palette, TRUE);
    RealizePalette(dc);
  }
  // COLORONCOLOR drops rows and columns when shrinking instead of blending them.
  SetStretchBltMode(dc, COLORONCOLOR);
  const int width = destination->right - destination->left, height = destination->bottom - destination->top;
  const int sourceWidth = source->right - source->left, sourceHeight = source->bottom - source->top;
  int result;
  if (width == sourceWidth && height == sourceHeight) {
    // Scan lines count from the bottom; every line of the bitmap is handed over.
    const LONG stored = DibHeight(p);
    const LONG rows = stored < 0 ? -stored : stored;
    // SetDIBitsToDevice counts source rows from the bottom, while the rectangle counts from the
    // top. For 100 rows and a source bottom of 40, the source y is 60.
    result = SetDIBitsToDevice(dc, destination->left, destination->top, width, height, source->left,
                               rows - source->bottom, 0, UINT(rows), bits, header, DIB_RGB_COLORS);
  } else {
    result = StretchDIBits(dc, destination->left, destination->top, width, height, source->left, source->top,
                           sourceWidth, sourceHeight, bits, header, DIB_RGB_COLORS, SRCCOPY);
  }
  GlobalUnlock(dib);
  return result;
}
