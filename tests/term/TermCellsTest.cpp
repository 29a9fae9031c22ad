// The terminal backend without a terminal: the cells recorded from the form's drawing against its
// pixels, the bytes written for a link move, the palette's colours in 16 colours, and the key and mouse
// sequences of real terminals.
#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../Files.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"
#include "store/PageIndex.h"
#include "vcl/HeadlessCellHost.h"
#include "vcl/KeyRules.h"
#include "vcl/TermCells.h"
#include "vcl/TermColors.h"
#include "vcl/TermInput.h"
#include "vcl/TermScreen.h"
#include "vcl/TermTooSmall.h"
#include "vcl/TerminalFont.h"

namespace {

// The reader on the demo document, its drawing recorded as cells.
class TermForm : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / DataFileName, ReadFile(FOLIANTA_DEMO_DTA));
        form = std::make_unique<TForm1>(host);
        host.Grid.Follow(*form);
        form->Document = DocumentFilesFor(dir / DataFileName);
        form->Create();
        form->Expose();
    }

    // Every cell's pixels are its glyph in its colours. The status text stands one pixel left of its
    // cells' columns.
    void ExpectCellsArePixels() {
        const TCanvas& canvas = *form->Canvas;
        TTerminalFace face = TerminalFaceForPointSize(canvas.Font.Size);
        const TCellGrid& grid = host.Grid;
        for (int row = 0; row < grid.Rows(); ++row) {
            int shift = row == grid.Rows() - 1 ? -1 : 0;
            for (int column = 0; column < grid.Columns(); ++column) {
                const TCell& cell = grid.At(column, row);
                int left = ColumnX(column, face.CellWidth()) + shift, top = RowY(row, face.CellHeight());
                for (int y = 0; y < face.CellHeight(); ++y)
                    for (int x = 0; x < face.CellWidth(); ++x) {
                        TColor want = PixelOf(face.Pixel(cell.Char, x, y) ? cell.Text : cell.Back);
                        ASSERT_EQ(canvas.Pixel(left + x, top + y), want)
                            << "cell (" << column << ", " << row << ") pixel (" << x << ", " << y << ")";
                    }
            }
        }
    }

    TTempDir dir;
    TCellHost host;
    std::unique_ptr<TForm1> form;
};

TEST_F(TermForm, CellsAreWhatThePixelsShow) {
    EXPECT_EQ(host.Grid.Columns(), 80);
    EXPECT_EQ(host.Grid.Rows(), 26);
    ExpectCellsArePixels();
    const std::pair<WORD, TShiftState> keys[] = {{VK_DOWN, 0},   {VK_RETURN, 0},   {VK_DOWN, 0}, {VK_NEXT, 0},
                                                 {VK_ESCAPE, 0}, {VK_ADD, ssCtrl}, {VK_F1, 0}};
    for (auto [key, shift] : keys) {
        form->KeyDown(key, shift);
        SCOPED_TRACE(key);
        ExpectCellsArePixels();
    }
    EXPECT_EQ(host.Grid.Rows(), 27);
}

// The grid is the text rows and the status line, whatever the window's pixels: also where the form
// never sized its window, a document that cannot be read.
TEST_F(TermForm, TheGridIsTheRowsAndTheStatusLine) {
    form->FitToRows(24);
    EXPECT_EQ(host.Grid.Rows(), 24);
    ExpectCellsArePixels();

    TCellHost unreadHost;
    TForm1 unread(unreadHost);
    unreadHost.Grid.Follow(unread);
    unread.Document = DocumentFilesFor(dir / ("missing/" + DataFileName));
    unread.Create();
    unread.Expose();
    ASSERT_EQ(unreadHost.Errors.size(), 1u);
    EXPECT_EQ(unreadHost.Grid.Columns(), 80);
    EXPECT_EQ(unreadHost.Grid.Rows(), 26);
    const TCell& status = unreadHost.Grid.At(0, 25);
    EXPECT_EQ(status.Char, 'A');
    EXPECT_EQ(status.Back, DosPalette[8]);
}

// The characters the bytes print, escape sequences left out.
std::size_t PrintedCharacters(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            while (++i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~' && bytes[i] != '['))
                ;
            continue;
        }
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) ++count;
    }
    return count;
}

TEST_F(TermForm, ALinkMoveWritesTheCellsOfItsTwoLabels) {
    for (TColorDepth depth : {TColorDepth::Direct, TColorDepth::Ansi16}) {
        TTermScreen screen(depth);
        std::string bytes;
        screen.Update(host.Grid, bytes);
        EXPECT_EQ(PrintedCharacters(bytes), 80u * 26u);
        std::size_t from = form->SelectedLink;
        form->KeyDown(VK_RIGHT, 0);
        ASSERT_NE(form->SelectedLink, static_cast<int>(from));
        bytes.clear();
        screen.Update(host.Grid, bytes);
        EXPECT_EQ(PrintedCharacters(bytes),
                  form->Links[from].Text.size() + form->Links[form->SelectedLink].Text.size());
        EXPECT_LT(bytes.size(), 300u);
        bytes.clear();
        screen.Update(host.Grid, bytes);
        EXPECT_EQ(bytes, "") << "nothing changed, nothing written";
        form->KeyDown(VK_LEFT, 0);
    }
}

TEST_F(TermForm, AScrollMovesTheRowsInTheTerminalAndWritesTheNewOne) {
    form->OpenPage("HOSSZU");
    TTermScreen screen(TColorDepth::Direct);
    std::string bytes;
    screen.Update(host.Grid, bytes);
    for (bool down : {true, false}) {
        int top = form->TopLine;
        down ? form->ScrollLineDown() : form->ScrollLineUp();
        ASSERT_EQ(form->TopLine, top + (down ? 1 : -1));
        bytes.clear();
        screen.Update(host.Grid, bytes);
        EXPECT_EQ(bytes.find(down ? "\x1b[1;25r\x1b[25;1H\n\x1b[r" : "\x1b[1;25r\x1b[1;1H\x1bM\x1b[r"), 0u)
            << bytes;
        std::string_view rows = std::string_view(bytes).substr(bytes.find("\x1b[r") + 3);
        EXPECT_LE(PrintedCharacters(rows), 80u) << "the row that comes in, and no other";
    }
}

// On any terminal: the lines in whole words, the sizes never split, centred; what has no room is left
// out sentence by sentence, the sizes last.
TEST(TermTooSmall, WholeWordsCentredTheSizesAlwaysShown) {
    const std::vector<std::string> wide = {"The terminal is 79 \u00d7 24; Folianta needs 80 \u00d7 21.",
                                           "Make the terminal larger; Alt+X quits."};
    struct Case {
        TTextGrid has;
        std::vector<std::string> lines;
    };
    for (const auto& [has, lines] : {
             Case{{79, 24}, wide},
             Case{{80, 20},
                  {"The terminal is 80 \u00d7 20; Folianta needs 80 \u00d7 21.",
                   "Make the terminal larger; Alt+X quits."}},
             Case{{20, 5},
                  {"The terminal is", "20 \u00d7 5; Folianta", "needs 80 \u00d7 21.", "Make the terminal",
                   "larger; Alt+X quits."}},
             Case{{26, 5},
                  {"The terminal is 26 \u00d7 5;", "Folianta needs 80 \u00d7 21.",
                   "Make the terminal larger;", "Alt+X quits."}},
             Case{{20, 4}, {"The terminal is", "20 \u00d7 4; Folianta", "needs 80 \u00d7 21."}},
             Case{{12, 2}, {"The terminal", "is 12 \u00d7 2;"}},
             Case{{5, 3}, {"The", "termi", "nal"}},  // a word longer than a line is cut
         }) {
        std::vector<TPlacedLine> placed = TooSmallMessage(has, {80, 21});
        SCOPED_TRACE(std::to_string(has.Columns) + " x " + std::to_string(has.Rows));
        std::vector<std::string> texts;
        for (const TPlacedLine& line : placed) texts.push_back(line.Text);
        EXPECT_EQ(texts, lines);
        int top = (has.Rows - static_cast<int>(lines.size())) / 2;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const std::string& text = placed[i].Text;
            int width = static_cast<int>(
                std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
            EXPECT_EQ(placed[i].Row, top + static_cast<int>(i));
            EXPECT_EQ(placed[i].Column, (has.Columns - width) / 2) << placed[i].Text;
        }
    }
}

// In a 16-colour terminal each palette colour is the ANSI colour of its hue (ANSI's bits: red 1, green 2,
// blue 4) in the bright half (90-97, 100-107) when a channel is full; the dark grey is ANSI's bright black.
TEST(TermColors, SixteenColoursKeepThePalettesHues) {
    for (TColor color : DosPalette) {
        TRgb rgb = PixelOf(color);
        int red = rgb >> 16 & 255, green = rgb >> 8 & 255, blue = rgb & 255;
        bool grey = rgb == 0x808080;
        int hue = grey ? 0 : (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0);
        int bright = grey || red == 255 || green == 255 || blue == 255 ? 60 : 0;
        std::string text, back;
        AppendColors(text, TColorDepth::Ansi16, &color, nullptr);
        AppendColors(back, TColorDepth::Ansi16, nullptr, &color);
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << rgb);
        EXPECT_EQ(text, "\x1b[" + std::to_string(30 + bright + hue) + "m");
        EXPECT_EQ(back, "\x1b[" + std::to_string(40 + bright + hue) + "m");
    }
}

struct TSequenceCase {
    std::string_view Bytes;
    TTermInput Input;
};

TTermInput Key(WORD vk, TShiftState shift = 0) {
    return {TTermInput::TKind::Key, vk, shift};
}
TTermInput Mouse(TTermInput::TKind kind, TMouseButton button, int column, int row) {
    return {kind, 0, 0, button, column, row};
}

TEST(TermInput, TheSequencesOfRealTerminals) {
    using K = TTermInput::TKind;
    const TSequenceCase cases[] = {
        {"\x1b[A", Key(VK_UP)},  // xterm, tmux, the Linux console
        {"\x1bOA", Key(VK_UP)},  // the same in application cursor mode
        {"\x1b[1;5B", Key(VK_DOWN, ssCtrl)},
        {"\x1b[1;3C", Key(VK_RIGHT, ssAlt)},
        {"\x1bOD", Key(VK_LEFT)},
        {"\x1b[5~", Key(VK_PRIOR)},
        {"\x1b[6;2~", Key(VK_NEXT, ssShift)},
        {"\r", Key(VK_RETURN)},
        {"\x1bOM", Key(VK_RETURN)},  // keypad Enter in application mode
        {"\x7f", Key(VK_BACK)},
        {"\x08", Key(VK_BACK, ssCtrl)},
        {"\x1bOP", Key(VK_F1)},
        {"\x1b[11~", Key(VK_F1)},
        {"\x1b[[A", Key(VK_F1)},  // the Linux console
        {"\x1b[1;3P", Key(VK_F1, ssAlt)},
        {"\x1b[24~", Key(FunctionKey(12))},
        {"\x1bOk", Key(VK_ADD)},  // the keypad in application mode: xterm, tmux
        {"\x1bOm", Key(VK_SUBTRACT)},
        {"\x1bOl", Key(VK_ADD)},  // the Linux console's keypad +
        {"\x1bO5k", Key(VK_ADD, ssCtrl)},
        {"\x1bO5m", Key(VK_SUBTRACT, ssCtrl)},
        {"\x1b[57413;5u", Key(VK_ADD, ssCtrl)},  // kitty's keyboard protocol
        {"\x1bOr", Key(KeypadDigit(2).Vk)},
        {"\x1b[E", Key(VK_CLEAR)},  // keypad 5 with Num Lock off
        {"\x1bx", Key('X', ssAlt)},
        {"\x1bX", Key('X', ssAlt | ssShift)},
        {"x", Key('X')},
        {"+", Key(VK_OEM_PLUS, ssShift)},  // the main keyboard's +: not the keypad's
        {"-", Key(VK_OEM_MINUS)},
        {"\x18", Key('X', ssCtrl)},
        {"\xc3\xa9", Key(0)},  // a character of another script
        {"\x1b[<0;45;9M", Mouse(K::MousePress, TMouseButton::mbLeft, 44, 8)},
        {"\x1b[<2;1;1m", Mouse(K::MouseRelease, TMouseButton::mbRight, 0, 0)},
        {"\x1b[<64;10;6M", Mouse(K::WheelUp, TMouseButton::mbLeft, 9, 5)},
        {"\x1b[<65;10;6M", Mouse(K::WheelDown, TMouseButton::mbLeft, 9, 5)},
    };
    TTermDecoder decoder;
    for (const TSequenceCase& c : cases) {
        std::optional<TTermInput> input;
        EXPECT_EQ(decoder.Decode(c.Bytes, true, input), c.Bytes.size()) << testing::PrintToString(c.Bytes);
        EXPECT_EQ(input, std::optional(c.Input)) << testing::PrintToString(c.Bytes);
    }
}

TEST(TermInput, EscIsToldFromAnAltKeyByWhatFollows) {
    TTermDecoder decoder;
    std::optional<TTermInput> input;
    EXPECT_EQ(decoder.Decode("\x1b", false, input), 0u) << "more may follow";
    EXPECT_EQ(decoder.Decode("\x1b", true, input), 1u);
    EXPECT_EQ(input, Key(VK_ESCAPE));
    EXPECT_EQ(decoder.Decode("\x1b\x1b[A", true, input), 1u);
    EXPECT_EQ(input, Key(VK_ESCAPE));
    EXPECT_EQ(decoder.Decode("\x1b[1;5", false, input), 0u) << "a sequence cut short waits for its end";
    EXPECT_EQ(decoder.Decode("\x1b[1;5", true, input), 5u);
    EXPECT_EQ(input, std::nullopt);
    EXPECT_EQ(decoder.Decode("\x1b[<0;-5;3M", true, input), 10u);
    EXPECT_EQ(input, std::nullopt) << "a mouse report outside the screen";
    std::string endless = "\x1b[" + std::string(100, '1');
    EXPECT_LE(decoder.Decode(endless, false, input), 32u);
    EXPECT_GT(decoder.Decode(endless, false, input), 0u) << "no sequence grows without end";
}

TEST(TermInput, TheLinuxConsolesKeypadWhereItsEntrySaysSo) {
    TTermDecoder console(true);
    std::optional<TTermInput> input;
    console.Decode("\x1bOS", true, input);
    EXPECT_EQ(input, Key(VK_SUBTRACT));
    TTermDecoder xterm;
    xterm.Decode("\x1bOS", true, input);
    EXPECT_EQ(input, Key(VK_F4));
}

}  // namespace
