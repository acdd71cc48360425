/// \file
/// The library's exception.
#pragma once

#include <exception>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

/// Thrown when an internal consistency check of the library fails (after
/// the failed condition and its source location were printed). It is not
/// thrown for bad input, which is refused with a message; the object that
/// threw keeps whatever state it had reached and should be discarded.
class CLASS_DECLSPEC TrivaneException: public std::exception
{
public:
	TrivaneException() {}
	TrivaneException(const TrivaneException& other): std::exception(other) {}
	virtual ~TrivaneException() throw();
	/// A fixed text that asks for a report of the incident.
	virtual const char* what() const throw();
};

} // namespace ORVEL_TRIVANE2D
