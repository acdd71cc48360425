// OBJ export of the posed bodies of the displayed list: for entry i the
// files "expObj/f<i>a.obj" and "expObj/f<i>b.obj", one whole-body mesh
// each, with the person's colour on every vertex.
#pragma once

#include <array>
#include <string>

class Fl_Widget;

// The "export obj" button: poses the body model on every displayed
// pose-pair in turn and writes both bodies into the folder "expObj".
void exportObjCallback(Fl_Widget* w, void* = nullptr);

// Writes the body model's current two whole-body meshes, A first. Each file
// is replaced only once it is completely written; returns false when either
// could not be written (the reason is printed).
bool writeBodyMeshesObj(std::string fileA, std::string fileB, const std::array<double, 3>& colourA,
                        const std::array<double, 3>& colourB, std::string groupA, std::string groupB);
