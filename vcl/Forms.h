// The form: a fixed-frame top-level window with a canvas over its client area and the events the reader
// handles. It talks to the windowing system only through TWindowHost, so it runs with or without a display.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "vcl/Canvas.h"
#include "vcl/Graphics.h"

using WORD = std::uint16_t;

// The shift state of key and mouse events: a set of these bits.
using TShiftState = std::uint8_t;
enum : TShiftState { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual-key codes.
enum : WORD {
    VK_LBUTTON = 1,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_APPS = 93,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_F1 = 112,
    VK_F4 = 115,
    VK_F10 = 121,
    VK_OEM_PLUS = 187,
    VK_OEM_MINUS = 189,
};

class TObject {
public:
    virtual ~TObject() = default;
};

// The frame every window is given, whatever window manager there is: the outer size is the client size
// plus a 4-pixel border on each side and a 23-pixel caption, so the picture is the same on every machine.
struct TFrame {
    static constexpr int Border = 4;
    static constexpr int Caption = 23;
    static constexpr int ClientLeft = Border;  // client origin inside the outer rectangle
    static constexpr int ClientTop = Border + Caption;
    static constexpr int ExtraWidth = 2 * Border;             // outer width - client width
    static constexpr int ExtraHeight = 2 * Border + Caption;  // outer height - client height
};

// The screen's desktop work area of the primary display.
struct TWorkArea {
    int WorkAreaLeft = 0;
    int WorkAreaTop = 0;
    int WorkAreaWidth = 0;
    int WorkAreaHeight = 0;
};

// A text screen's size in character cells.
struct TTextGrid {
    int Columns = 0;
    int Rows = 0;
    friend bool operator==(const TTextGrid&, const TTextGrid&) = default;
};

// What a form needs from the windowing system.
class TWindowHost {
public:
    virtual ~TWindowHost() = default;
    // The form's outer rectangle changed (screen coordinates, frame included).
    virtual void BoundsChanged(int left, int top, int width, int height) = 0;
    virtual void CloseWindow() = 0;
    // The application's error report: a message box with the error icon (or a record of it).
    virtual void ShowError(const std::string& message) = 0;
    virtual TWorkArea WorkArea() const = 0;
    // The real, current state of the pointer's left button, not that of any queued event.
    virtual bool LeftButtonDown() const = 0;
    // Whether the host shows the canvas's pixels. One that shows what the canvas's observer records of
    // the drawing (a terminal's cells) spares the form's canvas its pixels.
    virtual bool ShowsPixels() const { return true; }
};

class TForm : public TObject {
public:
    TForm(TWindowHost& host, int left, int top, int clientWidth, int clientHeight);

    TCanvas* const Canvas;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int ClientWidth() const { return width_ - TFrame::ExtraWidth; }
    int ClientHeight() const { return height_ - TFrame::ExtraHeight; }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    void SetBounds(int left, int top, int width, int height);

    // Closes the window; for the main window this ends the program once the running handler returns.
    void Close();
    bool Closed() const { return closed_; }
    // Runs the paint handler at once over the current picture.
    void Paint();
    // Erases the client area to black, then runs the paint handler.
    void Repaint();

    // GetAsyncKeyState for VK_LBUTTON: the most significant bit is set while the button is down.
    short GetAsyncKeyState(int virtualKey) const;
    TWorkArea Screen() const { return host_.WorkArea(); }

    // Event entry points, called by the event loop (or a test). Each runs its handler under the
    // application's exception report, so an exception ends the handler and shows the error box.
    void Create();
    void KeyDown(WORD key, TShiftState shift);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void DblClick();
    void MouseWheel(int delta);  // signed, 120 per notch, positive away from the user
    void ContextPopup();
    void Expose();

    // For a backend that shows the form as character cells (a terminal) rather than pixels: the cells
    // of the form's screen, the smallest screen it can fit itself to, and the rows of cells there is
    // room for, which the form fits what it shows to.
    virtual TTextGrid TextGrid() const { return {}; }
    virtual TTextGrid SmallestTextGrid() const { return {}; }
    void FitToRows(int rows);

    void HandleException(const std::exception& e);

protected:
    virtual void DoCreate() {}
    virtual void DoPaint() {}
    virtual void DoKeyDown(WORD& /*key*/, TShiftState /*shift*/) {}
    virtual void DoMouseDown(TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void DoMouseMove(TShiftState, int /*x*/, int /*y*/) {}
    virtual void DoDblClick() {}
    virtual void DoMouseWheelDown() {}
    virtual void DoMouseWheelUp() {}
    virtual void DoPopupMenuChange() {}
    virtual void DoFitToRows(int /*rows*/) {}

private:
    template <typename Handler>
    void guarded(Handler&& handler);

    TWindowHost& host_;
    TCanvas canvas_;
    int left_;
    int top_;
    int width_;
    int height_;
    int wheelAccumulator_ = 0;
    bool closed_ = false;
};
