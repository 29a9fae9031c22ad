// Directory-entry queries on files named relative to the current directory.
#pragma once

#include <cstdint>
#include <string>

// The file's size from its directory entry (its low 32 bits), or -1 when nothing of that name exists;
// a directory of that name is found too.
std::int32_t DataFileSize(const std::string& name);

// Whether a regular file of that name exists: a directory, a FIFO or a device is none.
bool FileExists(const std::string& name);
