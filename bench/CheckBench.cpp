// "folianta-tool check" on the large documents, beside BuildIndex on the same ones: both read the whole
// file, the check every line of it through the markup scan, the index build only the headers. Reading
// every line alone shows how much of the check's time is the reading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "store/DocumentLines.h"
#include "store/PageIndex.h"
#include "tools/Checks.h"

namespace {

namespace fs = std::filesystem;

void BenchCheck(benchmark::State& state, fs::path directory) {
    std::string document = FilesIn(directory).Data;
    TCheckSummary summary;
    for (auto _ : state) summary = CheckDocument(document, {}, [](const TFinding&) {});
    state.counters["pages"] = static_cast<double>(summary.Pages);
    state.counters["links"] = static_cast<double>(summary.Links);
    state.counters["findings"] = static_cast<double>(summary.Errors + summary.Warnings);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(document)));
}

// What any check of every line pays before it looks at one: the document read line by line as the reader
// reads it, encoded lines decoded.
void BenchReadAllLines(benchmark::State& state, fs::path directory) {
    std::string document = FilesIn(directory).Data;
    std::size_t count = 0;
    for (auto _ : state) {
        TDocumentLines lines(document);
        TDocumentLine line;
        for (count = 0; lines.Next(line);) ++count;
    }
    state.counters["lines"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(document)));
}

}  // namespace

void RegisterCheckBenchmarks() {
    const TBenchDocuments& d = Documents();
    for (const auto& [name, directory] : {std::pair{"plain", d.Plain}, std::pair{"encoded", d.Encoded}}) {
        benchmark::RegisterBenchmark((std::string("Check/") + name).c_str(), BenchCheck, directory)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("ReadAllLines/") + name).c_str(), BenchReadAllLines,
                                     directory)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}
