// The HTML export of a whole large document, beside BuildIndex on the same document: both read every line
// of it, and the export also renders each line and writes the site.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "store/PageIndex.h"
#include "tools/ExportHtmlSite.h"

namespace {

namespace fs = std::filesystem;

void BenchExportHtml(benchmark::State& state, fs::path directory) {
    const std::string document = FilesIn(directory).Data;
    const fs::path site = directory / "export-html";
    std::size_t pages = 0;
    for (auto _ : state) {
        pages = ExportHtmlSite(document, site.string(), {});
        state.PauseTiming();
        fs::remove_all(site);
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(document)));
}

}  // namespace

void RegisterExportBenchmarks() {
    const TBenchDocuments& d = Documents();
    for (const auto& [name, directory] : {std::pair{"plain", d.Plain}, std::pair{"encoded", d.Encoded}})
        benchmark::RegisterBenchmark((std::string("ExportHtml/") + name).c_str(), BenchExportHtml, directory)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}
