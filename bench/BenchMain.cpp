// The benchmark suite: prepares the documents, runs every benchmark, then prints each figure beside its
// reference from the same run, with the ratio and the target where there is one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"

namespace {

// One row of the closing table. Both names must equal the registered benchmark names exactly,
// because a row with a name that was not measured is left out.
struct TComparison {
    std::string Figure;
    std::string Reference;
    double MaxRatio = 0;           // the figure's time at most this many times the reference's; 0: none
    double MaxSeconds = 0;         // the figure's time at most this; 0: none
    double MinBytesPerSecond = 0;  // the figure's throughput at least this; 0: none
};

std::vector<TComparison> Comparisons() {
    // Values follow the field order: ratio, seconds, bytes per second. A row with names alone
    // prints its ratio and has no target.
    std::vector<TComparison> list = {
        {"BuildIndex/plain", "CountLines/plain", 1.5}, {"BuildIndex/encoded", "CountLines/encoded", 1.5},
        {"ExportHtml/plain", "BuildIndex/plain"},      {"ExportHtml/encoded", "BuildIndex/encoded"},
        {"LoadIndex/many", "LoadIndex/ten"},           {"FormCreate/many", "FormCreate/ten", 5},
    };
    for (const char* kind : {"plain", "encoded"})
        for (const char* place : {"first", "middle", "last"}) {
            std::string suffix = std::string("/") + kind + "/" + place;
            // The 0 skips the ratio target, leaving only the limit of 1 ms per page load.
            list.push_back({"LoadPage" + suffix, "ReadPageBytes" + suffix, 0, 1e-3});
        }
    list.push_back({"DecodeLine", "CopyLine", 2, 0, 500e6});
    list.push_back({"DecodeInto", "CopyLine"});
    list.push_back({"FormPaint", "FillScreen"});
    list.push_back({"DrawRow", "FillRow"});
    list.push_back({"ScrollLine", "FillTextRows"});
    // A figure may stand in several rows: here against the index build with a target, and below
    // against plain reading without one.
    list.push_back({"Check/plain", "BuildIndex/plain", 3});
    list.push_back({"Check/encoded", "BuildIndex/encoded", 3});
    list.push_back({"Check/plain", "ReadAllLines/plain"});
    list.push_back({"Check/encoded", "ReadAllLines/encoded"});
    list.push_back({"LspChange", "LspCheck", 2, 0.1});
    // The outline is read again after a change, before the next request is answered.
    list.push_back({"SourceOutline", "SourceImport", 6, 0.1});
    list.push_back({"SourceOutlineEdit", "SourceOutline", 0.25, 0.005});
    for (const char* feature : {"SourceDefinition", "SourceReferences", "SourceCompletion", "SourceRename"})
        list.push_back({feature, "SourceOutline", 0, 0.02});
    for (const char* literal : {"kozott", "szerint", "Folianta"}) {
        list.push_back({std::string("Search/plain/") + literal, std::string("Grep/plain/") + literal, 2});
        // Grep is registered for the plain document only, so the search of the encoded one is
        // measured against it too.
        list.push_back({std::string("Search/encoded/") + literal, std::string("Grep/plain/") + literal, 2});
    }
    return list;
}

struct TMeasure {
    double Seconds = 0;  // per iteration
    double BytesPerSecond = 0;
};

// The console report, and for the summary the median of each benchmark's repetitions.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colour is kept for a terminal; output sent to a file or pipe stays a plain table without
    // escape codes.
    TSummaryReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) record(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // The library calls this after the last benchmark, so both maps are complete when the rows are
    // looked up.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %12s   %-28s %12s %9s   %s\n", "Figure", "time", "Reference", "time", "ratio",
                    "target");
        for (const TComparison& comparison : Comparisons()) print(comparison);
    }

    // Whether a benchmark failed: the smoke run then fails too.
    bool Failed() const { return failed_; }

private:
    void record(const Run& run) {
        // One failed run marks the whole suite as failed, and its time is kept out of the summary.
        failed_ |= run.error_occurred;
        if (run.error_occurred) return;
        // The adjusted time is per iteration in the benchmark's own unit, and the multiplier is
        // that unit's count per second: 2.5 ms / 1000 gives 0.0025 s.
        TMeasure measure{run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit)};
        // The library adds this counter when a benchmark calls SetBytesProcessed; without it the
        // rate stays 0.
        auto rate = run.counters.find("bytes_per_second");
        if (rate != run.counters.end()) measure.BytesPerSecond = rate->second;
        // function_name is the name as registered, without suffixes such as "/real_time" that the
        // full name carries, so it matches the names in Comparisons().
        if (run.run_type == Run::RT_Iteration) repetitions_[run.run_name.function_name].push_back(measure);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            medians_[run.run_name.function_name] = measure;
    }

    // Prefers the library's own median, which exists only when a benchmark is repeated, and
    // otherwise takes the middle of the recorded runs. On false, measure is left untouched.
    bool find(const std::string& name, TMeasure& measure) const {
        if (auto median = medians_.find(name); median != medians_.end()) {
            measure = median->second;
            return true;
        }
        auto found = repetitions_.find(name);
        if (found == repetitions_.end() || found->second.empty()) return false;
        std::vector<TMeasure> sorted = found->second;
        std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.Seconds < b.Seconds; });
        // A single run is its own median; of four, index 2 is taken, the slower of the middle two.
        // Time and throughput come from the same run.
        measure = sorted[sorted.size() / 2];
        return true;
    }

    static std::string Duration(double seconds) {
        char text[32];
        if (seconds >= 1)
            std::snprintf(text, sizeof text, "%.3f s", seconds);
        else if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
        else
            std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
        return text;
    }

    // Every target the figure has, each with whether it is met.
    static std::string Verdict(const TComparison& c, const TMeasure& figure, double ratio) {
        std::string verdict;
        auto add = [&verdict](const char* text, bool met) {
            if (!verdict.empty()) verdict += "; ";
            verdict.append(text).append(met ? ": met" : ": NOT MET");
        };
        // One buffer serves all three targets, since add copies the text before the next is
        // written.
        char text[64];
        if (c.MaxRatio > 0) {
            std::snprintf(text, sizeof text, "ratio <= %.2f", c.MaxRatio);
            // The unrounded ratio decides: 1.504 is shown as 1.50 and still misses a target of
            // 1.50.
            add(text, ratio <= c.MaxRatio);
        }
        if (c.MaxSeconds > 0) {
            std::snprintf(text, sizeof text, "under %s", Duration(c.MaxSeconds).c_str());
            add(text, figure.Seconds < c.MaxSeconds);
        }
        if (c.MinBytesPerSecond > 0) {
            // The measured rate is part of the text because the table has no column for it.
            std::snprintf(text, sizeof text, "%.0f MB/s, at least %.0f", figure.BytesPerSecond / 1e6,
                          c.MinBytesPerSecond / 1e6);
            add(text, figure.BytesPerSecond >= c.MinBytesPerSecond);
        }
        return verdict;
    }

    void print(const TComparison& c) const {
        TMeasure figure, reference;
        // A run narrowed by --benchmark_filter measures only some names; rows lacking either side
        // are dropped.
        if (!find(c.Figure, figure) || !find(c.Reference, reference)) return;
        double ratio = figure.Seconds / reference.Seconds;
        std::printf("%-28s %12s   %-28s %12s %9.2f   %s\n", c.Figure.c_str(),
                    Duration(figure.Seconds).c_str(), c.Reference.c_str(),
                    Duration(reference.Seconds).c_str(), ratio, Verdict(c, figure, ratio).c_str());
    }

    std::map<std::string, std::vector<TMeasure>> repetitions_;
    std::map<std::string, TMeasure> medians_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so whatever remains is unknown. Checking
    // this first stops a mistyped flag before large documents are generated.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        PrepareDocuments();
    } catch (const std::exception& error) {
        std::cerr << "folianta_bench: " << error.what() << "\n";
        return 1;
    }
    // Registration must follow PrepareDocuments: several groups copy their paths out of
    // Documents() at this point and would otherwise keep empty ones.
    RegisterStoreBenchmarks();
    RegisterScreenBenchmarks();
    RegisterExportBenchmarks();
    RegisterCheckBenchmarks();
    RegisterSearchBenchmarks();
    RegisterTermBenchmarks();
    RegisterLspBenchmarks();
    RegisterSourceOutlineBenchmarks();
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Only a benchmark that reported an error changes the exit code; a target printed as NOT MET
    // does not.
    return reporter.Failed() ? 1 : 0;
}
