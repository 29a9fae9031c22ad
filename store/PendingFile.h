// A file being written that must not outlive the program: a temporary file that is renamed into place
// once complete. Its name is kept where a signal handler can reach it, so that a signal ending the
// program removes it too.
#pragma once

#include <string>

// The name under which a file (or folder) is written before it takes target's place: beside target, so that
// the rename stays within one file system, and ending in "XXXXXX" for mkostemp or mkdtemp to make it a name
// no other writer has.
std::string TemporaryPatternFor(const std::string& target);

// Creates a new file exclusively from pattern, a path ending in "XXXXXX" that is replaced by a name no
// other file has, and records it as the pending file. Returns its descriptor, open for writing (mode
// 0644), or -1 with errno set. The termination signals are held back meanwhile, so that no handler runs
// between the creation and the record.
int CreatePendingFile(std::string& pattern);

// The pending file is complete and renamed, or removed: nothing is left to remove.
void ForgetPendingFile();

// Removes the pending file, if any. Async-signal-safe: for signal handlers.
void RemovePendingFile();
