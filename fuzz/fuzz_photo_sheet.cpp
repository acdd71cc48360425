// Photograph sheets: pieces read as the evidence panel reads its tiles, at
// full and at the smallest scale, and through the sheet's index.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "viewer/evidence_tiles.h"
#include "viewer/photo_sheet.h"
#include "viewer/sheet_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::string path = fuzz::writeInput("input.jpg", data, size);
  // The tiles the panel would show first, placeholder, last on the sheet
  // and one past it, the file checked whole as on the first read.
  std::vector<SheetPiece> pieces;
  for (int t : {0, kPlaceholderTile, 99, 100 * 88, -1})
    pieces.push_back({static_cast<long long>(t % kEvidenceTilesPerRow) * kEvidenceTileSize,
                      static_cast<long long>(t / kEvidenceTilesPerRow) * kEvidenceTileSize, kEvidenceTileSize});
  for (int d : {1, 8}) {
    SheetPieces sheet;
    std::string error;
    if (!readSheetPieces(path, pieces, d, d == 1, sheet, error)) return 0;
  }
  // Then each tile from its own bytes, as once the sheet is indexed.
  SheetIndex index;
  if (indexPhotoSheet(path, kEvidenceTileSize, index)) {
    SheetPieces sheet;
    std::string error;
    readSheetPieces(path, pieces, 1, false, sheet, error, &index);
  }
  return 0;
}
