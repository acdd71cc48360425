// Holds the progress subscriptions of one triangulation (or segment
// checker) and the counters of the task that runs now; sends MSG_PROGRESS
// once per hundredth of the announced work and once at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "MsgBase.h"

namespace ORVEL_TRIVANE2D {

class Publisher
{
public:
	Publisher();
	~Publisher();

	// Ignores an exact repeat of (type, subscriber).
	void subscribe(MsgType type, MsgBase* subscriber);
	void unsubscribe(MsgType type, MsgBase* subscriber);

	void start(const std::string& name, uint64_t amount);
	void step(uint64_t k);
	void finish();
	void notify(const std::string& name, double fraction);

	bool hasSubscribers() const { return !subscribers.empty(); }
	uint64_t getTotal() const { return total; }
	// Work found while the task runs (constraint pieces after a split).
	void addToTotal(uint64_t k) { total += k; }
	uint64_t getDone() const { return done; }
	uint64_t getStepSize() const { return stepSize; }

private:
	std::multimap<MsgType, MsgBase*> subscribers;
	uint64_t total;
	uint64_t done;
	uint64_t stepSize;
	std::string taskName;
	bool bFinished;
};

} // namespace ORVEL_TRIVANE2D
