// The text export: every page in document order as UTF-8 text, each under a line "#NAME", its lines as the
// reader's screen shows them: the visible characters of the first 80 columns, codes and hidden spans left
// out, link labels as written. With targets each link's target follows its label: "label [TARGET]".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/Markup.h"

// One body line as the reader keeps it, with its line feed; markup is the scan's memory, reused.
void AppendTextLine(std::string& out, std::string_view line, bool targets, TMarkup& markup);

// Reads the document and hands its text to write in pieces of about a megabyte, so that memory stays that
// of a line and a piece whatever the document's size. Raises EInOutError when the document cannot be read,
// and TFileError after the last piece when it was saved while it was read: the text was then read half
// old, half new.
void WriteDocumentText(const std::string& document, bool targets,
                       const std::function<void(std::string_view)>& write);
