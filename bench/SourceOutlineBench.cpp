// The language server's outline of a large source, made whole and read again after a character typed,
// beside import of the same source: both turn every character into its code page 852 byte, the outline
// also scans every body line's markup. And the features the editors ask for as an author works, on a page
// that 10,000 links open: the page a link opens, every link to it, the names a target completes to, and the
// rename of the page; and the requests on the whole document: its symbols, colours, folding ranges and
// semantic tokens.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchRegistry.h"
#include "store/SourceText.h"
#include "tools/lsp/SourceFeatures.h"

namespace {

constexpr int SourcePages = 50000;
constexpr int LinksToHot = 10000;

// About 10 MB: pages of three or four lines of accented text with a colour code, a hidden span, a link
// to the next page, and on every fifth page a link to the page "HOT".
const std::string& LargeSource() {
    static const std::string source = [] {
        std::string text = "#HOT The page every fifth page links to\nÁrvíztűrő tükörfúrógép ┌──┐\n";
        char line[160];
        for (int page = 0; page < SourcePages; ++page) {
            std::snprintf(line, sizeof line, "#P%05d Oldal %d címe\n", page, page);
            text += line;
            std::snprintf(line, sizeof line,
                          "Árvíztűrő tükörfúrógép, ^Bzöld szöveg és ┌──┐ keret, {következő\\P%05d} oldal.\n",
                          (page + 1) % SourcePages);
            text += line;
            text += "Egy második sor, \\rejtett szöveg} és még valami hosszabb szöveg is itt, betűkkel.\n";
            if (page % (SourcePages / LinksToHot) == 0) text += "{a sokat hivatkozott\\HOT} ^cszín\n";
        }
        return text;
    }();
    return source;
}

void BenchOutline(benchmark::State& state) {
    const std::string& source = LargeSource();
    for (auto _ : state) {
        TSourceOutline outline(source);
        benchmark::DoNotOptimize(outline.Links.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// A character typed into the middle of a body line, and taken back at the next iteration: the outline read
// again where the source changed, as the server does after each change.
void BenchOutlineEdit(benchmark::State& state) {
    const std::string& source = LargeSource();
    std::size_t at = source.find("Egy második", source.size() / 2);
    std::string typed = source.substr(0, at) + "x" + source.substr(at);
    TSourceOutline outline(source);
    bool back = false;
    for (auto _ : state) {
        outline.Update(back ? typed : source, back ? source : typed);
        back = !back;
        benchmark::DoNotOptimize(outline.Links.data());
    }
}

void BenchImport(benchmark::State& state) {
    const std::string& source = LargeSource();
    for (auto _ : state) {
        TImportedSource imported = ImportSource(source);
        benchmark::DoNotOptimize(imported.Document.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// A request at the first link to "HOT" (at its target's second character, in completion), its answer
// written as the server writes it.
void BenchFeature(benchmark::State& state,
                  nlohmann::json (*feature)(const TOpenSource&, const nlohmann::json&)) {
    const std::string& source = LargeSource();
    TLspDocument document("file:///bench/source.txt", 1, source, TPositionEncoding::Utf16);
    TSourceOutline outline(source);
    nlohmann::json params = {{"position", document.PositionJson(source.find("\\HOT}") + 2)},
                             {"context", {{"includeDeclaration", true}}},
                             {"newName", "FORRÓ"}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string answer = feature({document, outline}, params).dump();
        bytes = answer.size();
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

// A request on the whole document, its answer written as the server writes it: as JSON text, in the
// memory the answer before took.
void BenchWholeDocument(benchmark::State& state,
                        void (*feature)(const TOpenSource&, const nlohmann::json&, std::string&)) {
    const std::string& source = LargeSource();
    TLspDocument document("file:///bench/source.txt", 1, source, TPositionEncoding::Utf16);
    TSourceOutline outline(source);
    std::string answer;
    for (auto _ : state) {
        answer.clear();
        feature({document, outline}, nlohmann::json::object(), answer);
    }
    state.counters["answer_MB"] = static_cast<double>(answer.size()) / 1e6;
}

}  // namespace

void RegisterSourceOutlineBenchmarks() {
    benchmark::RegisterBenchmark("SourceOutline", BenchOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SourceOutlineEdit", BenchOutlineEdit)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SourceImport", BenchImport)->Unit(benchmark::kMillisecond)->UseRealTime();
    const std::pair<const char*, nlohmann::json (*)(const TOpenSource&, const nlohmann::json&)> features[] = {
        {"SourceDefinition", SourceDefinition},
        {"SourceReferences", SourceReferences},
        {"SourceCompletion", SourceCompletion},
        {"SourceRename", SourceRename},
    };
    for (const auto& [name, feature] : features)
        benchmark::RegisterBenchmark(name, BenchFeature, feature)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    const std::pair<const char*, void (*)(const TOpenSource&, const nlohmann::json&, std::string&)> lists[] =
        {
            {"SourceSymbols", AppendSourceSymbols},
            {"SourceColors", AppendSourceColors},
            {"SourceFoldingRanges", AppendSourceFoldingRanges},
            {"SourceSemanticTokens", AppendSourceSemanticTokens},
        };
    for (const auto& [name, feature] : lists)
        benchmark::RegisterBenchmark(name, BenchWholeDocument, feature)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}
