// The browser backend of the windowing layer: the main form's window is an element of the page (a frame
// of our own around a <canvas>), the browser's viewport is the work area, and the browser's events reach
// the form's entry points through the same translation as on the desktop. The browser runs the event
// loop: Run shows the form and returns, and every callback ends by presenting the canvas, and the
// screen's text beside it for a screen reader.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/ScreenText.h"
#include "vcl/TermCells.h"
#include "vcl/WebKeyTable.h"

namespace {

// The page's window: the frame element at the form's outer rectangle (viewport coordinates), its
// caption, and the canvas at the client area.
EM_JS(void, PlaceWindow, (int left, int top, int width, int height, int clientWidth, int clientHeight), {
    var frame = document.getElementById('window');
    frame.style.left = left + 'px';
    frame.style.top = top + 'px';
    frame.style.width = width + 'px';
    frame.style.height = height + 'px';
    var screen = document.getElementById('screen');
    screen.style.width = clientWidth + 'px';
    screen.style.height = clientHeight + 'px';
});

// The reader starts with the keyboard: its canvas has the focus.
EM_JS(void, ShowWindow, (const char* title), {
    var caption = UTF8ToString(title);
    document.title = caption;
    document.getElementById('caption').textContent = caption;
    document.getElementById('window').hidden = false;
    document.getElementById('ended').hidden = true;
    document.body.dataset.reader = 'running';
    document.getElementById('screen').focus({preventScroll : true});
});

EM_JS(void, FocusScreen, (), { document.getElementById('screen').focus({preventScroll : true}); });

// Tab leaves the reader for the page's first control, whichever way it goes, as the page's text next
// to the controls says. While the page shows no control, 0: the browser moves the focus itself.
EM_JS(int, FocusPageControls, (), {
    var open = document.getElementById('open');
    if (document.getElementById('open-bar').hidden) return 0;
    open.focus();
    return 1;
});

// The canvas shows the form's pixels, given as RGBA bytes, with one putImageData.
EM_JS(void, PutPixels, (const std::uint8_t* rgba, int width, int height), {
    var screen = document.getElementById('screen');
    if (screen.width != width) screen.width = width;
    if (screen.height != height) screen.height = height;
    if (width == 0 || height == 0) return;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    screen.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    if (!Module.firstFrameTime) Module.firstFrameTime = performance.now();
});

// The screen's rows as text in the page's live region, one element a row, the selected link's label
// marked as the current one; the status line is the canvas's description. Only rows that changed are
// written, so that a screen reader announces what a step changed: a page all of it, a link move the
// rows the selection left and reached.
EM_JS(void, ShowText, (const char* text, int selectedRow, int selectedColumn, int selectedLength), {
    var rows = UTF8ToString(text).split(String.fromCharCode(10));
    document.getElementById('screen-status').textContent = rows.pop();
    var region = document.getElementById('screen-text');
    while (region.children.length > rows.length) region.lastChild.remove();
    while (region.children.length < rows.length) region.appendChild(document.createElement('div'));
    rows.forEach(function(row, index) {
        var line = region.children[index];
        var selected = index == selectedRow;
        var shown = (selected ? selectedColumn + " " + selectedLength : "") + "|" + row;
        if (line.dataset.shown == shown) return;
        line.dataset.shown = shown;
        if (!selected) {
            line.textContent = row;
            return;
        }
        var label = document.createElement('mark');
        label.setAttribute('aria-current', 'true');
        label.textContent = row.substr(selectedColumn, selectedLength);
        line.replaceChildren(row.substr(0, selectedColumn), label,
                             row.substr(selectedColumn + selectedLength));
    });
});

// The reader has ended: the window goes, and the page says so.
EM_JS(void, ShowEnded, (), {
    document.getElementById('screen-text').replaceChildren();
    document.getElementById('screen-status').textContent = "";
    document.getElementById('window').hidden = true;
    document.getElementById('ended').hidden = false;
    document.body.dataset.reader = 'ended';
});

EM_JS(void, Alert, (const char* message), { window.alert(UTF8ToString(message)); });

EM_JS(int, ViewportWidth, (), { return document.documentElement.clientWidth; });
EM_JS(int, ViewportHeight, (), { return document.documentElement.clientHeight; });

EM_JS(int, ScreenLeft, (),
      { return Math.round(document.getElementById('screen').getBoundingClientRect().left); });
EM_JS(int, ScreenTop, (),
      { return Math.round(document.getElementById('screen').getBoundingClientRect().top); });

// Signed, 120 per notch, positive when the wheel turns away from the user. A notch is what Chromium and
// Firefox report for one: 100 pixels, 3 lines or a page.
int WheelDelta(const EmscriptenWheelEvent& wheel) {
    double notches = wheel.deltaY / 100;
    if (wheel.deltaMode == DOM_DELTA_LINE) notches = wheel.deltaY / 3;
    if (wheel.deltaMode == DOM_DELTA_PAGE) notches = wheel.deltaY;
    return -static_cast<int>(std::lround(notches * 120));
}

constexpr const char* ScreenElement = "#screen";

}  // namespace

class TWebHost : public TWindowSystem {
public:
    void Attach(TForm& form) override;
    int Run() override;

    void BoundsChanged(int left, int top, int width, int height) override;
    void CloseWindow() override { closing_ = true; }
    void ShowError(const std::string& message) override { Alert(message.c_str()); }
    // The viewport, widened to the window where the window is larger: the page scrolls to all of it, and
    // the drag's clamps keep it where the page scrolls to.
    TWorkArea WorkArea() const override {
        return {0, 0, std::max(ViewportWidth(), form_->Width()), std::max(ViewportHeight(), form_->Height())};
    }
    bool LeftButtonDown() const override { return leftButton_; }

private:
    void listen();
    // After each handler: the picture goes to the canvas, or the reader ends.
    EM_BOOL settle();
    void present();
    void presentText();
    void keyChanged(const EmscriptenKeyboardEvent& event, bool down);
    TShiftState shiftState(const EmscriptenMouseEvent& event) const {
        return WebShiftState(event.shiftKey, event.ctrlKey, event.altKey, altGraph_);
    }
    // The pointer in client coordinates.
    int clientX(const EmscriptenMouseEvent& event) const { return event.clientX - ScreenLeft(); }
    int clientY(const EmscriptenMouseEvent& event) const { return event.clientY - ScreenTop(); }
    bool overClient(const EmscriptenMouseEvent& event) const;

    static EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* host);
    static EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* host);
    static EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void* host);
    static EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* event, void* host);
    static EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* event, void* host);
    static EM_BOOL onDblClick(int, const EmscriptenMouseEvent* event, void* host);
    static EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* host);
    static EM_BOOL onBlur(int, const EmscriptenFocusEvent* event, void* host);
    static bool leavesScreen(const EmscriptenKeyboardEvent& event);

    TForm* form_ = nullptr;
    bool closing_ = false;
    bool ended_ = false;
    bool altGraph_ = false;
    bool leftButton_ = false;
    // The buttons pressed on the canvas and not yet released, one bit each (1 << DOM button number):
    // while one is held, moves and its release go to the form wherever the pointer is, as with the
    // window system's grab on the desktop. A press that began elsewhere belongs to the page.
    unsigned pressed_ = 0;
    std::vector<std::uint8_t> rgba_;
    TCellGrid grid_;    // the form's drawing as cells, for its text
    TScreenText text_;  // the text the page shows
};

// The page runs the program again for each document opened on it: a new form comes, and nothing of the
// last one's input or ending stays.
void TWebHost::Attach(TForm& form) {
    form_ = &form;
    grid_.Follow(form);
    text_ = {};
    closing_ = false;
    ended_ = false;
    altGraph_ = false;
    leftButton_ = false;
    pressed_ = 0;
    BoundsChanged(form.Left(), form.Top(), form.Width(), form.Height());
}

void TWebHost::BoundsChanged(int left, int top, int width, int height) {
    PlaceWindow(left, top, width, height, std::max(1, width - TFrame::ExtraWidth),
                std::max(1, height - TFrame::ExtraHeight));
}

int TWebHost::Run() {
    if (!closing_) {
        ShowWindow(Application.Title.c_str());
        listen();
        // Showing a window exposes it.
        form_->Expose();
    }
    settle();
    return 0;
}

void TWebHost::listen() {
    emscripten_html5_remove_all_event_listeners();
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(ScreenElement, this, true, onKeyDown);
    emscripten_set_keyup_callback(ScreenElement, this, true, onKeyUp);
    emscripten_set_blur_callback(ScreenElement, this, true, onBlur);
    emscripten_set_mousedown_callback(ScreenElement, this, true, onMouseDown);
    emscripten_set_dblclick_callback(ScreenElement, this, true, onDblClick);
    emscripten_set_wheel_callback(ScreenElement, this, true, onWheel);
    emscripten_set_mousemove_callback(page, this, true, onMouseMove);
    emscripten_set_mouseup_callback(page, this, true, onMouseUp);
}

EM_BOOL TWebHost::settle() {
    if (ended_) return EM_TRUE;
    if (!closing_) {
        present();
        return EM_TRUE;
    }
    ended_ = true;
    emscripten_html5_remove_all_event_listeners();
    ShowEnded();
    return EM_TRUE;
}

void TWebHost::present() {
    const TCanvas& canvas = *form_->Canvas;
    size_t count = static_cast<size_t>(canvas.Width()) * canvas.Height();
    rgba_.resize(count * 4);
    const TColor* pixels = canvas.Pixels();
    for (size_t i = 0; i < count; ++i) {
        rgba_[4 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgba_[4 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgba_[4 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
        rgba_[4 * i + 3] = 255;
    }
    PutPixels(rgba_.data(), canvas.Width(), canvas.Height());
    presentText();
}

void TWebHost::presentText() {
    TScreenText text = ScreenTextOf(grid_);
    if (text == text_) return;
    text_ = std::move(text);
    std::string rows;
    for (const std::string& row : text_.Rows) rows += (rows.empty() ? "" : "\n") + row;
    ShowText(rows.c_str(), text_.SelectedRow, text_.SelectedColumn, text_.SelectedLength);
}

bool TWebHost::overClient(const EmscriptenMouseEvent& event) const {
    int x = clientX(event), y = clientY(event);
    return x >= 0 && y >= 0 && x < form_->ClientWidth() && y < form_->ClientHeight();
}

void TWebHost::keyChanged(const EmscriptenKeyboardEvent& event, bool down) {
    if (std::string_view(event.key) == "AltGraph") altGraph_ = down;
    if (!down) return;
    TShiftState shift = WebShiftState(event.shiftKey, event.ctrlKey, event.altKey, altGraph_);
    form_->KeyDown(VirtualKeyFor(event.key, event.code), shift);
}

// Tab and Shift+Tab, which the reader has no use for, take the keyboard to the page's controls.
bool TWebHost::leavesScreen(const EmscriptenKeyboardEvent& event) {
    return std::string_view(event.code) == "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey;
}

// The canvas takes the keys while it has the focus. Every key it takes goes to the reader and none to
// the page: F1, Backspace, the arrows and Ctrl with the keypad keys mean something else to a browser.
EM_BOOL TWebHost::onKeyDown(int, const EmscriptenKeyboardEvent* event, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    if (leavesScreen(*event)) return FocusPageControls();
    self.keyChanged(*event, true);
    return self.settle();
}

EM_BOOL TWebHost::onKeyUp(int, const EmscriptenKeyboardEvent* event, void* host) {
    static_cast<TWebHost*>(host)->keyChanged(*event, false);
    return EM_TRUE;
}

// Keys released while the canvas had no focus never report their release.
EM_BOOL TWebHost::onBlur(int, const EmscriptenFocusEvent*, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    self.altGraph_ = false;
    self.leftButton_ = false;
    self.pressed_ = 0;
    return EM_FALSE;
}

EM_BOOL TWebHost::onMouseDown(int, const EmscriptenMouseEvent* event, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    std::optional<TMouseButton> button = WebMouseButton(event->button);
    if (!button) return EM_FALSE;
    self.leftButton_ = (event->buttons & 1) != 0;
    self.pressed_ |= 1u << event->button;
    // The press is the reader's, and the browser's own focusing with it is held back: a click gives the
    // canvas the keyboard here.
    FocusScreen();
    self.form_->MouseDown(*button, self.shiftState(*event), self.clientX(*event), self.clientY(*event));
    return self.settle();
}

EM_BOOL TWebHost::onMouseUp(int, const EmscriptenMouseEvent* event, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    std::optional<TMouseButton> button = WebMouseButton(event->button);
    self.leftButton_ = (event->buttons & 1) != 0;
    if (!button || !(self.pressed_ & (1u << event->button))) return EM_FALSE;
    self.pressed_ &= ~(1u << event->button);
    self.form_->MouseUp(*button, self.shiftState(*event), self.clientX(*event), self.clientY(*event));
    return self.settle();
}

EM_BOOL TWebHost::onMouseMove(int, const EmscriptenMouseEvent* event, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    self.leftButton_ = (event->buttons & 1) != 0;
    bool heldElsewhere = event->buttons != 0 && self.pressed_ == 0;
    if (!(self.pressed_ || (self.overClient(*event) && !heldElsewhere))) return EM_FALSE;
    self.form_->MouseMove(self.shiftState(*event), self.clientX(*event), self.clientY(*event));
    return self.settle();
}

// The browser pairs clicks into double-clicks itself, by its own timing and distance.
EM_BOOL TWebHost::onDblClick(int, const EmscriptenMouseEvent*, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    self.form_->DblClick();
    return self.settle();
}

EM_BOOL TWebHost::onWheel(int, const EmscriptenWheelEvent* event, void* host) {
    auto& self = *static_cast<TWebHost*>(host);
    self.form_->MouseWheel(WheelDelta(*event));
    return self.settle();
}

// The page is the only screen a browser build has.
std::unique_ptr<TWindowSystem> MakeWindowSystem(TScreenChoice) {
    return std::make_unique<TWebHost>();
}
