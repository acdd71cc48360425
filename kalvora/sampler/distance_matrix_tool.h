// Evaluation tool: pairwise distances of an annotation set through
// interaction meshes ("disMatIC.txt") and through joint coordinates
// ("disMatCC.txt"), written to the working directory. Each file is written
// whole or not at all; an output that cannot be written is reported (file
// and reason) before the comparisons start.
#pragma once

#include <string>

void exportIcoordDisMat(std::string path);
