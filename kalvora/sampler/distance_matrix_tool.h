// Evaluation tool: pairwise distances of an annotation set through
// interaction meshes ("disMatIC.txt") and through joint coordinates
// ("disMatCC.txt"), written to the working directory. Each file is written
// whole or not at all; an output that cannot be written is reported (file
// and reason) before the comparisons start. True when both files were
// written.
#pragma once

#include <string>

bool exportIcoordDisMat(std::string path);
