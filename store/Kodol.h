// Decoding of the lines of an encoded document.
#pragma once

#include <string>
#include <string_view>

// Turns one stored line (without its terminator) into its text.
std::string DecodeLine(std::string_view stored);

// Replaces every occurrence of the byte code in line by expansion, from left to right.
void ExpandCode(std::string& line, std::string_view expansion, char code);

// Reverses the first half of a line and, separately, the rest. Applied twice it gives the line back.
std::string HalfReverse(std::string_view line);
