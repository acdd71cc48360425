#include "viewer/evidence_photos.h"

#include <array>
#include <iostream>
#include <memory>

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_RGB_Image.H>

#include "sampler/app_globals.h"
#include "viewer/evidence_tiles.h"
#include "viewer/playback.h"

const char* const kEvidenceSheetPath = "./wrestling/wrestling.jpg";

Fl_JPEG_Image* evidenceSheet = nullptr;
bool evidencePanelBuilt = false;
Fl_Group* evidenceGroup = nullptr;

namespace {

struct EvidenceTile {
  // Always RGB: grey sheets are widened when copied.
  std::array<unsigned char, kEvidenceTileSize * kEvidenceTileSize * 3> pixels;
  Fl_RGB_Image* image = nullptr;
  Fl_Box* box = nullptr;
  int tile = kPlaceholderTile;
};

EvidenceTile evidenceTiles[kEvidenceBoxCount];

bool sheetLoaded() {
  return evidenceSheet && evidenceSheet->fail() == 0 && evidenceSheet->w() > 0 &&
         evidenceSheet->h() > 0 && evidenceSheet->d() > 0 && evidenceSheet->count() > 0;
}

// Copies tile t of the sheet into a 120 x 120 RGB buffer.
void copyEvidenceTile(unsigned char* buffer, int t) {
  if (!sheetLoaded()) return;
  const Fl_JPEG_Image* s = evidenceSheet;
  int stride = s->ld() ? s->ld() : s->w() * s->d();
  copySheetTile(reinterpret_cast<const unsigned char*>(s->data()[0]), s->w(), s->h(), s->d(), stride, t,
                buffer);
}

// Shows the first 15 tiles of the list.
void showEvidenceTiles(const std::vector<int>& tiles) {
  if (!evidencePanelBuilt || !sheetLoaded()) return;
  for (std::size_t i = 0; i < tiles.size() && i < static_cast<std::size_t>(kEvidenceBoxCount); ++i) {
    EvidenceTile& tile = evidenceTiles[i];
    copyEvidenceTile(tile.pixels.data(), tiles[i]);
    tile.tile = tiles[i];
    delete tile.image;
    // A new image over the same pixels drops FLTK's cached copy of the old one.
    tile.image = new Fl_RGB_Image(tile.pixels.data(), kEvidenceTileSize, kEvidenceTileSize, 3);
    tile.box->image(tile.image);
    tile.box->redraw();
  }
}

}  // namespace

void buildEvidencePhotos() {
  evidenceSheet = new Fl_JPEG_Image(kEvidenceSheetPath);
  std::cout << "load " << kEvidenceSheetPath << std::endl;
  if (!sheetLoaded()) {
    std::cout << "Fail to load " << kEvidenceSheetPath << std::endl;
    return;
  }
  evidenceGroup = new Fl_Group(849, 5, 391, 671, "Evidence Photos");
  evidenceGroup->align(FL_ALIGN_TOP);
  for (int i = 0; i < kEvidenceBoxCount; ++i) {
    EvidenceTile& tile = evidenceTiles[i];
    copyEvidenceTile(tile.pixels.data(), kPlaceholderTile);
    tile.tile = kPlaceholderTile;
    tile.image = new Fl_RGB_Image(tile.pixels.data(), kEvidenceTileSize, kEvidenceTileSize, 3);
    tile.box = new Fl_Box(854 + 130 * (i / 5), 30 + 130 * (i % 5), kEvidenceTileSize, kEvidenceTileSize);
    tile.box->image(tile.image);
    tile.box->redraw();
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
