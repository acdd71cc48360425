/*
 * Writes the library's console messages, reports a failed internal condition, answers the version
 * queries and runs named stopwatches. reportFailedCondition prints the condition and a shortened
 * source location, then throws TrivaneException. The version numbers come from build-defined
 * macros; the text is formatted once, on first use. timer keeps one start time per name in a map
 * shared by all callers, behind a mutex.
 */
#include "Diagnostics.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>

#include "TrivaneException.h"
#include "TrivaneInfo.h"

namespace ORVEL_TRIVANE2D {

void printError(std::string where, std::string what)
{
	std::cout << "\n      [Trivane2D-Message] " << where << ", ERROR: " << what << "\n" << std::endl;
}

void printWarning(std::string where, std::string what)
{
	std::cout << "\n      [Trivane2D-Message] " << where << ", WARNING: " << what << "\n" << std::endl;
}

void printInfo(std::string where, std::string what)
{
	// An empty location gives the library-tagged line; a non-empty one takes the tag's place.
	if(where.empty()) std::cout << "\n      [Trivane2D-Message] INFO: " << what << "\n" << std::endl;
	else std::cout << "\n      " << where << ", INFO: " << what << "\n" << std::endl;
}

namespace {

// The source path from the library's own folder on, e.g. "trivane2d/Dt2.cpp".
std::string sourcePathOf(const char* file)
{
	std::string path(file != NULL ? file : "");
	for(size_t i = 0; i < path.size(); ++i)
	{
		// Backslashes become slashes, so the folder search works on Windows paths too:
		// "C:\src\trivane2d\Dt2.cpp" becomes "trivane2d/Dt2.cpp".
		if(path[i] == '\\') path[i] = '/';
	}
	const std::string folder("trivane2d/");
	const size_t pos(path.rfind(folder));
	if(pos != std::string::npos) return path.substr(pos);
	// Without the library folder in the path, only the file name is kept.
	const size_t slash(path.rfind('/'));
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void reportFailedCondition(const char* condition, const char* file, int line)
{
	printError("Trivane, ", std::string("Condition [ ") + condition + " failed ]");
	std::cout << "      " << sourcePathOf(file) << ":" << line << std::endl;
	// Printing comes first, so the location is on the console before the exception unwinds.
	throw TrivaneException();
}

TrivaneException::~TrivaneException() throw()
{
}

const char* TrivaneException::what() const throw()
{
	return "\n  Trivane BUG: This should never happen, sorry. Please report this \n"
		"  incident and it will be fixed quickly: trivane2d-maintainers@example.org";
}

namespace {

// Given by the build, from the project's version.
const int VERSION_MAJOR(TRIVANE2D_VERSION_MAJOR);
const int VERSION_MINOR(TRIVANE2D_VERSION_MINOR);
const int VERSION_REVISION(TRIVANE2D_VERSION_REVISION);

std::string makeVersionNumber()
{
	std::ostringstream oss;
	oss << VERSION_MAJOR << "." << VERSION_MINOR << "." << VERSION_REVISION;
	return oss.str();
}

// Built once, on first use (thread-safe); read-only afterwards.
const std::string& versionText()
{
	static const std::string text(std::string("Trivane ") + "2D" + ", " + "RELEASE" + ", v" + makeVersionNumber());
	return text;
}

} // namespace

bool isRelease()
{
	return true;
}

int getMajorVersionNumber()
{
	return VERSION_MAJOR;
}

int getMinorVersionNumber()
{
	return VERSION_MINOR;
}

int getRevisionNumber()
{
	return VERSION_REVISION;
}

std::string getTrivane2DVersion()
{
	return versionText();
}

double timer(const std::string& name)
{
	typedef std::chrono::steady_clock Clock;
	static std::mutex mtx;
	static std::map<std::string, int64_t> mStart;

	// The time is read before the lock is taken, so waiting for the mutex is not measured.
	const int64_t now(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
	std::lock_guard<std::mutex> lock(mtx);
	std::map<std::string, int64_t>::iterator it(mStart.find(name));
	// The first call for a name starts the timer and returns -1. The next call stops it, and the
	// erase lets a third call start it again.
	if(it == mStart.end())
	{
		mStart[name] = now;
		std::cout << "Timer [" << name << "] start" << std::endl;
		return -1.0;
	}
	const double frequency(1e9); // nanosecond ticks
	// For example, 1,500,000,000 ns elapsed gives 1.5 s.
	const double elapsed(double(now - it->second) / frequency);
	std::cout << "Timer [" << name << "] stop, elapsed time: " << std::fixed << std::setprecision(3) << elapsed << " s" << std::endl;
	std::cout << std::setprecision(6);
	mStart.erase(it);
	return elapsed;
}

} // namespace ORVEL_TRIVANE2D
