// The checks of "folianta-tool check": what a reader of a document would stumble on, found by reading the
// document as the reader does. Each finding names its check, the line and the column; printing them is the
// command's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/TextReader.h"
#include "tools/Diagnostics.h"

enum class TCheckId {
    NoStart,
    MissingPage,
    NoHelp,
    DuplicatePage,
    LongPageName,
    Unreachable,
    PastScreen,
    LinkPastScreen,
    LongLine,
    EmptyLabel,
    UndefinedColor,
    InvisibleByCode,
    InvisibleBySpan,
    LooksUtf8,
    LooksLatin2,
    NotEncodable,
    BeyondIndex,
};

struct TCheck {
    TCheckId Id;
    std::string_view Name;  // printed after the message, as compilers print a warning's flag
    TSeverity Severity;
    std::string_view Form;  // the message; each "{}" takes the next argument
};

// Every check, in the order of TCheckId.
inline constexpr TCheck Checks[] = {
    {TCheckId::NoStart, "no-start", TSeverity::Error,
     "no page \"START\": the reader starts on an empty page"},
    {TCheckId::MissingPage, "missing-page", TSeverity::Error, "link target {} names no page"},
    {TCheckId::NoHelp, "no-help", TSeverity::Warning, "no page \"HELP\": F1 shows an empty page"},
    {TCheckId::DuplicatePage, "duplicate-page", TSeverity::Warning,
     "page \"{}\" is also at line {}: only that first one can be reached"},
    {TCheckId::LongPageName, "long-page-name", TSeverity::Warning,
     "page name \"{}\" is longer than 8 characters: the reader names the page \"{}\""},
    {TCheckId::Unreachable, "unreachable", TSeverity::Warning,
     "no chain of links from \"START\" or \"HELP\" reaches page \"{}\""},
    {TCheckId::PastScreen, "past-screen", TSeverity::Warning,
     "text goes on past column 80: the screen cuts the line here"},
    {TCheckId::LinkPastScreen, "link-past-screen", TSeverity::Warning,
     "link label starts at screen column {}: it is never drawn and cannot be clicked"},
    {TCheckId::LongLine, "long-line", TSeverity::Warning,
     "line of {} characters: the reader keeps the first {}"},
    {TCheckId::EmptyLabel, "empty-label", TSeverity::Warning,
     "link to \"{}\" has an empty label: a double-click cannot hit it"},
    {TCheckId::UndefinedColor, "undefined-color", TSeverity::Warning,
     "colour code \"{}\" chooses no text colour: what the text looks like is undefined"},
    {TCheckId::InvisibleByCode, "invisible-text", TSeverity::Warning,
     "colour code \"{}\" gives the text the colour of its background: the text after it cannot be seen"},
    {TCheckId::InvisibleBySpan, "invisible-text", TSeverity::Warning,
     "this hidden span brings back the colours saved at a link's opening, black on black with no link "
     "before it: the text after it cannot be seen"},
    {TCheckId::LooksUtf8, "looks-utf8", TSeverity::Warning,
     "the document looks like UTF-8 rather than code page 852 (first here): convert it with "
     "\"folianta-tool import\""},
    {TCheckId::LooksLatin2, "looks-latin2", TSeverity::Warning,
     "the document looks like {} text rather than code page 852 (first here): convert it with "
     "\"folianta-tool import --from {}\""},
    {TCheckId::NotEncodable, "not-encodable", TSeverity::Error, "{} cannot be stored in the encoded form"},
    {TCheckId::BeyondIndex, "beyond-index", TSeverity::Error,
     "page {} and the pages after it ({} in all) start beyond 2 GiB, past what the index can address"},
};

constexpr const TCheck& CheckOf(TCheckId id) {
    return Checks[static_cast<int>(id)];
}

// What fills one "{}" of a check's form. Texts are the document's own bytes, shown as the screen shows
// them when the message is made.
enum class TArgumentKind : std::uint8_t {
    Number,     // Number in decimal
    Shown,      // Text as the screen shows it (the form puts any quotes around it)
    PageName,   // Text as the reader names a page, cut to a page name's length, without quotes
    Target,     // a link target, in quotes, and as the reader cuts it when it is longer
    Character,  // the byte Text[0], its character and its number
};

struct TFindingArgument {
    TArgumentKind Kind = TArgumentKind::Number;
    std::string_view Text;
    std::uint64_t Number = 0;
};

// A finding is plain data: the check, its place and the arguments of its message. The texts of the
// arguments point into the document's line and are valid only while the sink has the finding;
// FindingMessage makes the message, for whoever prints it or keeps it.
struct TFinding {
    TCheckId Check;
    std::size_t Line = 0;  // from 1, every line of the file; 0 names the whole document
    // From 1, characters of the line's text; 0 names the whole line. In an encoded document that is the
    // decoded text: what its author wrote and "decode" gives back, where the stored bytes, a code standing
    // for several characters, have no columns an editor could show.
    std::size_t Column = 0;
    std::array<TFindingArgument, 2> Arguments{};
    std::size_t ArgumentCount = 0;
};

// The check's form filled in with the finding's arguments, in UTF-8.
std::string FindingMessage(const TFinding& finding);
// The same, appended to out.
void AppendFindingMessage(std::string& out, const TFinding& finding);

struct TCheckOptions {
    bool Encodable = false;  // also report every character the encoded form cannot hold
};

struct TCheckSummary {
    std::size_t Pages = 0;
    std::size_t Links = 0;
    std::size_t Errors = 0;
    std::size_t Warnings = 0;
};

using TFindingSink = std::function<void(const TFinding&)>;

// Reads the document at path and hands each finding to sink as it is found: first those about the whole
// document, then those of its lines in file order, then the pages no link reaches and the look of its
// characters. Raises EInOutError when the document cannot be read, TFileError when it changed between
// its two readings. Memory stays that of the page names and
// the links between pages, whatever the size of the document.
TCheckSummary CheckDocument(const std::string& path, const TCheckOptions& options, const TFindingSink& sink);
// The same of a document held in memory (a source imported by the language server), read as a file of
// these bytes would be; raises nothing.
TCheckSummary CheckDocument(TInMemory document, const TCheckOptions& options, const TFindingSink& sink);
