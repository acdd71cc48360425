/*
 * Builds and uses an index of the restart intervals in a baseline JPEG sheet. indexPhotoSheet
 * reads the segments before the scan with readHeader. It then walks the scan data through
 * ByteReader, recording the offset after each restart marker and after the end marker, and keeps
 * the header bytes. pieceIndexed checks that a square piece falls on whole intervals. pieceJpeg
 * splices the patched header and the piece's intervals into a JPEG of its own. The index is all or
 * nothing: any failed check resets it to a default SheetIndex whose usable is false.
 */
#include "viewer/sheet_index.h"

#include <cstdint>
#include <cstdio>

namespace {

// Bytes of a file read in blocks, with the offset of the next byte.
class ByteReader {
 public:
  explicit ByteReader(std::FILE* file) : file_(file) {}
  // Refills the 64 KiB buffer when it is used up; offset_ sums the sizes of earlier blocks, so
  // offset() is the file position of the next byte next() will return.
  bool next(unsigned char& byte) {
    if (at_ == size_) {
      offset_ += size_;
      size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
      at_ = 0;
      if (size_ == 0) return false;
    }
    byte = buffer_[at_++];
    return true;
  }
  std::uint64_t offset() const { return offset_ + at_; }

 private:
  std::FILE* file_;
  unsigned char buffer_[1 << 16];
  std::size_t size_ = 0, at_ = 0;
  std::uint64_t offset_ = 0;
};

bool read16(ByteReader& in, unsigned& value) {
  unsigned char hi, lo;
  if (!in.next(hi) || !in.next(lo)) return false;
  // Big-endian, as JPEG stores lengths and sizes: bytes 0x01 0x2C give 300.
  value = (hi << 8) | lo;
  return true;
}

// The segments before the scan: frame size and sampling, restart interval,
// one scan of every component. Leaves `in` at the scan data.
bool readHeader(ByteReader& in, SheetIndex& index, long long& width, long long& height) {
  unsigned char b0, b1;
  if (!in.next(b0) || !in.next(b1) || b0 != 0xFF || b1 != 0xD8) return false;
  int components = 0;
  for (;;) {
    unsigned char byte, marker;
    if (!in.next(byte) || byte != 0xFF) return false;
    // Offset of the marker's 0xFF, kept for the frame header so pieceJpeg can patch its size
    // fields.
    const std::uint64_t markerAt = in.offset() - 1;
    do {
      if (!in.next(marker)) return false;
    } while (marker == 0xFF);
    unsigned length;
    // The length counts its own two bytes, so the body is length - 2; a length under 2 is
    // malformed.
    if (!read16(in, length) || length < 2) return false;
    std::vector<unsigned char> body(length - 2);
    for (unsigned char& c : body)
      if (!in.next(c)) return false;
    if (marker == 0xC0 || marker == 0xC1) {  // sequential Huffman frame
      if (body.size() < 6) return false;
      index.frameAt = markerAt;
      // Frame body: precision, height, width, component count, then id, sampling and table per
      // component. Sampling 0x11 is 1 x 1, which keeps the unit at 8 pixels as mcuSize assumes.
      height = (body[1] << 8) | body[2];
      width = (body[3] << 8) | body[4];
      components = body[5];
      if (components != 1 && components != 3) return false;
      if (body.size() < 6u + 3u * components) return false;
      for (int c = 0; c < components; ++c)
        if (body[6 + 3 * c + 1] != 0x11) return false;  // subsampled colour: tiles would share blocks
    } else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return false;  // progressive, lossless or arithmetic coded
    } else if (marker == 0xDD) {
      if (body.size() < 2) return false;
      index.restartInterval = (body[0] << 8) | body[1];
    } else if (marker == 0xDA) {
      // The first scan header ends the walk. It must name every component of the frame, so the
      // sheet's data is one interleaved scan; other segments, such as tables, are read past.
      return components > 0 && !body.empty() && body[0] == components;
    }
  }
}

}  // namespace

bool indexPhotoSheet(const std::string& path, int tileSize, SheetIndex& index) {
  index = SheetIndex();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  ByteReader in(file);
  long long width = 0, height = 0;
  bool ok = readHeader(in, index, width, height) && index.restartInterval > 0 && width > 0 && height > 0;
  const std::uint64_t dataAt = in.offset();
  // Units per row, rounded up: width 1000 gives 125 units of 8 pixels.
  index.mcusPerRow = (width + index.mcuSize - 1) / index.mcuSize;
  // Units in the image divided by units per interval, rounded up: 1024 x 800 with interval 4 gives
  // 128 x 100 = 12800 units, 3200 intervals.
  const long long intervals = ok ? ((height + index.mcuSize - 1) / index.mcuSize * index.mcusPerRow +
                                    index.restartInterval - 1) / index.restartInterval
                                 : 0;
  // Each tile's share of a row must be whole intervals, and no interval may span two rows. Tile
  // 256 with interval 4 gives 32 units, 8 intervals. A width of 1000 (125 units) fails, since 125
  // is not a multiple of 4.
  ok = ok && tileSize % index.mcuSize == 0 && (tileSize / index.mcuSize) % index.restartInterval == 0 &&
       index.mcusPerRow % index.restartInterval == 0;
  if (ok) {
    // Interval 0 starts at the scan data itself; each later entry is the offset just past a
    // restart marker.
    index.intervalStart.push_back(static_cast<std::uint32_t>(dataAt));
    unsigned char byte;
    bool ended = false;
    while (ok && !ended && in.next(byte)) {
      if (byte != 0xFF) continue;
      // Offsets are kept in 32 bits, so reaching that range abandons the index.
      if (in.offset() >= UINT32_MAX) {
        ok = false;
        break;
      }
      unsigned char marker;
      if (!in.next(marker)) break;
      if (marker == 0x00) continue;  // a stuffed 0xFF of the data
      const long long k = static_cast<long long>(index.intervalStart.size());
      if (marker == 0xD9) {
        // Like every restart entry, the end entry lies 2 bytes past its interval's data, so
        // pieceJpeg subtracts 2 for every interval alike.
        index.intervalStart.push_back(static_cast<std::uint32_t>(in.offset()));
        ended = true;
      } else if (marker == 0xD0 + (k - 1) % 8 && k < intervals) {
        index.intervalStart.push_back(static_cast<std::uint32_t>(in.offset()));
      } else {
        ok = false;  // another scan, a marker out of turn or too many intervals
      }
    }
    // Exactly one offset per interval plus the end entry.
    ok = ok && ended && static_cast<long long>(index.intervalStart.size()) == intervals + 1;
  }
  if (ok) {
    // The bytes before the scan are reread as the header every piece reuses.
    index.header.resize(dataAt);
    ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(&index.header[0], 1, dataAt, file) == dataAt;
  }
  std::fclose(file);
  index.usable = ok;
  if (!ok) index = SheetIndex();
  return ok;
}

bool pieceIndexed(const SheetIndex& index, long long x, long long y, int size) {
  // unit is the width in pixels of one interval in a row, e.g. 8 x 4 = 32. x and size must be
  // whole units, y whole block rows, and the piece must end inside the row.
  const long long unit = static_cast<long long>(index.mcuSize) * index.restartInterval;
  return index.usable && size > 0 && x >= 0 && y >= 0 && x % unit == 0 && size % unit == 0 && y % index.mcuSize == 0 &&
         size % index.mcuSize == 0 && (x + size) / index.mcuSize <= index.mcusPerRow &&
         ((y + size) / index.mcuSize) * index.mcusPerRow / index.restartInterval <
             static_cast<long long>(index.intervalStart.size());
}

bool pieceJpeg(std::FILE* sheet, const SheetIndex& index, long long x, long long y, int size, std::string& jpeg) {
  if (!pieceIndexed(index, x, y, size)) return false;
  jpeg = index.header;
  // The frame header's height and width become the piece's.
  for (int i = 0; i < 2; ++i) {
    // From the marker, bytes 5 and 6 hold the height and bytes 7 and 8 the width, big-endian: size
    // 256 writes 01 00 into both.
    jpeg[index.frameAt + 5 + 2 * i] = static_cast<char>(size >> 8);
    jpeg[index.frameAt + 6 + 2 * i] = static_cast<char>(size & 0xFF);
  }
  // Intervals per block row of the piece: 256 / 8 / 4 = 8.
  const long long perRow = size / index.mcuSize / index.restartInterval;
  int restarts = 0;
  for (long long row = y / index.mcuSize; row < (y + size) / index.mcuSize; ++row) {
    // First interval of this row: row 3, mcusPerRow 128, x 256 gives (384 + 32) / 4 = 104.
    const long long first = (row * index.mcusPerRow + x / index.mcuSize) / index.restartInterval;
    for (long long k = first; k < first + perRow; ++k) {
      // Markers are renumbered from RST0 between the piece's intervals, since its decoder counts
      // them from its own start, not the sheet's.
      if (restarts > 0) {
        jpeg += static_cast<char>(0xFF);
        jpeg += static_cast<char>(0xD0 + (restarts - 1) % 8);
      }
      ++restarts;
      // The interval's data, without the marker that ends it.
      const std::uint64_t from = index.intervalStart[k], to = index.intervalStart[k + 1] - 2;
      if (to < from) return false;
      const std::size_t at = jpeg.size();
      jpeg.resize(at + (to - from));
      if (std::fseek(sheet, static_cast<long>(from), SEEK_SET) != 0 ||
          std::fread(&jpeg[at], 1, to - from, sheet) != to - from)
        return false;
    }
  }
  // The end-of-image marker closes the piece.
  jpeg += static_cast<char>(0xFF);
  jpeg += static_cast<char>(0xD9);
  return true;
}
