// The command-line modes of the program: open a pose-pair list, batch
// sampling, and the evaluation tools. Runs before any window is shown.
#pragma once

// Runs the mode named by argv[1]; does nothing when argc < 3 or the option
// is unknown.
void processCommandLine(int argc, char** argv);

// How a mode ends the process ("-run+quit", a failed batch seed). Tests
// replace it; the default flushes the standard streams and exits.
extern void (*commandLineExit)(int status);
