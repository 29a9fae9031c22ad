// "encode IN OUT" and "decode IN OUT": a plain document to its encoded form and back, byte for byte. The
// document streams through in pieces; only a line is held whole.
#include <unistd.h>

#include <iostream>

#include "store/Encoder.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

// The longest line converted: far beyond any document's, and what memory may hold of one line.
constexpr std::size_t MaxLineConverted = 16 << 20;

struct TConversion {
    const char* Name;
    const char* Description;
    TDocumentCoder::TWay Way;
};

constexpr TConversion Conversions[] = {
    {"encode", "store a plain document in the encoded form", TDocumentCoder::TWay::Encode},
    {"decode", "turn an encoded document back into plain text", TDocumentCoder::TWay::Decode},
};

struct TPaths {
    std::string In;
    std::string Out;
};

int Convert(const TConversion& conversion, const TPaths& paths) {
    RefuseSameFile(paths.In, paths.Out);
    TInputFile input(paths.In);
    TOutputFile output(paths.Out);
    TDocumentCoder coder(conversion.Way, MaxLineConverted);
    std::string piece, result;
    try {
        while (input.Read(piece)) {
            coder.Put(piece, result);
            output.Write(result);
            result.clear();
        }
        coder.Finish(result);
    } catch (const TDocumentError& error) {
        Report(std::cerr, ColorAllowed(STDERR_FILENO), {paths.In, error.Line, error.Column}, TSeverity::Error,
               error.what());
        return ExitFailure;
    }
    output.Write(result);
    CommitDocument(output, paths.Out);
    return ExitSuccess;
}

}  // namespace

void AddConvertCommands(TToolCommands& commands) {
    for (const TConversion& conversion : Conversions) {
        CLI::App& command = *commands.Tool.add_subcommand(conversion.Name, conversion.Description);
        auto paths = std::make_shared<TPaths>();
        command.add_option("IN", paths->In, "the document to read")->required();
        command
            .add_option("OUT", paths->Out,
                        "the file to write (\"-\": standard output); replaced only once complete")
            ->required();
        command.callback(
            [&commands, &conversion, paths] { commands.ExitCode = Convert(conversion, *paths); });
    }
}
