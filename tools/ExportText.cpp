// "export text OUT": every page in document order as UTF-8 text, each under a line "#NAME", its lines as
// the reader's screen shows them: the visible characters of the first 80 columns, codes and hidden spans
// left out, link labels as written. With --links each link's target follows its label: "label [TARGET]".
#include <string>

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
class TTextWithTargets final : public TMarkupActions {
public:
    explicit TTextWithTargets(bool targets) : targets_(targets) {}

    void LinkOpens(const TLinkMark& link) override {
        if (targets_) open_.push_back(TPageName(link.Target));
    }
    void HiddenSpanEnds(bool) override { CloseLinks(); }
    bool VisibleChar(unsigned char ch, int column) override {
        text_ += static_cast<char>(ch);
        return column + 1 < Columns;
    }

    std::string Take() {
        CloseLinks();
        return std::move(text_);
    }

private:
    void CloseLinks() {
        for (const TPageName& target : open_) text_ += " [" + target.str() + "]";
        open_.clear();
    }

    bool targets_;
    std::vector<TPageName> open_;  // the links opened since the last hidden span
    std::string text_;
};

// The document as text. Characters leave as the screen shows each byte of code page 852.
std::string DocumentText(const std::string& document, bool targets) {
    std::string text;
    TDocumentLines lines(document);
    TDocumentLine line;
    while (lines.Next(line)) {
        if (line.IsHeader) {
            text += '#';
            text += ShownUtf8(line.Page);
            text += '\n';
        } else if (line.InPage) {
            TTextWithTargets shown(targets);
            ScanMarkup(TLine(line.Text), shown);
            text += ShownUtf8(shown.Take());
            text += '\n';
        }
    }
    return text;
}

int ExportText(const TExportArguments& arguments) {
    RefuseSameFile(arguments.Document, arguments.Out);
    std::string text;
    try {
        text = DocumentText(arguments.Document, arguments.Links);
    } catch (const EInOutError& error) {
        ReportFailure("cannot read " + arguments.Document + ": " + error.what());
        return ExitFailure;
    }
    WriteFileAtomically(arguments.Out, text);
    return ExitSuccess;
}

}  // namespace

void AddExportTextCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Export.add_subcommand("text", "write every page as UTF-8 text");
    auto arguments = std::make_shared<TExportArguments>();
    command.add_option("OUT", arguments->Out, "the file to write; replaced only once complete")->required();
    AddDocumentOption(command, arguments->Document);
    command.add_flag("--links", arguments->Links,
                     "follow each link's label with its target: \"label [TARGET]\"");
    command.callback([&commands, arguments] { commands.ExitCode = ExportText(*arguments); });
}
