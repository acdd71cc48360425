// Where each tile's data lies in a photograph sheet written with a restart
// marker at the start of every tile's share of a row of blocks (the demo
// sheet is written so). Such a tile is a small JPEG file of its own: the
// sheet's tables, then the tile's restart intervals, so it is decoded
// without reading the sheet above it. Any other sheet has no usable index
// and is read from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SheetIndex {
  bool usable = false;
  std::string header;  // the sheet's bytes up to its scan data
  std::size_t frameAt = 0;  // offset of the frame header (size patched per tile)
  int mcuSize = 8;          // side of a block row's unit: no subsampled colour
  long long mcusPerRow = 0;
  int restartInterval = 0;
  // Where restart interval k starts; one more entry, past the last: 2 past
  // the end of the scan data, as if a marker followed. 32 bits: a file of
  // 4 GB or more gets no index.
  std::vector<std::uint32_t> intervalStart;
};

// Scans the sheet's markers. False (no usable index) unless it is one
// sequential scan of unsubsampled colour or grey with restart intervals
// that tile pieces of side `tileSize` exactly.
bool indexPhotoSheet(const std::string& path, int tileSize, SheetIndex& index);

// True when the square piece at (x, y), side `size`, is whole restart
// intervals in every row of blocks it covers.
bool pieceIndexed(const SheetIndex& index, long long x, long long y, int size);

// The piece as a JPEG file of its own (`size` x `size` pixels), read from
// the open sheet; false when the sheet's bytes cannot be read.
bool pieceJpeg(std::FILE* sheet, const SheetIndex& index, long long x, long long y, int size, std::string& jpeg);
