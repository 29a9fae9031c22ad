// Files as the companion tool reads and writes them: whole, and replaced only once complete.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be read or written; the message names it and the reason.
class TFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadWholeFile(const std::string& path);

// Writes a hidden temporary file beside path and renames it into place, so that path holds either what it
// held before or all of bytes.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Refuses, with a TFileError, to write output over input: the same file by any name or link.
void RefuseSameFile(const std::string& input, const std::string& output);

// After a new document was written to path: an index beside it describes the old one, and the reader
// would trust it if the sizes happened to match, so it is rebuilt. Returns whether there was one.
bool RebuildIndexBeside(const std::string& path);
