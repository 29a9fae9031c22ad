// "export text OUT": every page in document order as UTF-8 text, each under a line "#NAME", its lines as
// the reader's screen shows them: the visible characters of the first 80 columns, codes and hidden spans
// left out, link labels as written. With --links each link's target follows its label: "label [TARGET]".
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "model/Markup.h"
#include "store/DocumentLines.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/Utf8.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

struct TExportArguments {
    std::string Document = DataFileName;
    std::string Out;
    bool Links = false;
};

// The visible characters of a line up to the screen's cut and, with targets, each link's target where its
// label ends: at the hidden span that follows the label, or at the cut for a label the cut runs through.
// They leave as UTF-8.
class TTextWithTargets final : public TMarkupActions {
public:
    TTextWithTargets(std::string& out, bool targets) : out_(out), targets_(targets) {}

    void Line(std::string_view line) {
        ScanMarkup(line, *this);
        CloseLinks();
        out_ += '\n';
    }

    void LinkOpens(const TLinkMark& link) override {
        if (targets_) open_.push_back(TPageName(link.Target));
    }
    void HiddenSpanEnds(bool) override { CloseLinks(); }
    bool VisibleChar(unsigned char ch, int column) override {
        shown_[count_++] = ch;
        return column + 1 < Columns;
    }

private:
    void CloseLinks() {
        Flush();
        for (const TPageName& target : open_) {
            out_ += " [";
            out_ += ShownUtf8(target);
            out_ += ']';
        }
        open_.clear();
    }
    void Flush() {
        std::size_t start = out_.size();
        out_.resize(start + 4 * count_);
        char* at = out_.data() + start;
        for (int i = 0; i < count_; ++i) {
            const TUtf8Char& c = ShownUtf8Chars[shown_[i]];
            std::memcpy(at, c.Bytes, sizeof c.Bytes);
            at += c.Size;
        }
        out_.resize(static_cast<std::size_t>(at - out_.data()));
        count_ = 0;
    }

    std::string& out_;
    bool targets_;
    std::vector<TPageName> open_;   // the links opened since the last hidden span
    unsigned char shown_[Columns];  // the characters not yet written
    int count_ = 0;
};

// The text leaves in pieces of about a megabyte, so that memory stays that of a line and a piece whatever
// the document's size.
void WriteDocumentText(const std::string& document, bool targets, TOutputFile& out) {
    constexpr std::size_t PieceSize = 1 << 20;
    TDocumentLines lines(document);
    std::string text;
    TTextWithTargets shown(text, targets);
    TDocumentLine line;
    while (lines.Next(line)) {
        if (line.IsHeader) {
            text += '#';
            text += ShownUtf8(line.Page);
            text += '\n';
        } else if (line.InPage) {
            shown.Line(TLine(line.Text));
        }
        if (text.size() >= PieceSize) {
            out.Write(text);
            text.clear();
        }
    }
    out.Write(text);
}

int ExportText(const TExportArguments& arguments) {
    RefuseIrregularFile(arguments.Document);
    RefuseSameFile(arguments.Document, arguments.Out);
    TOutputFile out(arguments.Out);
    try {
        WriteDocumentText(arguments.Document, arguments.Links, out);
    } catch (const EInOutError& error) {
        ReportFailure("cannot read " + arguments.Document + ": " + error.what());
        return ExitFailure;
    }
    out.Commit();
    return ExitSuccess;
}

}  // namespace

void AddExportTextCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Export.add_subcommand("text", "write every page as UTF-8 text");
    auto arguments = std::make_shared<TExportArguments>();
    command
        .add_option("OUT", arguments->Out,
                    "the file to write (\"-\": standard output); replaced only once complete")
        ->required();
    AddDocumentOption(command, arguments->Document);
    command.add_flag("--links", arguments->Links,
                     "follow each link's label with its target: \"label [TARGET]\"");
    command.callback([&commands, arguments] { commands.ExitCode = ExportText(*arguments); });
}
