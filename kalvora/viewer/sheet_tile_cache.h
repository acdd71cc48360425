// Tiles of the photograph sheet, decoded at the size they are shown when
// they are first shown and kept for reuse, so that the sheet is never
// decoded whole. A tile not kept costs the decoding of its own bytes when
// the sheet has an index (sheet_index.h), else one read of the sheet down to
// it (shared by a frame's tiles); a tile kept (the placeholder always)
// costs none.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "viewer/evidence_tiles.h"
#include "viewer/sheet_index.h"

struct SheetTileCache {
  enum class State { NotRead, Read, Unreadable };

  std::string path;
  int shownSize = kEvidenceTileSize;  // side of a tile on screen, in pixels
  std::size_t capacity = 16;          // tiles kept beyond the placeholder: a frame's and one more

  State state = State::NotRead;
  std::string error;  // why the sheet cannot be read
  int reads = 0;      // reads of the sheet so far
  int tilesDecoded = 0;
  long long rowsDecoded = 0;

  struct Entry {
    std::vector<unsigned char> pixels;  // side x side RGB; empty: not on the sheet
    unsigned long lastUse = 0;
  };
  std::map<int, Entry> tiles;
  unsigned long uses = 0;
  SheetIndex index;  // made after the first read, which checked the whole file
};

// Side of a kept tile: the tile decoded at the smallest libjpeg scale that
// still covers shownSize.
int cachedTileSide(const SheetTileCache& cache);

// Makes the tiles of `wanted` available, decoding those not kept; the first
// read checks the whole file and indexes it. A
// sheet that cannot be read turns the cache Unreadable for good (false is
// returned, `error` says why); its tiles are grey from then on.
bool fetchSheetTiles(SheetTileCache& cache, const std::vector<int>& wanted);

// Tile t, side x side RGB, into `out`: as decoded, or neutral grey when it
// is not on the sheet, not fetched, or the sheet cannot be read.
void copyCachedTile(const SheetTileCache& cache, int t, unsigned char* out);
