// "lsp": a language server for document sources, speaking the Language Server Protocol on the standard
// input and output (tools/lsp/).
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>

#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"
#include "tools/lsp/LspSession.h"

void AddLspCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Tool.add_subcommand(
        "lsp", "serve document sources to an editor as a language server on standard input and output");
    auto log = std::make_shared<bool>(false);
    command.add_flag("--log", *log,
                     "write a line for every message, and what answering it took, to standard error");
    command.callback([&commands, log] {
        // A client that closes its end is seen as a failed write, not as a signal that ends the server.
        std::signal(SIGPIPE, SIG_IGN);
        TLspSession session(STDIN_FILENO, STDOUT_FILENO, *log ? &std::cerr : nullptr);
        commands.ExitCode = session.Run();
        if (session.WriteError() != 0)
            ReportFailure("cannot write standard output: " + SystemReason(session.WriteError()));
    });
}
