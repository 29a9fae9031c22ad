// Decoding of the lines of an encoded document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Turns one stored line (without its terminator) into its text, or into the first maxLength characters
// of it: the page store looks at no more, and a line of any length then costs no more than that.
std::string DecodeLine(std::string_view stored, std::size_t maxLength = std::string::npos);

// Decodes a whole stored line into text, whose memory is reused; stored must not lie in text.
void DecodeLine(std::string_view stored, std::string& text);

// The text that the first half of a stored line gives, or the first maxLength characters of it, from the
// half's last bytes alone: a line's first half begins its text, so for a long line the bytes just before
// its middle are all its first characters need.
std::string DecodeFirstHalf(std::string_view halfEnd, std::size_t maxLength);

// The length of the text a stored line, or any piece of one, decodes to.
std::uint64_t DecodedLength(std::string_view stored);

// Whether the text of a stored line begins with ch, read from the one byte that decodes first: the last
// of the line's first half, or the only byte of a line of one.
bool DecodedStartsWith(std::string_view stored, char ch);

// Replaces every occurrence of the byte code in line by expansion, from left to right.
void ExpandCode(std::string& line, std::string_view expansion, char code);

// Reverses the first half of a line and, separately, the rest. Applied twice it gives the line back.
std::string HalfReverse(std::string_view line);
