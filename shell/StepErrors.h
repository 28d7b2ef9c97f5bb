// What an error does inside the monitor: it ends the step where it arises, never the host's call.
//
// The plug-in runs in the host's process, so an exception that leaves one of its calls (an entry
// point, a handler, the post-executor) is the host's to handle, and one that leaves the sampling
// thread ends the process. Two errors are meant for the host and pass through: a payload of
// another type than the message carries (boost::bad_any_cast, from the handlers) and a local time
// that cannot be converted for the day files' numbers (LocalTimeConversionError, from the
// start-up). Anything else, a failed allocation included, ends the step that raised it, and the
// monitor goes on with the next message, sample or shutdown step.
#pragma once

#include <boost/any.hpp>
#include <stdexcept>

// Local midnight of 2010-01-01, the origin of the day files' numbers, cannot be converted.
struct LocalTimeConversionError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Runs `step`; true when it ended normally, false when an error ended it. The two errors meant for
// the host are raised again.
template <typename Step>
bool RunStep(Step&& step) {
    try {
        step();
        return true;
    } catch (const boost::bad_any_cast&) {
        throw;
    } catch (const LocalTimeConversionError&) {
        throw;
    } catch (...) {
        return false;
    }
}
