// Sends standard output to /dev/null for a scope: the library's messages on
// degenerate or refused input would flood a benchmark's report.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

struct QuietStdout
{
	QuietStdout(): saved(dup(1))
	{
		std::fflush(stdout);
		const int devNull(open("/dev/null", O_WRONLY));
		dup2(devNull, 1);
		close(devNull);
	}
	~QuietStdout()
	{
		std::fflush(stdout);
		dup2(saved, 1);
		close(saved);
	}
	int saved;
};
