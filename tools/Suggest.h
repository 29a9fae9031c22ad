// The name most likely meant when a name typed is none the tool knows: an option, a command or a page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The number of single-byte insertions, deletions, substitutions and swaps of two neighbours that turn a
// into b (the optimal string alignment distance).
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to typed, the first of several as near; none when even the nearest is further
// than a third of typed's length, or than two edits. One edit in a name of three or more letters is a
// slip of the hand, more is another name.
std::optional<std::size_t> NearestName(std::string_view typed, const std::vector<std::string>& candidates);
