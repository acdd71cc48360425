// Thrown when an internal consistency check of the library fails.
#pragma once

#include <exception>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class CLASS_DECLSPEC TrivaneException: public std::exception
{
public:
	TrivaneException() {}
	TrivaneException(const TrivaneException& other): std::exception(other) {}
	virtual ~TrivaneException() throw();
	virtual const char* what() const throw();
};

} // namespace ORVEL_TRIVANE2D
