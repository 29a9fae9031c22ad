// Which document a name given by the user stands for, as the reader and every tool command take it.
#pragma once

#include <optional>
#include <string>

// The document named: the "text.dta" of a folder, or the file itself; without a name, the "text.dta" of
// the current folder. A name that does not exist is kept as it is, so that reading it names it.
std::string DocumentPathFor(const std::optional<std::string>& named);
