// The page "show" prints: as the reader's screen shows it when it opens the page, 80 columns in the DOS
// palette's colours, the links in link colours and the first link selected; or as plain text.
#pragma once

#include <string>

// Appends the page a link named utf8Name would open (the first of its first 8 characters) to out, a line
// per body line. When no page has that name, returns false and puts what to tell the user in missing.
// Raises EInOutError when the document cannot be read.
bool AppendShownPage(std::string& out, const std::string& document, const std::string& utf8Name, bool color,
                     std::string& missing);
