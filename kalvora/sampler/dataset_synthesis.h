// Turns captured pose-pairs into a dataset of the program's own kind: the
// pose-pair list, annotations seen from random viewpoints, their frames and
// a seed, written into the folder "salsa4" of the working directory.
#pragma once

#include <string>
#include <vector>

#include "model/skeleton_pair.h"

// Input entry that becomes the dataset's seed.
constexpr std::size_t kSynthesisSeedEntry = 4625;
// Folder (relative to the working directory) the dataset is written to.
extern const char* const kSynthesisFolder;

// Each pair rebuilt on the program's skeleton with person B moved 0.05
// towards A in the horizontal plane (pairs whose roots coincide are not
// moved).
std::vector<SkeletonPairJoints> convertSalsaToMySkeleton(std::vector<SkeletonPairJoints> pairs);

// Writes "salsa4.pp3d", "salsa4.pp2d", "salsa4.coordsys" and "salsa4.seed".
// Needs more than kSynthesisSeedEntry entries; returns false (writing
// nothing) for a shorter list, when the folder cannot be made, when one of
// the four files is, by any spelling or link, a file the run reads
// (filesTheRunReads) or the list `sourceList` the pairs were loaded from
// (empty: none), or when one of them could not be written (each message
// names the file and the reason). Each file is written whole or not at all.
bool outputSynthesizedData(std::vector<SkeletonPairJoints> pairs,
                           const std::string& sourceList = std::string());
