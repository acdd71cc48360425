/*
 * Turns argv into one of the start-up modes: processCommandLine dispatches on argv[1] to opening a
 * pose-pair list, drawing dataset points, batch sampling, or the distance-matrix and retrieval
 * tools. Each mode writes into the shared globals, and most end with resetPlayback so the viewer
 * starts on the new list. Batch and retrieval runs check their arguments and whether their output
 * can be written before any long work begins, so a refusal costs nothing. Every ending the process
 * needs goes through the replaceable commandLineExit pointer.
 */
#include "sampler/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "model/dataset_folder.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"
#include "sampler/distance_matrix_tool.h"
#include "sampler/retrieval_tool.h"
#include "sampler/run_control.h"

namespace {

// Flushes the C++ streams and every C stdio stream, so all messages printed before the exit have
// been written out.
void exitFlushed(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::exit(status);
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Whole-text conversions: "12abc" or "" are not numbers.
std::optional<long> parseInteger(const char* text) {
  // strtol sets errno only on overflow, so it is cleared first: a stale ERANGE would otherwise
  // reject a valid number. "12abc" stops at 'a' and fails the *end test; "" leaves end == text.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

// Same checks as parseInteger. strtod also accepts "inf" and "nan" as numbers.
std::optional<double> parseReal(const char* text) {
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

// clampTo(0, 1, 100000, "number of samples") prints a notice and returns 1; a value inside the
// range returns silently.
long clampTo(long value, long lo, long hi, const char* what) {
  long clamped = value < lo ? lo : (value > hi ? hi : value);
  if (clamped != value)
    std::cout << what << " " << value << " is out of range, using " << clamped << std::endl;
  return clamped;
}

// The optional batch arguments, checked before anything is loaded.
struct BatchArguments {
  // An empty optional means the argument was not given, so storeBatchArguments keeps the current
  // parameter value.
  std::string outputName;
  std::optional<long> samples, threads, tolerance, contactSwitch;
  std::optional<double> sigmaP, sigmaL, beta, alpha, vrate;
};

// Arguments past argc stay empty. Parsing stops at the first invalid argument and nothing is
// stored, because storeBatchArguments runs only after this returns true.
bool parseBatchArguments(int argc, char** argv, BatchArguments& args) {
  struct IntSlot { int position; const char* what; std::optional<long>* slot; };
  struct RealSlot { int position; const char* what; std::optional<double>* slot; };
  const IntSlot intSlots[] = {
      {4, "number of samples", &args.samples},
      {5, "number of threads", &args.threads},
      {6, "tolerated invalid joints", &args.tolerance},
      {12, "contact switch", &args.contactSwitch},
  };
  const RealSlot realSlots[] = {
      {7, "prior width", &args.sigmaP},   {8, "view width", &args.sigmaL},
      {9, "edge length floor", &args.beta}, {10, "penetration weight", &args.alpha},
      {11, "mixing rate", &args.vrate},
  };
  // Without argument 3 the name stays "", and batchSampling later picks a default name.
  if (argc > 3) args.outputName = argv[3];
  // "-run+quit x.seed 200 8" would write the chain to a file named "200".
  if (const std::optional<double> number = parseReal(args.outputName.c_str());
      number && std::isfinite(*number)) {
    std::cout << "the output name seems to be missing: argument 3, \"" << args.outputName
              << "\", is a number; the output file comes before the number of samples" << std::endl;
    return false;
  }
  for (const IntSlot& s : intSlots) {
    if (argc <= s.position) continue;
    *s.slot = parseInteger(argv[s.position]);
    if (!*s.slot) {
      std::cout << "invalid " << s.what << " (argument " << s.position << "): \""
                << argv[s.position] << "\" is not a whole number" << std::endl;
      return false;
    }
  }
  for (const RealSlot& s : realSlots) {
    if (argc <= s.position) continue;
    *s.slot = parseReal(argv[s.position]);
    if (!*s.slot) {
      std::cout << "invalid " << s.what << " (argument " << s.position << "): \""
                << argv[s.position] << "\" is not a number" << std::endl;
      return false;
    }
  }
  return true;
}

// Only the sample and thread counts are clamped (1..100000 and 1..32); the tolerance and the real
// values are stored as given.
void storeBatchArguments(const BatchArguments& args) {
  if (args.samples)
    parameters::mcmc::targetSampleNum =
        static_cast<int>(clampTo(*args.samples, 1, 100000, "number of samples"));
  if (args.threads)
    parameters::mcmc::threadNum = static_cast<int>(clampTo(*args.threads, 1, 32, "number of threads"));
  if (args.tolerance) parameters::mcmc::invalidJointTolerance = static_cast<int>(*args.tolerance);
  if (args.sigmaP) parameters::density::sigma_P = *args.sigmaP;
  if (args.sigmaL) parameters::density::sigma_L = *args.sigmaL;
  if (args.beta) parameters::density::beta = *args.beta;
  if (args.alpha) parameters::density::alpha = *args.alpha;
  if (args.vrate) parameters::mcmc::vrate = *args.vrate;
  // Any nonzero switch leaves the threshold alone. A value of 0 sets 100, which is above the 50 at
  // which refineContacts returns at once.
  if (args.contactSwitch && *args.contactSwitch == 0) parameters::mcmc::contactThreshold = 100;

  std::cout << "samples = " << parameters::mcmc::targetSampleNum
            << ", threads = " << parameters::mcmc::threadNum << std::endl;
  if (args.tolerance || args.sigmaP || args.sigmaL || args.beta || args.alpha || args.vrate ||
      args.contactSwitch)
    std::cout << "note: arguments 6 to 12 are stored, but a fresh run sets its own values "
                 "for them before it samples"
              << std::endl;
}

// Target falls through to the generic text; batchSampling asks only when the stop was not Target.
const char* stopReason(McmcSampler::Stop stop) {
  switch (stop) {
    case McmcSampler::Stop::SeedDensityZero:
      return "the seed density is zero";
    case McmcSampler::Stop::NoProgress:
      return "the sampler made no progress";
    case McmcSampler::Stop::Target:
      break;
  }
  return "the sampler stopped";
}

// The order matters: parse, load the seed, store the arguments, check the output, sample, then
// save. Each refusal happens before the costly step that follows it.
void batchSampling(int argc, char** argv) {
  const std::string mode = argv[1];
  const bool quitAfter = mode == "-run+quit";
  std::cout << "argc = " << argc << std::endl;

  BatchArguments args;
  if (!parseBatchArguments(argc, argv, args)) {
    std::cout << "batch run refused" << std::endl;
    // Plain "-run" and "-bat" return here and the viewer still opens; only "-run+quit" ends the
    // process.
    if (quitAfter) commandLineExit(1);
    return;
  }
  // A seed that fails to load ends every batch mode. The return matters only when a test has
  // replaced commandLineExit with something that comes back.
  if (!loadSeedDataset(argv[2])) {
    commandLineExit(1);
    return;
  }
  storeBatchArguments(args);

  // A long run must not learn at its end that its result cannot be kept.
  // The default name changes only in its time of day, not in its folder.
  std::string output = args.outputName.empty() ? makeSampleFileName() + ".pp3d" : args.outputName;
  std::string reason;
  // A non-empty result describes the input file that the output path names; writing there would
  // overwrite data the run still reads.
  const std::string input = fileTheRunReadsAt(output);
  if (!input.empty()) {
    std::cout << "cannot write the samples to " << output << ": it is " << input
              << ", which the run reads; the run is refused." << std::endl;
    if (quitAfter) commandLineExit(1);
    resetPlayback();
    return;
  }
  if (!kv::canReplaceFile(output, &reason)) {
    std::cout << "cannot write the samples to " << output << ": " << reason
              << "; the run is refused." << std::endl;
    if (quitAfter) commandLineExit(1);
    resetPlayback();
    return;
  }

  // runSampling returning false leaves nothing to save. The count message is printed only when the
  // loaded set is too small; other refusals are reported by the sampler.
  if (!runSampling()) {
    // A set the sampler refused has said why already.
    if (annotationsA.size() < 5 || cameraFrames.size() < 5)
      std::cout << "nothing sampled: a run needs at least 5 annotations and 5 camera frames ("
                << annotationsA.size() << " annotations, " << cameraFrames.size()
                << " camera frames loaded)" << std::endl;
    if (quitAfter) commandLineExit(1);
    resetPlayback();
    return;
  }

  // The chain a run stopped early is kept as well: it is what the sampler
  // found, and the status tells it apart from a finished run.
  const bool stoppedEarly = mcmcSampler.lastStop != McmcSampler::Stop::Target;
  // An explicit name goes straight to savePP3D; the default name goes through
  // saveUnderDefaultName.
  const bool written =
      args.outputName.empty() ? saveUnderDefaultName(displayedPairs, output) : savePP3D(output, displayedPairs);
  if (written)
    std::cout << displayedPairs.size() << " pose-pairs written to " << output << std::endl;
  if (stoppedEarly)
    std::cout << "only " << displayedPairs.size() << " of " << parameters::mcmc::targetSampleNum
              << " pose-pairs sampled: " << stopReason(mcmcSampler.lastStop) << std::endl;
  // Status 0 only when the file was written and the chain reached its target count.
  if (quitAfter) commandLineExit(written && !stoppedEarly ? 0 : 1);
  resetPlayback();
}

// A substring test, so "x.pp3d.bak" is also loaded. Playback is reset even when loading failed.
void openPoseList(const std::string& name) {
  if (!contains(name, ".pp3d")) return;
  if (!loadPP3D(name, displayedPairs)) std::cout << "Fail to load " << name << std::endl;
  resetPlayback();
}

// Dataset points beside the pose-pairs: only as many frames as both the
// folder and the list provide get their points.
void renderApp(const std::string& folder, const std::string& listName) {
  // The return values of both loaders are not checked; whatever they filled is used.
  std::vector<std::vector<Point3>> xyzLists, labelLists;
  std::vector<std::vector<double>> disLists;
  loadDatasetFolder(folder, xyzLists, labelLists, disLists);
  loadPP3D(listName, displayedPairs);

  // Each pair is flattened to 34 points (A's 17, then B's) so that normalizeDatasetPoints moves
  // the poses together with the dataset points. The loop below splits them back at index 17.
  std::vector<std::vector<Point3>> joined;
  for (const SkeletonPairJoints& pair : displayedPairs) {
    std::vector<Point3> all = pair.first;
    all.insert(all.end(), pair.second.begin(), pair.second.end());
    joined.push_back(all);
  }
  renderAppLabels = labelLists;
  renderAppPoints = xyzLists;
  normalizeDatasetPoints(renderAppLabels, joined, renderAppPoints);
  for (std::size_t i = 0; i < displayedPairs.size(); ++i) {
    displayedPairs[i].first.assign(joined[i].begin(), joined[i].begin() + 17);
    displayedPairs[i].second.assign(joined[i].begin() + 17, joined[i].end());
  }
  const std::size_t frames = std::min(renderAppLabels.size(), renderAppPoints.size());
  if (frames < displayedPairs.size())
    std::cout << "the dataset folder has points for " << frames << " of " << displayedPairs.size()
              << " pose-pairs" << std::endl;
  renderAppMode = true;
  resetPlayback();
}

// False when the retrieval was refused or its track could not be written.
bool retrieval(char** argv) {
  // Needs argv[2..6]: processCommandLine checks argc >= 7 before calling.
  std::vector<Annotation2D> A, B;
  std::cout << "loading " << argv[2] << std::endl;
  std::string reason;
  if (!loadPP2D(argv[2], A, B, &reason)) {
    std::cout << "fail to load " << argv[2] << ": " << reason << std::endl;
    return false;
  }
  if (A.size() < kRetrievalMinAnnotations) {
    std::cout << "retrieval needs at least " << kRetrievalMinAnnotations << " annotations, "
              << argv[2] << " holds " << A.size() << std::endl;
    return false;
  }
  std::vector<SkeletonPairJoints> poses;
  for (int k = 3; k <= 6; ++k) {
    std::cout << "loading " << argv[k] << std::endl;
    std::vector<SkeletonPairJoints> list;
    // A list that fails to load is reported and skipped; the other lists still count.
    if (!loadPP3D(argv[k], list)) std::cout << "fail to load " << argv[k] << std::endl;
    poses.insert(poses.end(), list.begin(), list.end());
  }
  // Refused before the track is opened: an earlier track must survive.
  if (poses.empty()) {
    std::cout << "no pose-pairs were loaded from the four lists; the retrieval is refused."
              << std::endl;
    return false;
  }
  // All five inputs, the annotation set and the four lists, are compared with the track file by
  // device and inode, so a link or another spelling of the same path is caught.
  for (int k = 2; k <= 6; ++k)
    if (kv::sameFile(kRetrievalTrackFile, argv[k])) {
      std::cout << "cannot write " << kRetrievalTrackFile << ": it is " << argv[k]
                << ", which the retrieval reads; the retrieval is refused." << std::endl;
      return false;
    }
  if (!kv::canReplaceFile(kRetrievalTrackFile, &reason)) {
    std::cout << "cannot write " << kRetrievalTrackFile << ": " << reason
              << "; the retrieval is refused." << std::endl;
    return false;
  }
  std::cout << "retrieval starts." << std::endl;
  // One annotation per frame: A's points first, then B's, matching the A-then-B layout that
  // votePoints reads.
  std::vector<Annotation2D> joined(A.size());
  for (std::size_t i = 0; i < A.size(); ++i) {
    joined[i] = A[i];
    joined[i].insert(joined[i].end(), B[i].begin(), B[i].end());
  }
  bool trackWritten = false;
  std::vector<int> indices = retrievalEvaluation(joined, poses, &trackWritten);
  std::cout << "retrieval done." << std::endl;
  displayedPairs.clear();
  // The indices point into poses, which holds the four lists one after another in argument order.
  for (int index : indices) displayedPairs.push_back(poses[index]);
  resetPlayback();
  return trackWritten;
}

// A mode given too few arguments says what it needs and ends: an empty
// viewer would only hide the mistake.
CommandLineOutcome refuseWithUsage(const char* usage) {
  // The return is reached only when commandLineExit comes back, as under a test.
  std::cout << "usage: kalvora " << usage << std::endl;
  commandLineExit(1);
  return CommandLineOutcome::OpenViewer;
}

}  // namespace

// Tests swap this pointer to watch the exit status without ending the process.
void (*commandLineExit)(int status) = exitFlushed;

CommandLineOutcome processCommandLine(int argc, char** argv) {
  // Too few arguments to name a mode: only the viewer opens.
  if (argc < 3) return CommandLineOutcome::OpenViewer;
  const std::string option = argv[1];
  // A tool that failed ends the program: its viewer would only hide the
  // failure behind a status of 0 when the window is closed.
  bool toolDone = false;
  // Opening a list never sets toolDone, so the viewer follows.
  if (option == "-open" || option == "-view") {
    openPoseList(argv[2]);
  } else if (option == "-exportIcoordDisMat") {
    toolDone = exportIcoordDisMat(argv[2]);
    if (!toolDone) commandLineExit(1);
  } else if (option == "-renderapp") {
    if (argc < 4) return refuseWithUsage("-renderapp <dataset folder> <pose-pair list>");
    renderApp(argv[2], argv[3]);
  } else if (option == "-bat" || option == "-run" || option == "-run+quit") {
    batchSampling(argc, argv);
  } else if (option == "-retrieval") {
    if (argc < 7)
      return refuseWithUsage(
          "-retrieval <annotation set> <pose-pair list 1> <pose-pair list 2> <pose-pair list 3> "
          "<pose-pair list 4>");
    toolDone = retrieval(argv);
    if (!toolDone) commandLineExit(1);
  }
  return toolDone ? CommandLineOutcome::ToolDone : CommandLineOutcome::OpenViewer;
}
