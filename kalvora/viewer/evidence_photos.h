// The "Evidence Photos" panel: 15 photograph tiles of the annotations that
// explain the pose-pair on screen best, cut from the photograph sheet of
// the demo dataset.
#pragma once

class Fl_Box;
class Fl_Group;
class Fl_JPEG_Image;

// The sheet's path as this system opens it.
extern const char* const kEvidenceSheetPath;

extern Fl_JPEG_Image* evidenceSheet;
extern bool evidencePanelBuilt;
extern Fl_Group* evidenceGroup;

// Loads the sheet and builds the panel inside the current group; without
// a readable sheet no panel is built.
void buildEvidencePhotos();
// Chooses and shows the tiles for the frame on screen.
void updateEvidencePhotos();

// The tile each box shows (tests, screenshots).
int evidenceBoxTile(int box);
Fl_Box* evidenceBox(int box);
