// "search PATTERN": every body line whose shown text holds the pattern, as "PAGE:LINE: text", the matches
// highlighted on a terminal. Exits as grep does: 0 when something is found, 1 when nothing is, 2 on error.
#include <unistd.h>

#include <cstdio>

#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/Utf8.h"
#include "tools/Diagnostics.h"
#include "tools/Search.h"
#include "tools/TerminalColor.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

struct TSearchArguments {
    std::string Document = DataFileName;
    std::string Pattern;
    TSearchOptions Options;
    std::string Color;
};

// Results leave in blocks: a document may hold millions of matching lines.
class TOutput {
public:
    std::string& Text() { return text_; }
    void Written() {
        if (text_.size() >= 1 << 16) Flush();
    }
    // The text is cleared only once the write has returned. Nothing writes a remainder on
    // destruction, so Search has to flush after the last hit.
    void Flush() {
        out_.Write(text_);
        text_.clear();
    }

private:
    TOutputFile out_{StandardOutputName};
    std::string text_;
};

void Print(std::string& out, const TSearchHit& hit, bool color) {
    out += ShownUtf8(hit.Page);
    out += ':';
    out += std::to_string(hit.Line);
    out += ": ";
    std::string_view shown = hit.Shown;
    std::size_t at = 0;
    // Spans count code page bytes, so the line is cut first and each piece converted after. With
    // "abcabc" and spans [1,3) and [4,6) the pieces are "a", "bc", "a", "bc" and an empty tail;
    // this relies on Find giving the spans in order and without overlap.
    for (const TSpan& span : hit.Spans) {
        out += ShownUtf8(shown.substr(at, span.Begin - at));
        if (color) out += MatchSequence;
        out += ShownUtf8(shown.substr(span.Begin, span.End - span.Begin));
        if (color) out += ResetSequence;
        at = span.End;
    }
    out += ShownUtf8(shown.substr(at));
    out += '\n';
}

int Search(const TSearchArguments& arguments) {
    // Declared outside the try, so that a handler can still write the lines gathered before a
    // failure.
    TOutput output;
    try {
        RefuseIrregularFile(arguments.Document);
        // Built before the document is searched, so a pattern that is refused ends the command
        // with no line printed.
        TSearchPattern pattern(arguments.Pattern, arguments.Options);
        bool color = UseColor(arguments.Color, STDOUT_FILENO);
        std::size_t found = SearchDocument(arguments.Document, pattern, [&](const TSearchHit& hit) {
            Print(output.Text(), hit, color);
            output.Written();
        });
        output.Flush();
        return found > 0 ? ExitSuccess : ExitFailure;
    } catch (const TPatternError& error) {
        ReportFailure(error.what());
    } catch (const EInOutError& error) {
        // As grep does, the lines found before the document failed are printed, then the failure.
        try {
            // This write can fail too; catching that here lets the read failure still be reported
            // after it.
            output.Flush();
        } catch (const TFileError& unwritten) {
            ReportFailure(unwritten.what());
        }
        ReportFailure("cannot read " + arguments.Document + ": " + Described(error));
    } catch (const TFileError& error) {
        ReportFailure(error.what());
    }
    // Reached only through the handlers, so an error stays distinct from a search that found
    // nothing.
    return ExitUsage;
}

}  // namespace

void AddSearchCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Tool.add_subcommand(
        "search",
        "print every line that shows PATTERN as PAGE:LINE: text; exit 0 when found, 1 when not, 2 when the "
        "document cannot be read");
    // Shared with the callback, which runs after this function has returned; the options also
    // write into these fields by reference, so the object must outlive the call.
    auto arguments = std::make_shared<TSearchArguments>();
    command.add_option("PATTERN", arguments->Pattern, "the text to look for, in UTF-8")->required();
    AddDocumentOption(command, arguments->Document);
    command.add_flag("-s,--case-sensitive", arguments->Options.CaseSensitive,
                     "capitals and small letters differ");
    command.add_flag("--fold-accents", arguments->Options.FoldAccents,
                     "letters match whatever their accents: \"a\" finds \"á\", \"o\" finds \"ő\"");
    AddColorOption(command, arguments->Color);
    command.callback([&commands, arguments] {
        // Exit code 1 already says that nothing was found, so failed output takes the code for
        // errors.
        commands.OutputFailureCode = ExitUsage;
        commands.ExitCode = Search(*arguments);
    });
}
