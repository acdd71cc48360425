/*
 * Keeps decoded tiles of the photograph sheet in a map keyed by tile number, with
 * least-recently-used eviction. fetchSheetTiles marks kept tiles as used and asks readSheetPieces
 * for the missing ones in one call. It passes the index once the first read has made a usable one,
 * stores the pixels, then evicts. copyCachedTile copies a kept tile out or fills it grey.
 * cache.uses is the clock behind every lastUse.
 */
#include "viewer/sheet_tile_cache.h"

#include <algorithm>
#include <cstring>

#include "viewer/photo_sheet.h"

namespace {

SheetPiece tilePiece(int t) {
  SheetPiece p;
  // A negative tile has a negative corner: off the sheet, never decoded.
  p.x = static_cast<long long>(t % kEvidenceTilesPerRow) * kEvidenceTileSize;
  p.y = static_cast<long long>(t / kEvidenceTilesPerRow) * kEvidenceTileSize;
  p.size = kEvidenceTileSize;
  return p;
}

// Drops the tiles used longest ago beyond the capacity, never the
// placeholder nor a tile just asked for.
void evict(SheetTileCache& cache, const std::vector<int>& wanted) {
  // The extra 1 allows for the placeholder; when only the placeholder and wanted tiles remain,
  // eviction stops and the map stays over capacity.
  while (cache.tiles.size() > cache.capacity + 1) {
    auto oldest = cache.tiles.end();
    for (auto it = cache.tiles.begin(); it != cache.tiles.end(); ++it) {
      if (it->first == kPlaceholderTile) continue;
      if (std::find(wanted.begin(), wanted.end(), it->first) != wanted.end()) continue;
      if (oldest == cache.tiles.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest == cache.tiles.end()) return;
    cache.tiles.erase(oldest);
  }
}

}  // namespace

int cachedTileSide(const SheetTileCache& cache) {
  return kEvidenceTileSize / sheetScaleDenominator(kEvidenceTileSize, cache.shownSize);
}

bool fetchSheetTiles(SheetTileCache& cache, const std::vector<int>& wanted) {
  if (cache.state == SheetTileCache::State::Unreadable) return false;
  // One tick per call, so every tile touched now gets the same lastUse.
  ++cache.uses;
  std::vector<int> missing;
  for (int t : wanted) {
    auto kept = cache.tiles.find(t);
    if (kept != cache.tiles.end())
      kept->second.lastUse = cache.uses;
    else if (std::find(missing.begin(), missing.end(), t) == missing.end())
      missing.push_back(t);
  }
  // A cache still NotRead reads even with nothing missing, since the first read checks the whole
  // file.
  if (missing.empty() && cache.state == SheetTileCache::State::Read) return true;

  std::vector<SheetPiece> pieces;
  for (int t : missing) pieces.push_back(tilePiece(t));
  SheetPieces read;
  const bool first = cache.state == SheetTileCache::State::NotRead;
  ++cache.reads;
  if (!readSheetPieces(cache.path, pieces, sheetScaleDenominator(kEvidenceTileSize, cache.shownSize), first,
                       read, cache.error, cache.index.usable ? &cache.index : nullptr)) {
    cache.state = SheetTileCache::State::Unreadable;
    cache.tiles.clear();
    return false;
  }
  // Indexing comes only after a successful first read; if it fails, the index stays unusable and
  // later reads pass none.
  if (first) indexPhotoSheet(cache.path, kEvidenceTileSize, cache.index);
  cache.state = SheetTileCache::State::Read;
  cache.rowsDecoded += read.rowsDecoded;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    SheetTileCache::Entry& entry = cache.tiles[missing[i]];
    // read.pixels is indexed like pieces, one entry per missing tile; an empty entry is kept but
    // not counted as decoded.
    entry.pixels = std::move(read.pixels[i]);
    entry.lastUse = cache.uses;
    if (!entry.pixels.empty()) ++cache.tilesDecoded;
  }
  evict(cache, wanted);
  return true;
}

void copyCachedTile(const SheetTileCache& cache, int t, unsigned char* out) {
  // The expected size follows the current shownSize, so a tile decoded at another scale does not
  // match and is shown grey.
  const std::size_t bytes = static_cast<std::size_t>(cachedTileSide(cache)) * cachedTileSide(cache) * 3;
  auto kept = cache.tiles.find(t);
  if (cache.state == SheetTileCache::State::Read && kept != cache.tiles.end() && kept->second.pixels.size() == bytes)
    std::memcpy(out, kept->second.pixels.data(), bytes);
  else
    std::memset(out, kOutsideSheetGrey, bytes);
}
