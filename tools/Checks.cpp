#include "tools/Checks.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "model/ColorCode.h"
#include "model/Markup.h"
#include "store/DocumentLines.h"
#include "store/FragmentTable.h"
#include "store/PageIndex.h"
#include "store/SourceEncoding.h"
#include "store/Utf8.h"
#include "tools/ToolFiles.h"

namespace {

constexpr bool ChecksInIdOrder() {
    for (std::size_t i = 0; i < std::size(Checks); ++i)
        if (static_cast<std::size_t>(Checks[i].Id) != i) return false;
    return true;
}
static_assert(ChecksInIdOrder());

const std::string StartPage = "START";
const std::string HelpPage = "HELP";

// Text of code page 852 in quotes, as the screen shows it.
void AppendQuoted(std::string& out, std::string_view cp852) {
    out.append("\"").append(ShownUtf8(cp852)).append("\"");
}

void AppendArgument(std::string& out, const TFindingArgument& argument) {
    switch (argument.Kind) {
        case TArgumentKind::Number:
            out.append(std::to_string(argument.Number));
            break;
        case TArgumentKind::Shown:
            out.append(ShownUtf8(argument.Text));
            break;
        case TArgumentKind::PageName:
            out.append(ShownUtf8(TPageName(argument.Text)));
            break;
        // A link's target as written, and as the reader cuts it when it is longer.
        case TArgumentKind::Target:
            AppendQuoted(out, argument.Text);
            if (argument.Text.size() > TPageName::MaxLength) {
                out.append(", cut to ");
                AppendQuoted(out, TPageName(argument.Text));
                out.append(",");
            }
            break;
        case TArgumentKind::Character:
            out.append(ShownCharacterName(static_cast<unsigned char>(argument.Text.front())));
            break;
    }
}

TFindingArgument Number(std::uint64_t number) {
    return {TArgumentKind::Number, {}, number};
}

TFindingArgument Shown(std::string_view cp852) {
    return {TArgumentKind::Shown, cp852};
}

// Where a finding about a line points, and what it fills in.
struct TLineFinding {
    TCheckId Check;
    std::size_t Column;
    std::initializer_list<TFindingArgument> Args = {};
};

class TDocumentCheck;

// One body line as the markup scan hands it over, with the row's colours as the screen gives them; each
// piece names its place in the line, which the findings name.
class TLineChecker {
public:
    TLineChecker(TDocumentCheck& document, std::string_view line) : document_(document), line_(line) {}

    void Check(const TMarkup& markup);

private:
    // What set the colours in force: a colour code or a hidden span, and where it stands.
    struct TCause {
        TCheckId Check = TCheckId::InvisibleByCode;
        std::size_t At = std::string_view::npos;  // npos: the colours the row starts with
    };

    void colorCode(const TMarkupPiece& piece);
    void linkOpens(const TMarkupPiece& piece, const TLinkMark& link);
    void hiddenSpan(const TMarkupPiece& piece);
    void text(const TMarkupPiece& piece);

    // Text is invisible where a character that is not blank takes the colour of its background; it is
    // reported once for what set those colours, and only where the screen draws it.
    void colorsChanged(const TMarkupPiece& piece) {
        invisible_ = piece.Colors.Text == piece.Colors.Back && cause_.At != std::string_view::npos;
    }

    TDocumentCheck& document_;
    std::string_view line_;
    TCause cause_;
    TCause savedCause_;  // the cause of the colours a link's opening saved
    bool linkOpened_ = false;
    bool invisible_ = false;
    std::size_t invisibleReported_ = std::string_view::npos;
};

// The document a check reads twice: a file, which may be saved between the readings, or bytes in memory,
// which stay as they are.
struct TCheckedDocument {
    const std::string* Path = nullptr;
    std::string_view Bytes;  // when Path is null

    TPagesBeyondIndex ScanPages(std::vector<TIndexEntry>& pages) const {
        return Path != nullptr ? ::ScanPages(pages, DataFileEncoded(*Path), *Path)
                               : ::ScanPages(pages, !BeginsPlain(Bytes), TInMemory{Bytes});
    }
    TDocumentLines Lines() const {
        return Path != nullptr ? TDocumentLines(*Path) : TDocumentLines(TInMemory{Bytes});
    }
    // The second reading found other headers than the first.
    [[noreturn]] void Changed() const {
        assert(Path != nullptr && "a document in memory reads the same twice");
        RaiseChanged(*Path);
    }
};

class TDocumentCheck {
public:
    TDocumentCheck(TCheckedDocument document, const TCheckOptions& options, const TFindingSink& sink)
        : document_(document), options_(options), sink_(sink) {}

    TCheckSummary Run() {
        beyondIndex_ = document_.ScanPages(pages_);
        lookup_.Rebuild(pages_);
        if (lookup_.Find(StartPage) < 0) report(TCheckId::NoStart, 0, 0);
        if (lookup_.Find(HelpPage) < 0) report(TCheckId::NoHelp, 0, 0);
        readLines();
        reportUnreachable();
        reportEncoding();
        summary_.Pages = pages_.size();
        return summary_;
    }

    void Report(const TLineFinding& finding) { report(finding.Check, line_, finding.Column, finding.Args); }

    // A link met on the current line, its "{" at column.
    void Link(const TLinkMark& link, std::size_t column) {
        ++summary_.Links;
        TPageName target(link.Target);
        if (link.Col > Columns)
            Report({TCheckId::LinkPastScreen, column, {Number(static_cast<std::uint64_t>(link.Col))}});
        if (link.Text.empty())
            Report({TCheckId::EmptyLabel, column, {{TArgumentKind::PageName, link.Target}}});
        int page = lookup_.Find(target);
        if (page < 0) {
            Report({TCheckId::MissingPage, column, {{TArgumentKind::Target, link.Target}}});
        } else if (lastLinker_[page] != current_) {
            lastLinker_[page] = current_;
            targets_.push_back(page);
        }
    }

private:
    void readLines() {
        headerLines_.reserve(pages_.size());
        targetsStart_.reserve(pages_.size() + 1);
        lastLinker_.assign(pages_.size(), -1);
        TDocumentLines lines = document_.Lines();
        TDocumentLine line;
        while (lines.Next(line)) {
            line_ = line.Number;
            // The pages the index leaves out come last: the reader reaches none of them.
            if (line.IsHeader && beyondIndex_.Count > 0 && headerLines_.size() == pages_.size()) {
                Report({TCheckId::BeyondIndex, 1, {Shown(line.Page), Number(beyondIndex_.Count)}});
                break;
            }
            if (line.IsHeader) header(line);
            if (line.InPage) bodyLine(line);
            characters(line.Text);
        }
        if (headerLines_.size() != pages_.size()) document_.Changed();
        targetsStart_.push_back(targets_.size());
    }

    // The headers must be those the scan found, or the document was saved between the two readings.
    void header(const TDocumentLine& line) {
        current_ = static_cast<std::int32_t>(headerLines_.size());
        if (static_cast<std::size_t>(current_) >= pages_.size() || pages_[current_].Name != line.Page)
            document_.Changed();
        headerLines_.push_back(line.Number);
        targetsStart_.push_back(targets_.size());
        std::string_view written = WrittenPageName(line.Text);
        if (written.size() > TPageName::MaxLength)
            Report({TCheckId::LongPageName, 2 + TPageName::MaxLength, {Shown(written), Shown(line.Page)}});
        int first = lookup_.Find(line.Page);
        if (first != current_)
            Report({TCheckId::DuplicatePage, 1, {Shown(line.Page), Number(headerLines_[first])}});
    }

    // Only the part of a body line the reader keeps is shown and scanned.
    void bodyLine(const TDocumentLine& line) {
        std::string_view kept = line.Kept();
        if (kept.size() < line.Length)
            Report({TCheckId::LongLine, kept.size() + 1, {Number(line.Length), Number(kept.size())}});
        ScanMarkup(kept, markup_);
        TLineChecker(*this, kept).Check(markup_);
    }

    void characters(std::string_view text) {
        encoding_.Read(text, line_);
        if (!options_.Encodable) return;
        for (std::size_t at = 0; at < text.size(); ++at) {
            auto byte = static_cast<unsigned char>(text[at]);
            if (IsCodeByte(byte))
                Report({TCheckId::NotEncodable, at + 1, {{TArgumentKind::Character, text.substr(at, 1)}}});
        }
    }

    // A page is reached when a chain of links leads to it from "START", where the reader starts, or from
    // "HELP", which F1 opens from anywhere. Links past the screen's right edge count: the link cursor
    // still selects them and Enter follows them. Only the first page of a name can be reached; the others
    // were reported at their headers.
    void reportUnreachable() {
        std::vector<bool> reached(pages_.size());
        std::vector<std::int32_t> queue;
        for (const std::string& root : {StartPage, HelpPage}) {
            int page = lookup_.Find(root);
            if (page >= 0 && !reached[page]) {
                reached[page] = true;
                queue.push_back(page);
            }
        }
        for (std::size_t next = 0; next < queue.size(); ++next) {
            std::int32_t page = queue[next];
            for (std::size_t i = targetsStart_[page]; i < targetsStart_[page + 1]; ++i) {
                std::int32_t target = targets_[i];
                if (reached[target]) continue;
                reached[target] = true;
                queue.push_back(target);
            }
        }
        for (std::size_t page = 0; page < pages_.size(); ++page) {
            if (reached[page] || lookup_.Find(pages_[page].Name) != static_cast<int>(page)) continue;
            report(TCheckId::Unreachable, headerLines_[page], 1, {Shown(pages_[page].Name)});
        }
    }

    // A document in UTF-8, Windows-1250 or ISO-8859-2 shows its letters as the wrong characters.
    void reportEncoding() {
        TSourceEncoding encoding = encoding_.Encoding();
        if (encoding_.LooksUtf8()) {
            report(TCheckId::LooksUtf8, encoding_.FirstUtf8().first, encoding_.FirstUtf8().second);
        } else if (encoding == TSourceEncoding::Windows1250 || encoding == TSourceEncoding::Iso8859_2) {
            report(TCheckId::LooksLatin2, encoding_.FirstLatin2().first, encoding_.FirstLatin2().second,
                   {Shown(EncodingName(encoding)), Shown(EncodingOption(encoding))});
        }
    }

    void report(TCheckId id, std::size_t line, std::size_t column,
                std::initializer_list<TFindingArgument> args = {}) {
        ++(CheckOf(id).Severity == TSeverity::Error ? summary_.Errors : summary_.Warnings);
        TFinding finding{id, line, column};
        assert(args.size() <= finding.Arguments.size());
        std::copy(args.begin(), args.end(), finding.Arguments.begin());
        finding.ArgumentCount = args.size();
        sink_(finding);
    }

    TCheckedDocument document_;
    const TCheckOptions& options_;
    const TFindingSink& sink_;
    TCheckSummary summary_;
    std::vector<TIndexEntry> pages_;
    TPagesBeyondIndex beyondIndex_;
    TPageLookup lookup_;
    std::size_t line_ = 0;       // the number of the line being read
    std::int32_t current_ = -1;  // the page the line belongs to
    std::vector<std::size_t> headerLines_;
    // The pages each page links to, each once, page after page: those of page k from targetsStart_[k] to
    // targetsStart_[k + 1].
    std::vector<std::int32_t> targets_;
    std::vector<std::size_t> targetsStart_;
    std::vector<std::int32_t> lastLinker_;  // for each page the last page that linked to it
    TEncodingLook encoding_;
    TMarkup markup_;  // the scan of the current line, its memory reused
};

void TLineChecker::Check(const TMarkup& markup) {
    for (const TMarkupPiece& piece : markup.Pieces) {
        switch (piece.Kind) {
            case TPieceKind::Text:
                text(piece);
                break;
            case TPieceKind::ColorCode:
                colorCode(piece);
                break;
            case TPieceKind::LinkOpens:
                linkOpens(piece, markup.Links[piece.Link]);
                break;
            case TPieceKind::HiddenSpan:
                hiddenSpan(piece);
                break;
        }
    }
}

void TLineChecker::colorCode(const TMarkupPiece& piece) {
    if (!SetsTextColor(ColorCodeRule(piece.Code)))
        document_.Report({TCheckId::UndefinedColor, piece.At + 1, {Shown(line_.substr(piece.At, 2))}});
    cause_ = {TCheckId::InvisibleByCode, piece.At};
    colorsChanged(piece);
}

void TLineChecker::linkOpens(const TMarkupPiece& piece, const TLinkMark& link) {
    savedCause_ = cause_;
    linkOpened_ = true;
    colorsChanged(piece);
    document_.Link(link, piece.At + 1);
}

void TLineChecker::hiddenSpan(const TMarkupPiece& piece) {
    if (piece.Closed) cause_ = linkOpened_ ? savedCause_ : TCause{TCheckId::InvisibleBySpan, piece.At};
    colorsChanged(piece);
}

// The characters past column 80 are scanned as well: the first of them is where the screen cuts.
void TLineChecker::text(const TMarkupPiece& piece) {
    auto first = static_cast<std::size_t>(piece.Col);
    auto onScreen = static_cast<std::size_t>(Columns) - std::min(first, static_cast<std::size_t>(Columns));
    std::string_view shown = line_.substr(piece.At, std::min(piece.Size, onScreen));
    if (invisible_ && cause_.At != invisibleReported_ &&
        shown.find_first_not_of(' ') != std::string_view::npos) {
        invisibleReported_ = cause_.At;
        document_.Report({cause_.Check, cause_.At + 1, {Shown(line_.substr(cause_.At, 2))}});
    }
    if (first + onScreen == Columns && piece.Size > onScreen)
        document_.Report({TCheckId::PastScreen, piece.At + onScreen + 1});
}

}  // namespace

// Each "{}" of the form takes the next argument.
void AppendFindingMessage(std::string& out, const TFinding& finding) {
    std::string_view form = CheckOf(finding.Check).Form;
    std::size_t next = 0;
    for (std::size_t at = 0;;) {
        std::size_t slot = form.find("{}", at);
        if (slot == std::string_view::npos || next == finding.ArgumentCount) {
            out.append(form.substr(at));
            return;
        }
        out.append(form.substr(at, slot - at));
        AppendArgument(out, finding.Arguments[next++]);
        at = slot + 2;
    }
}

std::string FindingMessage(const TFinding& finding) {
    std::string message;
    AppendFindingMessage(message, finding);
    return message;
}

TCheckSummary CheckDocument(const std::string& path, const TCheckOptions& options, const TFindingSink& sink) {
    return TDocumentCheck({&path, {}}, options, sink).Run();
}

TCheckSummary CheckDocument(TInMemory document, const TCheckOptions& options, const TFindingSink& sink) {
    return TDocumentCheck({nullptr, document.Bytes}, options, sink).Run();
}
