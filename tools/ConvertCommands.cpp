// "encode IN OUT" and "decode IN OUT": a plain document to its encoded form and back, byte for byte.
#include <unistd.h>

#include <iostream>

#include "store/Encoder.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

struct TConversion {
    const char* Name;
    const char* Description;
    std::string (*Convert)(std::string_view);
};

constexpr TConversion Conversions[] = {
    {"encode", "store a plain document in the encoded form", EncodeDocument},
    {"decode", "turn an encoded document back into plain text", DecodeDocument},
};

struct TPaths {
    std::string In;
    std::string Out;
};

int Convert(const TConversion& conversion, const TPaths& paths) {
    RefuseSameFile(paths.In, paths.Out);
    std::string input = ReadWholeFile(paths.In);
    try {
        WriteDocument(paths.Out, conversion.Convert(input));
    } catch (const TDocumentError& error) {
        Report(std::cerr, ColorAllowed(STDERR_FILENO), {paths.In, error.Line, error.Column}, TSeverity::Error,
               error.what());
        return ExitFailure;
    }
    return ExitSuccess;
}

}  // namespace

void AddConvertCommands(TToolCommands& commands) {
    for (const TConversion& conversion : Conversions) {
        CLI::App& command = *commands.Tool.add_subcommand(conversion.Name, conversion.Description);
        auto paths = std::make_shared<TPaths>();
        command.add_option("IN", paths->In, "the document to read")->required();
        command.add_option("OUT", paths->Out, "the file to write; replaced only once complete")->required();
        command.callback(
            [&commands, &conversion, paths] { commands.ExitCode = Convert(conversion, *paths); });
    }
}
