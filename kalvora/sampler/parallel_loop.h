// The sampler's parallel loops: the view scoring of every density
// evaluation and the loops of the evaluation tools.
//
// A loop runs on the calling thread and on workers of one program-wide pool
// that persists between loops. Idle workers wait a tenth of a millisecond
// for the next loop, yielding their core to anyone who wants it, and then
// sleep; a loop ends when its last iteration is done: it never waits for a
// worker that did not get a core in time. While loops run, the processor
// time they obtain is measured; when the machine's cores are taken by other
// work, so that helpers would bring less than they cost, the calling thread
// carries on alone for a while. Nothing here reads the environment.
#pragma once

#include <functional>

// Runs body(0) .. body(count - 1), each exactly once, on at most `threads`
// threads at a time (fewer when the process may use fewer cores), handing
// iterations out one at a time in increasing order. Returns when all have
// finished.
// Iterations must write only their own results; then the outcome does not
// depend on the thread count. The exception of the lowest iteration that
// threw is rethrown here after the others have run, whichever thread met it
// first.
void parallelFor(int threads, int count, const std::function<void(int)>& body);

// The most threads a loop asked for `threads` runs on at a time.
int parallelThreads(int threads);

// Wall seconds spent inside parallelFor so far, summed over the threads that
// called it: what a run spent outside is its serial part (benchmark seam).
double parallelLoopSeconds();

// Test seam: with pacing off, every loop keeps its helpers whatever the
// processor time it obtains.
void setParallelLoopPacing(bool on);
