// Reading one page of a document by its index entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ShortString.h"
#include "store/TextReader.h"

// Appends the body lines of the page that starts at offset to PageLines, each cut to 255 characters,
// reading up to the next header line or the end of the data. Lines read before an I/O error stay.
void ReadPageLines(const std::string& dataPath, std::int32_t offset, bool Encoded,
                   std::vector<TLine>& PageLines, std::string& CurrentLine);

// The same, from the document only in the version expected: when the file opened differs from expected
// (replaced or changed since), reads nothing and returns false.
bool ReadPageLines(const std::string& dataPath, const TFileVersion& expected, std::int32_t offset,
                   bool Encoded, std::vector<TLine>& PageLines, std::string& CurrentLine);
