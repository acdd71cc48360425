// Evaluation tool: for 32 fixed annotations of a large set, the 100
// pose-pairs of a database that look most like each from any of 1152 views.
#pragma once

#include <vector>

#include "model/geometry.h"
#include "model/skeleton_pair.h"

// The mean best distance after each pose-pair, written by the tool.
constexpr const char* kRetrievalTrackFile = "avgDisTrack.txt";

// Smallest annotation set the fixed choice of annotations works on.
constexpr std::size_t kRetrievalMinAnnotations = 2181;

// `annotations` (34 points each) is replaced by the 32 chosen entries. Returns
// 100 pose indices per chosen annotation, nearest first; writes the mean best
// distance after each pose-pair to kRetrievalTrackFile, whole or not at all
// (a failure is reported with the file name and the reason, and
// `trackWritten`, when given, says whether the track was written).
std::vector<int> retrievalEvaluation(std::vector<Annotation2D>& annotations,
                                     const std::vector<SkeletonPairJoints>& pps,
                                     bool* trackWritten = nullptr);

// The 1152 view directions: yaw 0..355 by 5 degrees, within each the pitches
// 0..-75 by 5 degrees.
std::vector<Point3> retrievalViewDirections();
