// The document checks on any document: they end, every finding names a line that exists (or the whole
// document) and a column within that line's text, and a finding about a mark points at the mark, so that
// the places the checks follow through the markup scan stay those of the line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "store/DocumentLines.h"
#include "tools/Checks.h"

namespace {

// The mark a finding's column must point at, or 0 when any character will do.
char MarkOf(TCheckId check) {
    switch (check) {
        case TCheckId::MissingPage:
        case TCheckId::EmptyLabel:
        case TCheckId::LinkPastScreen:
            return '{';
        case TCheckId::InvisibleBySpan:
            return '\\';
        case TCheckId::DuplicatePage:
        case TCheckId::Unreachable:
            return '#';
        default:
            return 0;
    }
}

bool ColorCodeAt(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && (text[at] == '^' || text[at] == '{');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document = PrivateFile("text.dta");
    WriteFile(document, std::string_view(reinterpret_cast<const char*>(data), size));

    std::vector<TFinding> findings;
    TCheckSummary summary = CheckDocument(document, {true}, [&](const TFinding& finding) {
        // The texts of its arguments are valid only here.
        FUZZ_CHECK(!FindingMessage(finding).empty());
        findings.push_back(finding);
    });
    FUZZ_CHECK(summary.Errors + summary.Warnings == findings.size());

    std::vector<std::string> texts;
    TDocumentLines lines(document);
    TDocumentLine line;
    while (lines.Next(line)) texts.emplace_back(line.Text);

    for (const TFinding& finding : findings) {
        FUZZ_CHECK(finding.Line <= texts.size());
        if (finding.Line == 0) {
            FUZZ_CHECK(finding.Column == 0);
            continue;
        }
        const std::string& text = texts[finding.Line - 1];
        // A long line is named at the first character the reader drops, just past the text it keeps.
        if (finding.Check == TCheckId::LongLine) {
            FUZZ_CHECK(finding.Column == text.size() + 1);
            continue;
        }
        FUZZ_CHECK(finding.Column >= 1 && finding.Column <= text.size());
        std::size_t at = finding.Column - 1;
        if (char mark = MarkOf(finding.Check)) FUZZ_CHECK(text[at] == mark);
        if (finding.Check == TCheckId::UndefinedColor || finding.Check == TCheckId::InvisibleByCode)
            FUZZ_CHECK(ColorCodeAt(text, at));
    }
    return 0;
}
