// Painting on the headless canvas: a full screen, one row and a one-line scroll, each against filling the
// same pixels with one colour, the limit of the canvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/BenchDocuments.h"
#include "bench/BenchRegistry.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"
#include "vcl/HeadlessHost.h"

namespace {

// A reader on the screen document's start page: 60 rows of 80 coloured columns with links.
class TScreen {
public:
    TScreen() {
        form_ = std::make_unique<TForm1>(host_);
        form_->Document = FilesIn(Documents().Screen);
        form_->Create();
        if (!host_.Errors.empty()) throw std::runtime_error(host_.Errors.front());
        form_->Paint();
    }
    TForm1& Form() { return *form_; }
    TCanvas& Canvas() { return *form_->Canvas; }
    // The pixels of a text row: those DrawRow fills before it draws the characters.
    TRect Row(int row) { return RowRect(Canvas(), row, form_->LineHeight); }

private:
    THeadlessHost host_;
    std::unique_ptr<TForm1> form_;
};

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

void Fill(TCanvas& canvas, const TRect& rect, TColor& color) {
    canvas.Brush.Color = color;
    canvas.FillRect(rect);
    color ^= 0x010101;
}

void SetPixels(benchmark::State& state, const TRect& rect) {
    state.counters["pixels"] = rect.Width() * rect.Height();
}

void BenchFormPaint(benchmark::State& state) {
    TForm1& form = Screen().Form();
    for (auto _ : state) form.Paint();
    SetPixels(state, {0, 0, form.Canvas->Width(), form.Canvas->Height()});
}

void BenchFillScreen(benchmark::State& state) {
    TCanvas& canvas = Screen().Canvas();
    TRect all{0, 0, canvas.Width(), canvas.Height()};
    TColor color = clBlack;
    for (auto _ : state) Fill(canvas, all, color);
    SetPixels(state, all);
}

void BenchDrawRow(benchmark::State& state) {
    TForm1& form = Screen().Form();
    int row = 0;
    for (auto _ : state) form.DrawRow(row++ % form.RowCount);
    SetPixels(state, Screen().Row(0));
}

void BenchFillRow(benchmark::State& state) {
    TCanvas& canvas = Screen().Canvas();
    TColor color = clBlack;
    int row = 0;
    for (auto _ : state) Fill(canvas, Screen().Row(row++ % Screen().Form().RowCount), color);
    SetPixels(state, Screen().Row(0));
}

// One line down, one line up, and so on: every run moves the picture by one row.
void BenchScrollLine(benchmark::State& state) {
    TForm1& form = Screen().Form();
    bool down = true;
    for (auto _ : state) {
        if (down)
            form.ScrollLineDown();
        else
            form.ScrollLineUp();
        down = !down;
    }
    SetPixels(state, {10, 12, Screen().Row(0).Right, 12 + form.RowCount * form.LineHeight});
}

// A scroll writes every pixel of the text rows: the moved rows and the new one.
void BenchFillTextRows(benchmark::State& state) {
    TForm1& form = Screen().Form();
    TRect rows{10, 12, Screen().Row(0).Right, 12 + form.RowCount * form.LineHeight};
    TColor color = clBlack;
    for (auto _ : state) Fill(*form.Canvas, rows, color);
    SetPixels(state, rows);
}

void Register(const char* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

}  // namespace

void RegisterScreenBenchmarks() {
    Register("FormPaint", BenchFormPaint);
    Register("FillScreen", BenchFillScreen);
    Register("DrawRow", BenchDrawRow);
    Register("FillRow", BenchFillRow);
    Register("ScrollLine", BenchScrollLine);
    Register("FillTextRows", BenchFillTextRows);
}
