#include "tools/Checks.h"

#include <utf8proc.h>

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "model/ColorCode.h"
#include "model/Markup.h"
#include "model/RowColors.h"
#include "store/DocumentLines.h"
#include "store/FragmentTable.h"
#include "store/PageIndex.h"
#include "store/Utf8.h"

namespace {

constexpr bool ChecksInIdOrder() {
    for (std::size_t i = 0; i < std::size(Checks); ++i)
        if (static_cast<std::size_t>(Checks[i].Id) != i) return false;
    return true;
}
static_assert(ChecksInIdOrder());

const std::string StartPage = "START";
const std::string HelpPage = "HELP";

// Each "{}" of form takes the next argument.
std::string Fill(std::string_view form, std::initializer_list<std::string_view> args) {
    std::string text;
    auto arg = args.begin();
    for (std::size_t at = 0;;) {
        std::size_t slot = form.find("{}", at);
        if (slot == std::string_view::npos || arg == args.end()) return text.append(form.substr(at));
        text.append(form.substr(at, slot - at)).append(*arg++);
        at = slot + 2;
    }
}

// The name of a header as written, before the reader keeps the first 8 characters of it.
std::string_view WrittenPageName(std::string_view header) {
    std::string_view rest = header.substr(1);
    return rest.substr(0, rest.find(' '));
}

// Text of code page 852 in quotes, as the screen shows it.
std::string Quoted(std::string_view cp852) {
    std::string text = "\"";
    text.append(ShownUtf8(cp852)).append("\"");
    return text;
}

// A link's target as a message shows it: as written, and as the reader cuts it when it is longer.
std::string TargetText(std::string_view target) {
    std::string text = Quoted(target);
    if (target.size() > TPageName::MaxLength)
        text.append(", cut to ").append(Quoted(TPageName(target))).append(",");
    return text;
}

// A character the encoded form cannot hold, named as the screen shows it; a control character has no
// letter to show, only its code.
std::string CharacterName(unsigned char byte) {
    bool control = byte < 32 || byte == 127;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", control ? byte : static_cast<unsigned>(kCodePage852[byte]));
    if (control) return std::string("the control character ").append(code);
    return Quoted(std::string_view(reinterpret_cast<const char*>(&byte), 1))
        .append(" (")
        .append(code)
        .append(")");
}

// The first byte from at on that is above 127, or the end; runs of ASCII are passed eight bytes at a time.
std::size_t NextHighByte(std::string_view text, std::size_t at) {
    for (std::uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if (word & 0x8080808080808080u) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

// Whether a document's bytes read as UTF-8: its multi-byte sequences that are valid UTF-8 against its
// bytes above 127 that belong to none. Text of code page 852 gives almost only the latter. The document's
// first few thousand such characters decide it, so that a large document is not read for this to its end.
class TUtf8Look {
public:
    void Read(std::string_view text, std::size_t line) {
        auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
        for (std::size_t at = NextHighByte(text, 0); at < text.size() && !decided();
             at = NextHighByte(text, at)) {
            utf8proc_int32_t code;
            utf8proc_ssize_t length =
                utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code);
            if (length < 2) {
                ++foreign_;
                ++at;
                continue;
            }
            if (sequences_++ == 0) first_ = {line, at + 1};
            at += static_cast<std::size_t>(length);
        }
    }
    bool LooksUtf8() const { return sequences_ > foreign_; }
    // Line and column of the first sequence.
    std::pair<std::size_t, std::size_t> First() const { return first_; }

private:
    static constexpr std::size_t Enough = 4096;
    bool decided() const { return sequences_ + foreign_ >= Enough; }

    std::size_t sequences_ = 0;
    std::size_t foreign_ = 0;
    std::pair<std::size_t, std::size_t> first_;
};

// Where a finding about a line points, and what it fills in.
struct TLineFinding {
    TCheckId Check;
    std::size_t Column;
    std::initializer_list<std::string_view> Args = {};
};

class TDocumentCheck;

// One body line through the markup scan, with the row's colours as the screen gives them. The scan reports
// each mark once it has taken it, and each takes a known stretch of the line: a colour code two
// characters, a link's opening its "{", a hidden span everything up to its "}" (or the rest of the line),
// a visible character itself. Following the reports so gives each mark's place in the line, which the
// findings name.
class TLineChecker final : public TRowColors {
public:
    TLineChecker(TDocumentCheck& document, std::string_view line)
        : TRowColors(DosPalette, AltBackground, 0), document_(document), line_(line) {}

    void ColorCode(unsigned char code) override;
    void LinkOpens(const TLinkMark& link) override;
    void HiddenSpanEnds(bool closed) override;
    bool VisibleChar(unsigned char ch, int column) override;

private:
    // What set the colours in force: a colour code or a hidden span, and where it stands.
    struct TCause {
        TCheckId Check = TCheckId::InvisibleByCode;
        std::size_t At = std::string_view::npos;  // npos: the colours the row starts with
    };

    // Text is invisible where a character that is not blank takes the colour of its background; it is
    // reported once for what set those colours, and only where the screen draws it.
    void colorsChanged() {
        TCellColors colors = Colors();
        invisible_ = colors.Text == colors.Back && cause_.At != std::string_view::npos;
    }

    std::size_t take(std::size_t count) {
        std::size_t at = pos_;
        pos_ += count;
        return at;
    }

    TDocumentCheck& document_;
    std::string_view line_;
    std::size_t pos_ = 0;
    TCause cause_;
    TCause savedCause_;  // the cause of the colours a link's opening saved
    bool linkOpened_ = false;
    bool invisible_ = false;
    std::size_t invisibleReported_ = std::string_view::npos;
};

class TDocumentCheck {
public:
    TDocumentCheck(const std::string& path, const TCheckOptions& options, const TFindingSink& sink)
        : path_(path), options_(options), sink_(sink) {}

    TCheckSummary Run() {
        beyondIndex_ = ScanPages(pages_, DataFileEncoded(path_), path_);
        lookup_.Rebuild(pages_);
        if (lookup_.Find(StartPage) < 0) report(TCheckId::NoStart, 0, 0);
        if (lookup_.Find(HelpPage) < 0) report(TCheckId::NoHelp, 0, 0);
        readLines();
        reportUnreachable();
        if (utf8_.LooksUtf8()) report(TCheckId::LooksUtf8, utf8_.First().first, utf8_.First().second);
        summary_.Pages = pages_.size();
        return summary_;
    }

    void Report(const TLineFinding& finding) { report(finding.Check, line_, finding.Column, finding.Args); }

    // A link met on the current line, its "{" at column.
    void Link(const TLinkMark& link, std::size_t column) {
        ++summary_.Links;
        TPageName target(link.Target);
        if (link.Col > Columns) Report({TCheckId::LinkPastScreen, column, {std::to_string(link.Col)}});
        if (link.Text.empty()) Report({TCheckId::EmptyLabel, column, {ShownUtf8(target)}});
        int page = lookup_.Find(target);
        if (page < 0) {
            Report({TCheckId::MissingPage, column, {TargetText(link.Target)}});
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
        TDocumentLines lines(path_);
        TDocumentLine line;
        while (lines.Next(line)) {
            line_ = line.Number;
            // The pages the index leaves out come last: the reader reaches none of them.
            if (line.IsHeader && beyondIndex_.Count > 0 && headerLines_.size() == pages_.size()) {
                Report(
                    {TCheckId::BeyondIndex, 1, {ShownUtf8(line.Page), std::to_string(beyondIndex_.Count)}});
                break;
            }
            if (line.IsHeader) header(line);
            if (line.InPage) bodyLine(line.Text, line.Length);
            characters(line.Text);
        }
        assert(headerLines_.size() == pages_.size());
        targetsStart_.push_back(targets_.size());
    }

    void header(const TDocumentLine& line) {
        current_ = static_cast<std::int32_t>(headerLines_.size());
        assert(static_cast<std::size_t>(current_) < pages_.size() && pages_[current_].Name == line.Page);
        headerLines_.push_back(line.Number);
        targetsStart_.push_back(targets_.size());
        std::string_view written = WrittenPageName(line.Text);
        if (written.size() > TPageName::MaxLength)
            Report({TCheckId::LongPageName,
                    2 + TPageName::MaxLength,
                    {ShownUtf8(written), ShownUtf8(line.Page)}});
        int first = lookup_.Find(line.Page);
        if (first != current_)
            Report({TCheckId::DuplicatePage, 1, {ShownUtf8(line.Page), std::to_string(headerLines_[first])}});
    }

    // The reader keeps the first 255 characters of a body line: the rest is neither shown nor scanned.
    void bodyLine(std::string_view text, std::uint64_t length) {
        if (length > TLine::MaxLength)
            Report({TCheckId::LongLine, TLine::MaxLength + 1, {std::to_string(length)}});
        std::string_view kept = text.substr(0, TLine::MaxLength);
        TLineChecker checker(*this, kept);
        ScanMarkup(kept, checker);
    }

    void characters(std::string_view text) {
        utf8_.Read(text, line_);
        if (!options_.Encodable) return;
        for (std::size_t at = 0; at < text.size(); ++at) {
            auto byte = static_cast<unsigned char>(text[at]);
            if (IsCodeByte(byte)) Report({TCheckId::NotEncodable, at + 1, {CharacterName(byte)}});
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
            report(TCheckId::Unreachable, headerLines_[page], 1, {ShownUtf8(pages_[page].Name)});
        }
    }

    void report(TCheckId id, std::size_t line, std::size_t column,
                std::initializer_list<std::string_view> args = {}) {
        const TCheck& check = CheckOf(id);
        ++(check.Severity == TSeverity::Error ? summary_.Errors : summary_.Warnings);
        sink_({id, line, column, Fill(check.Form, args)});
    }

    const std::string& path_;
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
    TUtf8Look utf8_;
};

void TLineChecker::ColorCode(unsigned char code) {
    TRowColors::ColorCode(code);
    std::size_t at = take(2);
    assert(line_[at] == '^' || line_[at] == '{');
    if (!SetsTextColor(ColorCodeRule(code)))
        document_.Report({TCheckId::UndefinedColor, at + 1, {ShownUtf8(line_.substr(at, 2))}});
    cause_ = {TCheckId::InvisibleByCode, at};
    colorsChanged();
}

void TLineChecker::LinkOpens(const TLinkMark& link) {
    TRowColors::LinkOpens(link);
    std::size_t at = take(1);
    assert(link.Text.data() == line_.data() + pos_);
    savedCause_ = cause_;
    linkOpened_ = true;
    colorsChanged();
    document_.Link(link, at + 1);
}

void TLineChecker::HiddenSpanEnds(bool closed) {
    TRowColors::HiddenSpanEnds(closed);
    std::size_t at = pos_;
    assert(line_[at] == '\\');
    pos_ = closed ? line_.find('}', at) + 1 : line_.size();
    if (closed) cause_ = linkOpened_ ? savedCause_ : TCause{TCheckId::InvisibleBySpan, at};
    colorsChanged();
}

bool TLineChecker::VisibleChar(unsigned char ch, int column) {
    std::size_t at = take(1);
    assert(static_cast<unsigned char>(line_[at]) == ch);
    if (column == Columns) document_.Report({TCheckId::PastScreen, at + 1});
    if (invisible_ && ch != ' ' && column < Columns && cause_.At != invisibleReported_) {
        invisibleReported_ = cause_.At;
        document_.Report({cause_.Check, cause_.At + 1, {ShownUtf8(line_.substr(cause_.At, 2))}});
    }
    return true;
}

}  // namespace

TCheckSummary CheckDocument(const std::string& path, const TCheckOptions& options, const TFindingSink& sink) {
    return TDocumentCheck(path, options, sink).Run();
}
