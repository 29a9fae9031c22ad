// The terminal backend without a terminal: the cells recorded from the form's drawing against its
// pixels, the bytes written for a link move, the palette's colours in 16 colours, and the key and mouse
// sequences of real terminals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
#include "vcl/TermInfo.h"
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
        {"\x1b[57412;5u", Key(VK_SUBTRACT, ssCtrl)},
        {"\x1bOr", Key(KeypadDigit(2).Vk)},
        {"\x1b[E", Key(VK_CLEAR)},  // keypad 5 with Num Lock off
        {"\x1bx", Key('X', ssAlt)},
        {"\x1bX", Key('X', ssAlt | ssShift)},
        {"x", Key('X')},
        {"+", Key(VK_OEM_PLUS, ssShift)},  // the main keyboard's +: not the keypad's
        {"-", Key(VK_OEM_MINUS)},
        {"\x18", Key('X', ssCtrl)},
        {"\xd0\xb6", Key(0)},  // a character of another script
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

// Alt with a letter in every form terminals send it. Only Alt+X has an action, but the decoder reports each
// key as it is and leaves that to the key table.
TEST(TermInput, AltWithAKeyInEveryFormTerminalsSendIt) {
    const TSequenceCase cases[] = {
        {"\x1bx", Key('X', ssAlt)},     // Alt as a prefix: metaSendsEscape, the Linux console, tmux
        {"\xf8", Key('X', ssAlt)},      // the eighth bit: xterm in an 8-bit locale, the console's metabit
        {"\xc3\xb8", Key('X', ssAlt)},  // "ø", the same in UTF-8: xterm's default in a UTF-8 locale
        {"\x1b[27;3;120~", Key('X', ssAlt)},  // xterm's modifyOtherKeys
        {"\x1b[120;3u", Key('X', ssAlt)},     // its formatOtherKeys form, and kitty's keyboard protocol
        {"\xd8", Key('X', ssAlt | ssShift)},  // "Ø": Alt+Shift+X, which does nothing
        {"\xc3\x98", Key('X', ssAlt | ssShift)},
        {"\x1b[27;4;88~", Key('X', ssAlt | ssShift)},
        {"\xe1", Key('A', ssAlt)},  // the first letter and the last: 0xE1 to 0xFA, "á" to "ú"
        {"\xc3\xa1", Key('A', ssAlt)},
        {"\xfa", Key('Z', ssAlt)},
        {"\xc3\xba", Key('Z', ssAlt)},
        {"\xc3\xa9", Key('I', ssAlt)},        // "é", typed on a Hungarian keyboard
        {"\xb1", Key('1', ssAlt)},            // a digit: a byte that begins no UTF-8 character
        {"\x98", Key('X', ssAlt | ssCtrl)},   // Ctrl+Alt+X, which AltGr+X also sends
        {"\xc2\x9b", Key(VK_ESCAPE, ssAlt)},  // Alt+Esc: any Esc goes back
        {"\xc5\x91", Key(0)},                 // "ő", past Latin-1: a character, no Alt key
        {"\xe2\x82\xac", Key(0)},             // "€"
    };
    TTermDecoder decoder;
    for (const TSequenceCase& c : cases) {
        std::optional<TTermInput> input;
        EXPECT_EQ(decoder.Decode(c.Bytes, true, input), c.Bytes.size()) << testing::PrintToString(c.Bytes);
        EXPECT_EQ(input, std::optional(c.Input)) << testing::PrintToString(c.Bytes);
    }
}

// A byte that may begin a UTF-8 character waits for the rest like an ESC; what does not continue it
// makes it a key of its own.
TEST(TermInput, AnEighthBitByteIsToldFromACharacterByWhatFollows) {
    TTermDecoder decoder;
    std::optional<TTermInput> input;
    EXPECT_EQ(decoder.Decode("\xe1", false, input), 0u) << "more may follow";
    EXPECT_EQ(decoder.Decode("\xe1\x82", false, input), 0u);
    EXPECT_EQ(decoder.Decode("\xe1\x82", true, input), 1u);
    EXPECT_EQ(input, Key('A', ssAlt));
    EXPECT_EQ(decoder.Decode("\xe1x", false, input), 1u);
    EXPECT_EQ(input, Key('A', ssAlt));
    EXPECT_EQ(decoder.Decode("\xc3\xb8\xc3", false, input), 2u);
    EXPECT_EQ(input, Key('X', ssAlt));
}

struct TDialectCase {
    TKeyDialect Dialect;
    std::string_view Bytes;
    TTermInput Input;
};

// The keys whose codes differ among the families of terminals: the Menu key, Shift with the function
// keys, the keypad's top row, and rxvt's own forms of modifiers.
TEST(TermInput, EachDialectsOwnKeys) {
    using D = TKeyDialect;
    const TDialectCase cases[] = {
        {D::Xterm, "\x1b[29~", Key(VK_APPS)},  // the Menu key: xterm, and tmux passing xterm's on
        {D::Xterm, "\x1b[29;2~", Key(VK_APPS, ssShift)},
        {D::Xterm, "\x1b[57363u", Key(VK_APPS)},  // kitty
        {D::Rxvt, "\x1b[29~", Key(VK_APPS)},
        {D::LinuxConsole, "\x1b[29~", Key(FunctionKey(6), ssShift)},  // its Menu key sends nothing
        {D::Xterm, "\x1b[21;2~", Key(VK_F10, ssShift)},
        {D::Xterm, "\x1b[34~", Key(FunctionKey(20))},
        {D::LinuxConsole, "\x1b[34~", Key(VK_F10, ssShift)},  // Shift+F10, the console's context menu key
        {D::Rxvt, "\x1b[34~", Key(VK_F10, ssShift)},
        {D::LinuxConsole, "\x1b[25~", Key(FunctionKey(3), ssShift)},
        {D::LinuxConsole, "\x1b[23~", Key(FunctionKey(11))},
        {D::Rxvt, "\x1b[11^", Key(VK_F1, ssCtrl)},
        {D::Rxvt, "\x1b[23$", Key(FunctionKey(11), ssShift)},
        {D::Rxvt, "\x1b[25^", Key(FunctionKey(3), ssShift | ssCtrl)},
        {D::Rxvt, "\x1b[6@", Key(VK_NEXT, ssShift | ssCtrl)},
        {D::Rxvt, "\x1b[b", Key(VK_DOWN, ssShift)},
        {D::Rxvt, "\x1bOa", Key(VK_UP, ssCtrl)},
        {D::LinuxConsole, "\x1bOS", Key(VK_SUBTRACT)},  // the keypad's top row
        {D::LinuxConsole, "\x1bOP", Key(VK_NUMLOCK)},
        {D::Rxvt, "\x1bOS", Key(VK_SUBTRACT)},
        {D::Xterm, "\x1bOS", Key(VK_F4)},
    };
    for (const TDialectCase& c : cases) {
        TTermDecoder decoder(c.Dialect);
        std::optional<TTermInput> input;
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(c.Bytes) << " dialect " << static_cast<int>(c.Dialect));
        EXPECT_EQ(decoder.Decode(c.Bytes, true, input), c.Bytes.size());
        EXPECT_EQ(input, std::optional(c.Input));
    }
}

// The dialect comes from the terminfo entry TERM names.
TEST(TermInput, TheDialectOfATerminfoEntry) {
    const std::pair<const char*, TKeyDialect> entries[] = {
        {"xterm-256color", TKeyDialect::Xterm}, {"tmux-256color", TKeyDialect::Xterm},
        {"screen", TKeyDialect::Xterm},         {"vt100", TKeyDialect::Xterm},
        {"rxvt-unicode", TKeyDialect::Rxvt},    {"linux", TKeyDialect::LinuxConsole},
    };
    const char* saved = std::getenv("TERM");
    std::string term = saved ? saved : "";
    for (auto [name, dialect] : entries) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::setenv("TERM", name, 1), 0);
        EXPECT_EQ(KeyDialectOf(ReadTermInfo(STDERR_FILENO).F1), dialect);
    }
    saved ? ::setenv("TERM", term.c_str(), 1) : ::unsetenv("TERM");
}

// Through the key table: every form of Alt+X ends the reader, and the Menu key goes back as the context
// menu key does.
TEST_F(TermForm, AltXEndsTheReaderAndTheMenuKeyGoesBack) {
    TTermDecoder decoder;
    auto press = [&](std::string_view bytes) {
        std::optional<TTermInput> input;
        ASSERT_EQ(decoder.Decode(bytes, true, input), bytes.size());
        ASSERT_TRUE(input);
        form->KeyDown(input->Key, input->Shift);
    };
    for (std::string_view altX : {"\x1bx", "\xf8", "\xc3\xb8", "\x1b[27;3;120~", "\x1b[120;3u"}) {
        SetUp();  // a reader of its own for each
        press(altX);
        EXPECT_TRUE(form->Closed()) << testing::PrintToString(altX);
    }
    SetUp();
    press("\xc3\x98");
    press("\xc3\xa1");
    EXPECT_FALSE(form->Closed()) << "Alt+Shift+X and Alt+A do nothing";
    press("\r");
    ASSERT_EQ(form->History.size(), 1u);
    press("\x1b[29~");
    EXPECT_EQ(form->History.size(), 0u);
    EXPECT_FALSE(form->Closed());
}

// What COLORTERM says the terminal takes.
TEST(TermColors, TheColourDepthCOLORTERMAnnounces) {
    const std::pair<const char*, TColorDepth> cases[] = {
        {"truecolor", TColorDepth::Direct}, {"24bit", TColorDepth::Direct}, {nullptr, TColorDepth::Ansi16},
        {"", TColorDepth::Ansi16},          {"yes", TColorDepth::Ansi16},   {"256color", TColorDepth::Ansi16},
    };
    for (auto [announced, depth] : cases)
        EXPECT_EQ(ColorDepthAnnounced(announced), depth) << (announced ? announced : "(not set)");
}

// Each DOS colour and the SGR sequences a 16-colour terminal is sent for it, as text and as background.
TEST(TermColors, TheSixteenColoursAsTheTerminalIsSentThem) {
    struct TColourCase {
        const char* Name;
        std::string_view Text, Back;
    };
    const TColourCase cases[16] = {
        {"black", "\x1b[30m", "\x1b[40m"},        {"blue", "\x1b[34m", "\x1b[44m"},
        {"green", "\x1b[32m", "\x1b[42m"},        {"cyan", "\x1b[36m", "\x1b[46m"},
        {"red", "\x1b[31m", "\x1b[41m"},          {"magenta", "\x1b[35m", "\x1b[45m"},
        {"brown", "\x1b[33m", "\x1b[43m"},        {"light grey", "\x1b[37m", "\x1b[47m"},
        {"dark grey", "\x1b[90m", "\x1b[100m"},   {"light blue", "\x1b[94m", "\x1b[104m"},
        {"light green", "\x1b[92m", "\x1b[102m"}, {"light cyan", "\x1b[96m", "\x1b[106m"},
        {"light red", "\x1b[91m", "\x1b[101m"},   {"light magenta", "\x1b[95m", "\x1b[105m"},
        {"yellow", "\x1b[93m", "\x1b[103m"},      {"white", "\x1b[97m", "\x1b[107m"},
    };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(cases[i].Name);
        std::string text, back;
        AppendColors(text, TColorDepth::Ansi16, &DosPalette[i], nullptr);
        AppendColors(back, TColorDepth::Ansi16, nullptr, &DosPalette[i]);
        EXPECT_EQ(text, cases[i].Text);
        EXPECT_EQ(back, cases[i].Back);
    }
}
}  // namespace
