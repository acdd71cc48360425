/// \file
/// Progress messages of long operations.
#pragma once

#include <string>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

/// Kinds of messages.
enum MsgType : int
{
	MSG_PROGRESS = 0 ///< fraction of the current task done
};

/// Receiver of progress messages: derive from MsgBase, implement update and
/// subscribe an instance for MSG_PROGRESS on a Trivane_2D (or a
/// SegmentChecker). The subscriber stays the caller's and must outlive its
/// subscription.
class CLASS_DECLSPEC MsgBase
{
public:
	MsgBase() {}
	MsgBase(const MsgBase&) {}
	MsgBase& operator=(const MsgBase&) { return *this; }
	virtual ~MsgBase();
	/// Called on the thread that runs the operation.
	/// \param taskName the operation, for example "insert".
	/// \param fraction in [0, 1]; 1 when the task is done.
	virtual void update(MsgType msgType, const std::string& taskName, double fraction) = 0;
};

} // namespace ORVEL_TRIVANE2D
