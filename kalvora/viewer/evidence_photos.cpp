#include "viewer/evidence_photos.h"

#include <array>
#include <iostream>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>

#include "sampler/app_globals.h"
#include "viewer/evidence_tiles.h"
#include "viewer/photo_sheet.h"
#include "viewer/playback.h"

const char* const kEvidenceSheetPath = "./wrestling/wrestling.jpg";

bool evidencePanelBuilt = false;
Fl_Group* evidenceGroup = nullptr;

namespace {

PhotoSheet evidenceSheet;
EvidenceSheetState sheetState = EvidenceSheetState::NotRead;

// A picture box that reads the sheet before it first draws a tile.
class EvidenceTileBox : public Fl_Box {
 public:
  EvidenceTileBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  void draw() override;
};

struct EvidenceTile {
  // Always RGB: grey sheets are widened when copied.
  std::array<unsigned char, kEvidenceTileSize * kEvidenceTileSize * 3> pixels;
  Fl_RGB_Image* image = nullptr;
  Fl_Box* box = nullptr;
  int tile = kPlaceholderTile;
};

EvidenceTile evidenceTiles[kEvidenceBoxCount];

// Cuts the box's tile out of the sheet (grey without one) and gives the box
// a new image over it: a new image drops FLTK's cached copy of the old one.
void showTile(EvidenceTile& tile, int t) {
  tile.tile = t;
  const PhotoSheet& s = evidenceSheet;
  copySheetTile(s.pixels.empty() ? nullptr : s.pixels.data(), s.width, s.height, s.channels,
                s.width * s.channels, t, tile.pixels.data());
  delete tile.image;
  tile.image = new Fl_RGB_Image(tile.pixels.data(), kEvidenceTileSize, kEvidenceTileSize, 3);
  tile.box->image(tile.image);
  tile.box->redraw();
}

// Reads the sheet the first time a tile is shown and fills every box from
// it; a sheet that cannot be read is reported here, once.
void ensureEvidenceSheet() {
  if (sheetState != EvidenceSheetState::NotRead) return;
  std::cout << "load " << kEvidenceSheetPath << std::endl;
  std::string error;
  if (readPhotoSheet(kEvidenceSheetPath, evidenceSheet, error)) {
    sheetState = EvidenceSheetState::Read;
  } else {
    sheetState = EvidenceSheetState::Unreadable;
    std::cout << "Fail to load " << kEvidenceSheetPath << ": " << error
              << "; the evidence photos show placeholders" << std::endl;
  }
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
  for (std::size_t i = 0; i < tiles.size() && i < static_cast<std::size_t>(kEvidenceBoxCount); ++i)
    showTile(evidenceTiles[i], tiles[i]);
}

}  // namespace

EvidenceSheetState evidenceSheetState() { return sheetState; }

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
