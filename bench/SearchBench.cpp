// The whole-document search on the large documents, beside "grep -c" of the same literal on the same file
// run as a process in the same benchmark run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "store/PageIndex.h"
#include "tools/Search.h"

namespace {

namespace fs = std::filesystem;

// A literal and how the search takes it. "között" stands in the text now and then, "szerint" often, and
// "Folianta" never, so that the whole document is looked through with nothing to read.
struct TLiteral {
    const char* Name;
    const char* Utf8;
    TSearchOptions Options;
};

constexpr TLiteral Literals[] = {
    {"kozott", "között", {}},
    {"szerint", "szerint", {.CaseSensitive = true}},
    {"Folianta", "Folianta", {}},
};

void BenchSearch(benchmark::State& state, fs::path document, TLiteral literal) {
    TSearchPattern pattern(literal.Utf8, literal.Options);
    auto count = [&] { return SearchDocument(document.string(), pattern, [](const TSearchHit&) {}); };
    std::size_t lines = count();
    for (auto _ : state) benchmark::DoNotOptimize(lines = count());
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(document)));
}

// grep at its fastest: the C locale, the literal as the document's bytes.
std::size_t GrepCount(const fs::path& document, const std::string& bytes) {
    std::string command = "LC_ALL=C grep -c -F -e '" + bytes + "' '" + document.string() + "'";
    FILE* grep = ::popen(command.c_str(), "r");
    if (grep == nullptr) throw std::runtime_error("cannot run grep");
    unsigned long lines = 0;
    int read = std::fscanf(grep, "%lu", &lines);
    ::pclose(grep);
    if (read != 1) throw std::runtime_error("no count from grep");
    return lines;
}

void BenchGrep(benchmark::State& state, fs::path document, TLiteral literal) {
    std::string bytes = CodePage852FromUtf8(literal.Utf8);
    std::size_t lines = GrepCount(document, bytes);
    for (auto _ : state) benchmark::DoNotOptimize(lines = GrepCount(document, bytes));
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(document)));
}

}  // namespace

void RegisterSearchBenchmarks() {
    const TBenchDocuments& documents = Documents();
    for (const TLiteral& literal : Literals) {
        std::string name = literal.Name;
        auto add = [](const std::string& title, auto function, const fs::path& document, TLiteral what) {
            benchmark::RegisterBenchmark(title.c_str(), function, document, what)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        add("Search/plain/" + name, BenchSearch, documents.Plain / DataFileName, literal);
        add("Grep/plain/" + name, BenchGrep, documents.Plain / DataFileName, literal);
        add("Search/encoded/" + name, BenchSearch, documents.Encoded / DataFileName, literal);
    }
}
