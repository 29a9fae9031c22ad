// "show PAGE": the page on a terminal as the reader's screen shows it when it opens the page: 80 columns in
// the DOS palette's colours, the links in link colours and the first link selected. Plain text when the
// output is no terminal or NO_COLOR is set.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "model/Links.h"
#include "model/ShownLine.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/PageReader.h"
#include "store/Utf8.h"
#include "tools/Diagnostics.h"
#include "tools/Search.h"
#include "tools/TerminalColor.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

struct TShowArguments {
    std::string Document = DataFileName;
    std::string Page;
    std::string Color;
};

// The first page whose name differs from name only in the case of its letters, or -1: the reader tells
// "start" from "START", but the one who typed it most likely meant the page.
int FindCaseVariant(const std::vector<TIndexEntry>& pageIndex, std::string_view name) {
    const TByteMap& fold = Folds[true][false];
    auto same = [&](std::string_view other) {
        return other.size() == name.size() &&
               std::equal(other.begin(), other.end(), name.begin(), [&](char a, char b) {
                   return fold[static_cast<unsigned char>(a)] == fold[static_cast<unsigned char>(b)];
               });
    };
    for (std::size_t entry = 0; entry < pageIndex.size(); ++entry)
        if (same(pageIndex[entry].Name)) return static_cast<int>(entry);
    return -1;
}

// The name as typed, and as the reader looked for it when that differs: cut to 8 characters.
std::string NoPageMessage(const std::vector<TIndexEntry>& pageIndex, const std::string& typed,
                          const std::string& cp852Name) {
    TPageName name(cp852Name);
    std::string message = "no page \"" + typed + "\"";
    if (name.size() < cp852Name.size())
        message += " (a link keeps its first " + std::to_string(TPageName::MaxLength) + " characters, \"" +
                   ShownUtf8(name) + "\")";
    if (int variant = FindCaseVariant(pageIndex, name); variant >= 0)
        message += "; did you mean " + ShownUtf8(pageIndex[variant].Name) + "?";
    return message;
}

// A row in colour: every cell in its colours, the rest of the 80 columns black as the text area is, and
// the colours reset before the line ends so that a pager starts each line afresh.
void PrintColored(std::string& out, const TShownLine& shown) {
    const TCellColors rest = RowStartColors(DosPalette);
    std::optional<TCellColors> now;
    for (int column = 0; column < Columns; ++column) {
        bool cell = column < static_cast<int>(shown.Cells.size());
        TCellColors colors = cell ? shown.Cells[column].Colors : rest;
        if (colors != now) out += CellColorSequence(*(now = colors));
        AppendUtf8(out, cell ? kCodePage852[shown.Cells[column].Char] : U' ');
    }
    out += ResetSequence;
    out += '\n';
}

void PrintPlain(std::string& out, const TShownLine& shown) {
    for (const TShownCell& cell : shown.Cells) AppendUtf8(out, kCodePage852[cell.Char]);
    out += '\n';
}

int Show(const TShowArguments& arguments) {
    RefuseIrregularFile(arguments.Document);
    try {
        TFileStamp stamp(arguments.Document);
        bool encoded = DataFileEncoded(arguments.Document);
        std::vector<TIndexEntry> pageIndex;
        ScanPages(pageIndex, encoded, arguments.Document);
        // The page a link of that name would show: the first of its first 8 characters.
        std::string cp852Name = CodePage852FromUtf8(arguments.Page);
        TPageLookup lookup;
        lookup.Rebuild(pageIndex);
        int page = lookup.Find(TPageName(cp852Name));
        if (page < 0) {
            ReportFailure(NoPageMessage(pageIndex, arguments.Page, cp852Name));
            return ExitFailure;
        }
        std::vector<TLine> pageLines;
        std::string currentLine;
        ReadPageLines(arguments.Document, pageIndex[page].Offset, encoded, pageLines, currentLine);
        std::vector<Cimkek> links;
        stamp.CheckUnchanged();
        ExtractLinks(pageLines, links);
        bool color = UseColor(arguments.Color, STDOUT_FILENO);
        std::string out;
        for (std::size_t i = 0; i < pageLines.size(); ++i) {
            bool selected = !links.empty() && links.front().Line == static_cast<std::int32_t>(i);
            TShownLine shown = ShowLine(pageLines[i], selected ? links.front().Col : 0);
            color ? PrintColored(out, shown) : PrintPlain(out, shown);
        }
        std::cout << out << std::flush;
        return ExitSuccess;
    } catch (const EInOutError& error) {
        ReportFailure("cannot read " + arguments.Document + ": " + error.what());
    } catch (const TPatternError& error) {
        ReportFailure("no page \"" + arguments.Page + "\": " + error.what());
    }
    return ExitFailure;
}

}  // namespace

void AddShowCommand(TToolCommands& commands) {
    CLI::App& command =
        *commands.Tool.add_subcommand("show", "print a page as the reader shows it, in colour on a terminal");
    auto arguments = std::make_shared<TShowArguments>();
    command.add_option("PAGE", arguments->Page, "the page's name")->required();
    AddDocumentOption(command, arguments->Document);
    AddColorOption(command, arguments->Color);
    command.callback([&commands, arguments] { commands.ExitCode = Show(*arguments); });
}
