// The language server's diagnostics as an author types: a one-character change to a large source, from
// the change to the published message, beside "folianta-tool check" of the same document in the same run.
// The server imports the whole source and checks the whole document after every change, so the check is
// the floor it is measured against.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "store/SourceText.h"
#include "tools/Checks.h"
#include "tools/lsp/LspDiagnostics.h"
#include "tools/lsp/LspDocument.h"
#include "tools/lsp/LspFraming.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A character typed at the start of the middle line, and taken back at the next iteration.
void BenchLspChange(benchmark::State& state, fs::path directory) {
    TLspDocument document("file:///bench/text.txt", 1, ExportSource(ReadAll(directory / DataFileName)),
                          TPositionEncoding::Utf16);
    nlohmann::json at = {{"line", document.LineCount() / 2}, {"character", 0}};
    nlohmann::json typed = {{"range", {{"start", at}, {"end", at}}}, {"text", "x"}};
    nlohmann::json after = {{"line", document.LineCount() / 2}, {"character", 1}};
    nlohmann::json erased = {{"range", {{"start", at}, {"end", after}}}, {"text", ""}};
    std::size_t bytes = 0;
    TLspDiagnostics diagnostics;
    diagnostics.Publish(document);
    for (auto _ : state) {
        document.ApplyChange(document.Version() % 2 == 1 ? typed : erased);
        document.SetVersion(document.Version() + 1);
        const std::string& message = diagnostics.Publish(document);
        benchmark::DoNotOptimize(message.data());
        bytes = message.size();
    }
    state.counters["message_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["source_MB"] = static_cast<double>(document.Text().size()) / 1e6;
}

// "check" of the document the source imports to: every finding made into its line, as the command does.
void BenchLspCheck(benchmark::State& state, fs::path directory) {
    std::string document = FilesIn(directory).Data;
    std::size_t findings = 0;
    for (auto _ : state) {
        std::ostringstream out;
        std::string message;
        findings = 0;
        CheckDocument(document, {}, [&](const TFinding& finding) {
            const TCheck& check = CheckOf(finding.Check);
            message.clear();
            AppendFindingMessage(message, finding);
            message.append(" [").append(check.Name).append("]");
            Report(out, false, {document, finding.Line, finding.Column}, check.Severity, message);
            ++findings;
        });
        benchmark::DoNotOptimize(out.view().data());
    }
    state.counters["findings"] = static_cast<double>(findings);
}

}  // namespace

void RegisterLspBenchmarks() {
    const fs::path& source = Documents().Source;
    benchmark::RegisterBenchmark("LspChange", BenchLspChange, source)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LspCheck", BenchLspCheck, source)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
