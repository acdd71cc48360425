// Progress messages: derive from MsgBase, implement update and subscribe an
// instance for MSG_PROGRESS on a triangulation.
#pragma once

#include <string>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

enum MsgType : int
{
	MSG_PROGRESS = 0
};

class CLASS_DECLSPEC MsgBase
{
public:
	MsgBase() {}
	MsgBase(const MsgBase&) {}
	MsgBase& operator=(const MsgBase&) { return *this; }
	virtual ~MsgBase();
	// fraction is in [0, 1]; called on the thread that runs the operation.
	virtual void update(MsgType msgType, const std::string& taskName, double fraction) = 0;
};

} // namespace ORVEL_TRIVANE2D
