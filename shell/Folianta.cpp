// The program entry: read the command line, create the main window on the document it names and run
// the event loop until the window closes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/CommandLine.h"
#include "shell/Unit1.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"
#include "vcl/Application.h"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitUsage = 2;

// The document an operand names: the "text.dta" of a folder, or the file itself; without one, the
// "text.dta" of the current directory.
std::string DocumentPathFor(const std::optional<std::string>& operand) {
    if (!operand) return DataFileName;
    std::error_code error;
    if (!std::filesystem::is_directory(*operand, error)) return *operand;
    return (std::filesystem::path(*operand) / DataFileName).string();
}

// A document that cannot be read gets the error box as always; standard error also names it in full,
// for the user who typed its name and for the log of a launcher.
// Without an operand the user may not know that one can be given: the message says so.
void ReportUnreadable(const std::string& document, bool named) {
    try {
        TTextReader probe(document);
    } catch (const EInOutError& error) {
        std::error_code ignored;
        std::filesystem::path full = std::filesystem::absolute(document, ignored).lexically_normal();
        std::fprintf(stderr, "folianta: cannot read %s: %s.\n", full.c_str(), error.what());
        if (!named)
            std::fputs("folianta: name a document or its folder: folianta [DOCUMENT | FOLDER]\n", stderr);
    }
}

int Write(std::FILE* stream, std::string_view text, int status) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine line = ParseCommandLine(argc, argv);
    switch (line.Action) {
        case TCommandAction::Help:
            return Write(stdout, HelpText, ExitSuccess);
        case TCommandAction::Version:
            return Write(stdout, VersionText, ExitSuccess);
        case TCommandAction::UsageError:
            std::fprintf(stderr, "folianta: %s\n", line.Error.c_str());
            return Write(stderr, UsageHint, ExitUsage);
        case TCommandAction::Read:
            break;
    }
    std::string document = DocumentPathFor(line.Document);
    ReportUnreadable(document, line.Document.has_value());

    TForm1* Form1 = nullptr;
    Application.Initialize();
    Application.CreateForm(Form1, [&](TForm1& form) { form.Document = DocumentFilesFor(document); });
    return Application.Run();
}
