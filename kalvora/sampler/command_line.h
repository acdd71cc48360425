// The command-line modes of the program: open a pose-pair list, batch
// sampling, and the evaluation tools. Runs before any window is shown.
#pragma once

// What follows the command line. After a tool mode ("-exportIcoordDisMat",
// "-retrieval") that did its job the viewer opens only where there is a
// display: on a machine without one the run ends with status 0.
enum class CommandLineOutcome { OpenViewer, ToolDone };

// Runs the mode named by argv[1]; does nothing when argc < 3 or the option
// is unknown. A tool mode that fails ends the process with status 1
// through commandLineExit.
CommandLineOutcome processCommandLine(int argc, char** argv);

// How a mode ends the process ("-run+quit", a failed batch seed or tool). Tests
// replace it; the default flushes the standard streams and exits.
extern void (*commandLineExit)(int status);
