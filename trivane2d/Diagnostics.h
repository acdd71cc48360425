// Console diagnostics of the library and the internal consistency check.
#pragma once

#include <string>

namespace ORVEL_TRIVANE2D {

// Each writes an empty line, the message and an empty line to std::cout.
void printError(std::string where, std::string what);
void printWarning(std::string where, std::string what);
void printInfo(std::string where, std::string what);

// Reports a failed condition (message and source location) and throws
// TrivaneException.
[[noreturn]] void reportFailedCondition(const char* condition, const char* file, int line);

} // namespace ORVEL_TRIVANE2D

// Internal consistency check: on failure prints the condition text and its
// location, then throws TrivaneException.
#define TRIVANE_ASSERT(cond) \
	do { if(!(cond)) ::ORVEL_TRIVANE2D::reportFailedCondition(#cond, __FILE__, __LINE__); } while(false)
