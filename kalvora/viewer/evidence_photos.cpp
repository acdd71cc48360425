#include "viewer/evidence_photos.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>

#include "sampler/app_globals.h"
#include "viewer/evidence_tiles.h"
#include "viewer/sheet_tile_cache.h"
#include "viewer/playback.h"

const char* const kEvidenceSheetPath = "./wrestling/wrestling.jpg";

bool evidencePanelBuilt = false;
Fl_Group* evidenceGroup = nullptr;

namespace {

// Tiles are decoded as the boxes show them; the sheet itself is never held.
SheetTileCache evidenceSheet;

// A picture box that reads the sheet before it first draws a tile.
class EvidenceTileBox : public Fl_Box {
 public:
  EvidenceTileBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  void draw() override;
};

struct EvidenceTile {
  std::array<unsigned char, kEvidenceTileSize * kEvidenceTileSize * 3> pixels;
  Fl_RGB_Image* image = nullptr;
  Fl_Box* box = nullptr;
  int tile = kPlaceholderTile;
};

EvidenceTile evidenceTiles[kEvidenceBoxCount];

// Gives the box tile t as the cache holds it (grey without it) in a new
// image: a new image drops FLTK's cached copy of the old one.
void showTile(EvidenceTile& tile, int t) {
  tile.tile = t;
  copyCachedTile(evidenceSheet, t, tile.pixels.data());
  delete tile.image;
  const int side = cachedTileSide(evidenceSheet);
  tile.image = new Fl_RGB_Image(tile.pixels.data(), side, side, 3);
  tile.box->image(tile.image);
  tile.box->redraw();
}

// Decodes the tiles not kept yet; the first call reads the sheet for the
// first time, and a sheet that cannot be read is reported here, once.
void fetchTiles(const std::vector<int>& tiles) {
  const bool first = evidenceSheet.state == SheetTileCache::State::NotRead;
  if (first) {
    evidenceSheet.path = kEvidenceSheetPath;
    std::cout << "load " << kEvidenceSheetPath << std::endl;
  }
  const bool wasReadable = evidenceSheet.state != SheetTileCache::State::Unreadable;
  if (!fetchSheetTiles(evidenceSheet, tiles) && wasReadable)
    std::cout << "Fail to load " << kEvidenceSheetPath << ": " << evidenceSheet.error
              << "; the evidence photos show placeholders" << std::endl;
}

// The first drawing of a box fetches what every box shows.
void ensureEvidenceSheet() {
  if (evidenceSheet.state != SheetTileCache::State::NotRead) return;
  std::vector<int> shown;
  for (const EvidenceTile& tile : evidenceTiles)
    if (tile.box) shown.push_back(tile.tile);
  fetchTiles(shown);
  for (EvidenceTile& tile : evidenceTiles)
    if (tile.box) showTile(tile, tile.tile);
}

void EvidenceTileBox::draw() {
  ensureEvidenceSheet();
  Fl_Box::draw();
}

// Shows the first 15 tiles of the list.
void showEvidenceTiles(const std::vector<int>& tiles) {
  if (!evidencePanelBuilt) return;
  ensureEvidenceSheet();
  std::vector<int> shown(tiles.begin(), tiles.begin() + std::min<std::size_t>(tiles.size(), kEvidenceBoxCount));
  fetchTiles(shown);
  for (std::size_t i = 0; i < shown.size(); ++i) showTile(evidenceTiles[i], shown[i]);
}

}  // namespace

EvidenceSheetState evidenceSheetState() {
  switch (evidenceSheet.state) {
    case SheetTileCache::State::NotRead:
      return EvidenceSheetState::NotRead;
    case SheetTileCache::State::Read:
      return EvidenceSheetState::Read;
    case SheetTileCache::State::Unreadable:
      break;
  }
  return EvidenceSheetState::Unreadable;
}

void buildEvidencePhotos() {
  evidenceGroup = new Fl_Group(849, 5, 391, 671, "Evidence Photos");
  evidenceGroup->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);  // inside: the group starts 5 pixels below the window's top
  for (int i = 0; i < kEvidenceBoxCount; ++i) {
    EvidenceTile& tile = evidenceTiles[i];
    tile.box = new EvidenceTileBox(854 + 130 * (i / 5), 30 + 130 * (i % 5), kEvidenceTileSize, kEvidenceTileSize);
    showTile(tile, kPlaceholderTile);
  }
  evidenceGroup->end();
  evidenceGroup->box(FL_ENGRAVED_BOX);
  evidenceGroup->show();
  evidencePanelBuilt = true;
}

void updateEvidencePhotos() {
  if (!evidencePanelBuilt) return;
  if (currentFrame < 0 || static_cast<std::size_t>(currentFrame) >= displayedPairs.size()) return;
  if (displayedPairs.size() <= 1) return;
  if (mcmcSampler.chainEvidence.size() != displayedPairs.size()) return;
  const SampleEvidence& ev = mcmcSampler.chainEvidence[currentFrame];
  std::vector<int> tiles =
      chooseEvidenceTiles(ev.bestAnnotation, ev.bestError, static_cast<int>(annotationsA.size()));
  if (tiles.empty()) return;  // no annotations loaded: nothing to show
  showEvidenceTiles(tiles);
}

int evidenceBoxTile(int box) { return evidenceTiles[box].tile; }
Fl_Box* evidenceBox(int box) { return evidenceTiles[box].box; }
