// Loading a seed with its dataset, and a fresh sampling run from it.
// Neither touches the display; callers reset the playback afterwards.
#pragma once

#include <string>
#include <vector>

#include "model/skeleton_pair.h"

// Loads the seed, its annotation set (folder + dataname + ".pp2d") and its
// camera frames (".coordsys"). The globals change only when all three load
// and the frames match the annotations one to one. A failure prints
// "fail to load <file>: <reason>" and gives that line in `why`.
bool loadSeedDataset(std::string seedPath, std::string* why = nullptr);

// Every file a run reads, which its output must not replace: the seed and
// dataset files that loadSeedDataset read last (none before a seed is
// loaded), the joint-angle model files and the part meshes of the body
// model.
std::vector<std::string> filesTheRunReads();

// The file of filesTheRunReads() that `output` names, by any spelling or
// link; "" when it names none of them.
std::string fileTheRunReadsAt(const std::string& output);

// A fresh run from seedPair; the chain becomes displayedPairs. Returns false
// (display unchanged) when fewer than 5 annotations or camera frames are
// loaded, without a word, or when the set is refused (a singular camera
// frame): that prints the reason and gives it in `refusal`.
bool runSampling(std::string* refusal = nullptr);

// dataname--h.m.s--num<N>_sigmaP<..>_sigmaL<..>_beta<..>_alpha<..>_vrate<..>
std::string makeSampleFileName();

// Writes `pairs` under makeSampleFileName() + ".pp3d". The name goes down to
// the second, so chains that end together would share it: no file is ever
// replaced, and a taken name gets a number ("-2", "-3", ...) before its
// ".pp3d", which is said. `output` is the name tried last (written on
// success); a failure to write is printed.
bool saveUnderDefaultName(const std::vector<SkeletonPairJoints>& pairs, std::string& output);

// The viewer installs its playback reset here; run control and the command
// line call it after they replace displayedPairs.
extern void (*playbackResetHook)();
void resetPlayback();
