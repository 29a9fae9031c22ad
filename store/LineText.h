// The text of a document's lines as every reader of the document takes it: the stored line itself, or
// its decoding when the document is encoded, cut to a length. The memory it takes does not depend on the
// length of the line in the file.
#pragma once

#include <cstdint>
#include <string>

#include "store/TextReader.h"

// Reads the next line and puts the first maxLength characters of its text into text (WholeLine keeps
// all of it). Returns the length of the whole text.
std::uint64_t ReadLineText(TTextReader& reader, bool Encoded, std::string& text, std::size_t maxLength);
