// The program entry: read the command line, create the main window on the document it names and run
// the event loop until the window closes.
//
// POSIX calls and plain writes rather than std::filesystem and printf, which would add a fifth to the
// size of the browser's build.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/CommandLine.h"
#include "shell/Unit1.h"
#include "store/DocumentLook.h"
#include "store/DocumentPath.h"
#include "store/EndingSignals.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"
#include "vcl/Application.h"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// An answer on standard output that cannot be written (a full disk) is a failure, not a silent success.
int Answer(std::FILE* stream, std::string_view text, int status) {
    Write(stream, text);
    if (stream != stdout || (std::fflush(stdout) == 0 && !std::ferror(stdout))) return status;
    Write(stderr, "folianta: cannot write standard output\n");
    return ExitFailure;
}

// The path from the root: the current directory before a relative one, without its leading "./".
std::string FullPath(const std::string& path) {
    if (path.starts_with('/')) return path;
    std::vector<char> directory(4096);
    if (!getcwd(directory.data(), directory.size())) return path;
    std::string_view relative = path;
    while (relative.starts_with("./")) relative.remove_prefix(2);
    return std::string(directory.data()) + "/" + std::string(relative);
}

// A document that cannot be read gets the error box as always; standard error also names it in full,
// for the user who typed its name and for the log of a launcher. Without an operand the user may not
// know that one can be given: the message says so. False when it cannot be read.
bool ReportUnreadable(const std::string& document, bool named) {
    try {
        TTextReader probe(document);
        return true;
    } catch (const EInOutError& error) {
        Write(stderr, "folianta: cannot read " + FullPath(document) + ": " + Described(error) + ".\n");
        if (!named) Write(stderr, "folianta: name a document or its folder: folianta [DOCUMENT | FOLDER]\n");
        return false;
    }
}

// A file whose bytes are no document is read as any document is; standard error says what it looks like
// and how a document is made from it.
void NoteNoDocument(const std::string& document) {
    std::string head(DocumentLookHead, '\0');
    std::size_t got = 0;
    try {
        int fd = OpenRegularFile(document);
        while (got < head.size()) {
            ssize_t n = ReadSome(fd, head.data() + got, head.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        close(fd);
    } catch (const EInOutError&) {
        return;
    }
    head.resize(got);
    if (std::optional<std::string> note = NoDocumentNote(document, head))
        Write(stderr, "folianta: " + *note + "\n");
}

// Reads the document where the application shows it; raises ENoScreen where it can be shown nowhere.
int Read(const TCommandLine& line) {
    Application.Initialize();
    std::string document = DocumentPathFor(line.Document);
    // In the terminal, as any command there, a document that cannot be read ends the reader before its
    // screen takes the terminal; a window shows its error box and stays open.
    if (!ReportUnreadable(document, line.Document.has_value())) {
        if (Application.InTerminal()) return ExitFailure;
    } else {
        NoteNoDocument(document);
    }
    TForm1* Form1 = nullptr;
    Application.CreateForm(Form1, [&](TForm1& form) { form.Document = DocumentFilesFor(document); });
    return Application.Run();
}

}  // namespace

int main(int argc, char** argv) {
    InstallTerminationHandlers();
    TCommandLine line = ParseCommandLine(argc, argv);
    switch (line.Action) {
        case TCommandAction::Help:
            return Answer(stdout, HelpText, ExitSuccess);
        case TCommandAction::Version:
            return Answer(stdout, VersionText, ExitSuccess);
        case TCommandAction::UsageError:
            Write(stderr, "folianta: " + line.Error + "\n");
            return Answer(stderr, UsageHint, ExitUsage);
        case TCommandAction::Read:
            break;
    }
    if (line.Terminal) Application.Screen = TScreenChoice::Terminal;
    try {
        return Read(line);
    } catch (const ENoScreen& refusal) {
        Write(stderr, "folianta: " + std::string(refusal.what()) + "\n");
        return ExitFailure;
    }
}
