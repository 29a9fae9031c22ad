// Bytes the terminal backend writes: at start-up, for a full screen, a link move and a one-line scroll,
// on the demo's long page and on the first long page of the large plain document. Each figure stands beside
// the bytes of the same screen as plain UTF-8 text, what a pager writes for it without colours.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "shell/Unit1.h"
#include "store/Utf8.h"
#include "vcl/HeadlessCellHost.h"
#include "vcl/TermCells.h"
#include "vcl/TermInfo.h"
#include "vcl/TermScreen.h"

namespace {

// A reader on a page, its drawing kept as cells.
class TTermReader {
public:
    // On the named page, or else on the first page long enough to scroll through.
    TTermReader(const std::filesystem::path& directory, const char* page) {
        form_ = std::make_unique<TForm1>(host_);
        host_.Grid.Follow(*form_);
        form_->Document = FilesIn(directory);
        form_->Create();
        if (!host_.Errors.empty()) throw std::runtime_error(host_.Errors.front());
        if (page) form_->OpenPage(page);
        for (std::size_t i = 0; !page && i < form_->PageIndex.size(); ++i) {
            if (static_cast<int>(form_->PageLines.size()) > 3 * form_->RowCount) break;
            form_->OpenPage(form_->PageIndex[i].Name);
        }
        form_->Expose();
    }
    TForm1& Form() { return *form_; }
    TCellGrid& Grid() { return host_.Grid; }
    // The screen's characters as plain UTF-8 text, a line feed after each row.
    std::size_t PlainTextBytes() {
        std::size_t bytes = 0;
        for (int row = 0; row < Grid().Rows(); ++row, ++bytes)
            for (int column = 0; column < Grid().Columns(); ++column)
                bytes += ShownUtf8Chars[Grid().At(column, row).Char].Size;
        return bytes;
    }

private:
    TCellHost host_;
    std::unique_ptr<TForm1> form_;
};

TTermReader& Reader(bool demo) {
    static TTermReader demoReader(FOLIANTA_DEMO_DIR, "HOSSZU");
    static TTermReader largeReader(Documents().Plain, nullptr);
    return demo ? demoReader : largeReader;
}

// What a step writes, once the terminal shows the screen as it was before the step.
template <typename Step>
void MeasureBytes(benchmark::State& state, TColorDepth depth, Step step) {
    TTermReader& reader = Reader(state.range(0) == 0);
    TTermScreen screen(depth);
    std::string bytes;
    screen.Update(reader.Grid(), bytes);
    std::size_t written = 0, steps = 0;
    for (auto _ : state) {
        bytes.clear();
        step(reader.Form(), screen);
        screen.Update(reader.Grid(), bytes);
        written += bytes.size();
        ++steps;
    }
    state.counters["bytes"] = static_cast<double>(written) / static_cast<double>(steps);
    state.counters["plain"] = static_cast<double>(reader.PlainTextBytes());
}

void BenchTermFullScreen(benchmark::State& state) {
    MeasureBytes(state, TColorDepth::Direct, [](TForm1&, TTermScreen& screen) { screen.Invalidate(); });
}

void BenchTermFullScreen16(benchmark::State& state) {
    MeasureBytes(state, TColorDepth::Ansi16, [](TForm1&, TTermScreen& screen) { screen.Invalidate(); });
}

// Start-up: the terminal's modes (xterm's), then the first screen.
void BenchTermStartup(benchmark::State& state) {
    TTermInfo info;
    std::size_t modes = info.EnterScreen.size() + info.KeypadOn.size() + info.HideCursor.size();
    MeasureBytes(state, TColorDepth::Direct, [](TForm1&, TTermScreen& screen) { screen.Invalidate(); });
    state.counters["bytes"] = state.counters["bytes"] + static_cast<double>(modes);
}

void BenchTermLinkMove(benchmark::State& state) {
    bool right = true;
    MeasureBytes(state, TColorDepth::Direct, [&](TForm1& form, TTermScreen&) {
        form.KeyDown(right ? VK_RIGHT : VK_LEFT, 0);
        right = !right;
    });
}

void BenchTermScrollLine(benchmark::State& state) {
    bool down = true;
    MeasureBytes(state, TColorDepth::Direct, [&](TForm1& form, TTermScreen&) {
        if (down)
            form.ScrollLineDown();
        else
            form.ScrollLineUp();
        down = !down;
    });
}

void Register(const char* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(0)
        ->Arg(1)
        ->ArgName("large")
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

void RegisterTermBenchmarks() {
    Register("TermStartup", BenchTermStartup);
    Register("TermFullScreen", BenchTermFullScreen);
    Register("TermFullScreen16", BenchTermFullScreen16);
    Register("TermLinkMove", BenchTermLinkMove);
    Register("TermScrollLine", BenchTermScrollLine);
}
