// The "Evidence Photos" panel: 15 photograph tiles of the annotations that
// explain the pose-pair on screen best, cut from the photograph sheet of
// the demo dataset.
#pragma once

class Fl_Box;
class Fl_Group;

// The sheet's path as this system opens it.
extern const char* const kEvidenceSheetPath;

extern bool evidencePanelBuilt;
extern Fl_Group* evidenceGroup;

// The sheet is first read when the panel first shows a tile, so runs that
// never show the window never read it; only the tiles shown are decoded
// (the whole demo sheet would take 380 MB). A sheet that cannot be read is
// reported once; the boxes then show grey placeholders.
enum class EvidenceSheetState { NotRead, Read, Unreadable };
EvidenceSheetState evidenceSheetState();

// Builds the panel inside the current group, every box on the placeholder.
void buildEvidencePhotos();
// Chooses and shows the tiles for the frame on screen.
void updateEvidencePhotos();

// The tile each box shows (tests, screenshots).
int evidenceBoxTile(int box);
Fl_Box* evidenceBox(int box);
