// Loading a seed with its dataset, and a fresh sampling run from it.
// Neither touches the display; callers reset the playback afterwards.
#pragma once

#include <string>
#include <vector>

// Loads the seed, its annotation set (folder + dataname + ".pp2d") and its
// camera frames (".coordsys"). The globals change only when all three load
// and the frames match the annotations one to one.
bool loadSeedDataset(std::string seedPath);

// The seed file and the dataset files that loadSeedDataset read last (none
// before a seed is loaded).
std::vector<std::string> loadedDatasetFiles();

// A fresh run from seedPair; the chain becomes displayedPairs. Returns false
// without a word (display unchanged) when fewer than 5 annotations or
// camera frames are loaded, or when the sampler refused the set.
bool runSampling();

// dataname--h.m.s--num<N>_sigmaP<..>_sigmaL<..>_beta<..>_alpha<..>_vrate<..>
std::string makeSampleFileName();

// The viewer installs its playback reset here; run control and the command
// line call it after they replace displayedPairs.
extern void (*playbackResetHook)();
void resetPlayback();
