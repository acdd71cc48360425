// Photograph sheets: read as the evidence panel reads its sheet, then the
// tiles the panel would show (first, placeholder, last on the sheet and one
// past it) cut out of what was decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "viewer/evidence_tiles.h"
#include "viewer/photo_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::string path = fuzz::writeInput("input.jpg", data, size);
  PhotoSheet sheet;
  std::string error;
  if (!readPhotoSheet(path, sheet, error)) return 0;
  const int perRow = sheet.width / kEvidenceTileSize;
  const int rows = sheet.height / kEvidenceTileSize;
  std::vector<unsigned char> tile(kEvidenceTileSize * kEvidenceTileSize * 3);
  for (int t : {0, kPlaceholderTile, perRow * rows - 1, perRow * rows}) {
    if (t < 0) continue;
    copySheetTile(sheet.pixels.data(), sheet.width, sheet.height, sheet.channels,
                  sheet.width * sheet.channels, t, tile.data());
  }
  return 0;
}
