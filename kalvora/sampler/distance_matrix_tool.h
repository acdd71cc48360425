// Evaluation tool: pairwise distances of an annotation set through
// interaction meshes ("disMatIC.txt") and through joint coordinates
// ("disMatCC.txt"), written to the working directory.
#pragma once

#include <string>

void exportIcoordDisMat(std::string path);
