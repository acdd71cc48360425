// Hands that the best-matching annotations show touching the other person
// are turned towards the touched joint or bone of the 3D sample, when the
// move keeps the pair valid and adds no interpenetration.
#pragma once

#include <vector>

#include "model/geometry.h"
#include "model/skeleton_pair.h"
#include "sampler/density_model.h"

// Votes of the four hands in the best annotations of `evidence`; moves at
// most the hands of one person (chosen at random) of `sample` in place.
// Does nothing, and draws no random number, when the contact threshold is
// above 50.
void refineContacts(SkeletonPair& sample, SampleEvidence evidence,
                    const std::vector<Annotation2D>& annotations);

// Turns joint `id` (0..16: person A's, 17..33: person B's joint id - 17)
// about its parent towards `target`, keeping the bone length. Refused
// (false, pair unchanged) for a turn above 30 degrees, an invalid result or
// one that adds more than 1 % of A's right-foot segment to the summed
// penetration.
bool reachJoint(SkeletonPair& pair, int id, Point3 target);

// Index of the first largest value (0 for an empty list).
int argMax(std::vector<int> values);
// Index of the first entry equal to key, -1 if none.
int indexOf(std::vector<int> values, int key);
