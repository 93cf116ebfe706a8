// Where log lines go, and the stamp each line carries.
#pragma once

#include <string>

namespace tracekit {

// Appends one line to the file named by TRACEKIT_LOG with a single write,
// or to standard error when it is unset, empty or "-"; a destination that
// cannot be written drops the line.
void WriteLogLine(const std::string& line);

// "<local ISO-8601 time with milliseconds and UTC offset>", e.g.
// "2026-12-24T07:30:00.123+01:00".
std::string LocalTimeStamp();

// The id of the calling process.
unsigned long CurrentProcessId();

}  // namespace tracekit
