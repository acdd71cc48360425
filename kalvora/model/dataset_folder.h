// Reader of a dataset folder: per sample one ".xyz" file of joint
// positions, one ".label" file of flagged points and one ".dis" file.
#pragma once

#include <string>
#include <vector>

#include "model/geometry.h"

// Token conversions of the dataset files: up to three leading '0' are
// stripped, then plain atof/atoi (a word reads as 0).
double parseNumberToken(std::string token);
int parseIntToken(std::string token);

// Each empties `out`; false only when the file cannot be opened. Reading
// stops at the first record that cannot be read whole.
bool readXyzFile(std::string path, std::vector<Point3>& out);
// A record whose flag is 0 marks a missing point: (100, 100, 100).
bool readLabelFile(std::string path, std::vector<Point3>& out);
// The first token of each two-token record.
bool readDisFile(std::string path, std::vector<double>& out);

// Reads every sample of `folder`, pairing the files of the three kinds by
// their position in name order, and appends to the three lists.
void loadDatasetFolder(std::string folder, std::vector<std::vector<Point3>>& xyzLists,
                       std::vector<std::vector<Point3>>& labelLists,
                       std::vector<std::vector<double>>& disLists);

// Moves and scales the lists into the frame of the first label list's valid
// points (height 2 in y, centroid at (-0.2, -0.2, 0)). Only the lists with an
// entry in all three are changed.
void normalizeDatasetPoints(std::vector<std::vector<Point3>>& labelLists,
                            std::vector<std::vector<Point3>>& poseLists,
                            std::vector<std::vector<Point3>>& xyzLists);

// A label point counts as missing when its length is not below 100.
bool isMissingLabelPoint(const Point3& p);
