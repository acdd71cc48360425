/*
 * Counts the progress of one task at a time and reports it to the subscribers registered for
 * MSG_PROGRESS. start sets the total and a step of a hundredth of it, step adds work and notifies
 * whenever done is a multiple of that step, and finish sends 1.0 unless step already did. With no
 * subscribers, start, step and finish do nothing.
 */
#include "Publisher.h"

#include <iostream>

namespace ORVEL_TRIVANE2D {

MsgBase::~MsgBase()
{
}

Publisher::Publisher(): total(0), done(0), stepSize(1), bFinished(false)
{
}

Publisher::~Publisher()
{
}

void Publisher::subscribe(MsgType type, MsgBase* subscriber)
{
	typedef std::multimap<MsgType, MsgBase*>::iterator It;
	std::pair<It, It> range(subscribers.equal_range(type));
	for(It it = range.first; it != range.second; ++it)
	{
		if(it->second == subscriber) return;
	}
	subscribers.insert(std::make_pair(type, subscriber));
}

void Publisher::unsubscribe(MsgType type, MsgBase* subscriber)
{
	typedef std::multimap<MsgType, MsgBase*>::iterator It;
	std::pair<It, It> range(subscribers.equal_range(type));
	for(It it = range.first; it != range.second; ++it)
	{
		if(it->second == subscriber)
		{
			// Returning at once matters: erase invalidates it, so the loop must not advance it.
			subscribers.erase(it);
			return;
		}
	}
	std::cerr << "Publisher::unsubscribe(), warning, no such subscriber found" << std::endl;
}

void Publisher::start(const std::string& name, uint64_t amount)
{
	if(subscribers.empty()) return;
	total = amount;
	done = 0;
	taskName = name;
	stepSize = amount / 100;
	// Below 100 units, e.g. amount 50, the division gives 0, and step's modulo by 0 would be
	// undefined.
	if(stepSize == 0) stepSize = 1;
	bFinished = false;
}

void Publisher::step(uint64_t k)
{
	// A total of 0 means no started task, or one that finish has already closed.
	if(subscribers.empty() || total == 0 || bFinished) return;
	done += k;
	if(done % stepSize == 0)
	{
		double fraction(double(done) / double(total));
		// done can pass total when k overshoots, so the fraction is clamped, and bFinished keeps
		// finish from sending 1.0 twice.
		if(fraction >= 1.0)
		{
			bFinished = true;
			fraction = 1.0;
		}
		notify(taskName, fraction);
	}
}

void Publisher::finish()
{
	if(subscribers.empty()) return;
	done = total;
	if(!bFinished) notify(taskName, 1.0);
	taskName.clear();
	total = 0;
	done = 0;
}

void Publisher::notify(const std::string& name, double fraction)
{
	typedef std::multimap<MsgType, MsgBase*>::iterator It;
	std::pair<It, It> range(subscribers.equal_range(MSG_PROGRESS));
	for(It it = range.first; it != range.second; ++it)
	{
		it->second->update(MSG_PROGRESS, name, fraction);
	}
}

} // namespace ORVEL_TRIVANE2D
