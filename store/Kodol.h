// Decoding of the lines of an encoded document.
#pragma once

#include <string>
#include <string_view>

// Turns one stored line (without its terminator) into its text.
std::string DecodeLine(std::string_view stored);
