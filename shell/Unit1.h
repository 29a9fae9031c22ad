// The main window: the screen of the document, its event handlers and its drawing methods.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "model/Markup.h"
#include "shell/ViewerState.h"
#include "vcl/Forms.h"

class TForm1 : public TForm, public TViewerState {
public:
    // Position and client size of the window before start-up sizes it.
    static constexpr int DesignLeft = 3;
    static constexpr int DesignTop = 11;
    static constexpr int DesignClientWidth = 526;
    static constexpr int DesignClientHeight = 402;

    explicit TForm1(TWindowHost& host);

    // Event handlers.
    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormDblClick(TObject* Sender);
    void FormMouseWheelDown(TObject* Sender);
    void FormMouseWheelUp(TObject* Sender);
    void PopupMenu1Change(TObject* Sender);

    // Drawing.
    void DrawStatusLine();
    void DrawRow(int row);
    void DrawLink(int column, int row, std::string_view label, bool selected);

    // Pages.
    void LoadPage(std::string_view name);
    int RefillScreen();

    // Link following and history.
    void PushHistory();
    void OpenPage(std::string_view name);
    void GoBack();
    void FollowSelectedLink();
    void OpenHelp();

    // Link cursor.
    int NextLineLink() const;
    int PrevLineLink() const;
    void SelectPreviousLink();
    void SelectNextLink();
    void LinkLineDown();
    void LinkLineUp();

    // Scrolling.
    void ScrollLineDown();
    void ScrollLineUp();
    int PageDownLink(int LastLine) const;
    int PageUpLink(int FirstLine) const;
    void PageUp();
    void PageDown();

    // View size.
    void FontLarger();
    void FontSmaller();
    void MoreRows();
    void FewerRows();
    // The screen has room for screenRows rows of cells: RowCount follows the rows chosen, within them.
    void FitRowCount(int screenRows);

    TTextGrid TextGrid() const override;
    TTextGrid SmallestTextGrid() const override;

private:
    void DoCreate() override { FormCreate(this); }
    void DoPaint() override { FormPaint(this); }
    void DoKeyDown(WORD& key, TShiftState shift) override { FormKeyDown(this, key, shift); }
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        FormMouseDown(this, button, shift, x, y);
    }
    void DoMouseMove(TShiftState shift, int x, int y) override { FormMouseMove(this, shift, x, y); }
    void DoDblClick() override { FormDblClick(this); }
    void DoMouseWheelDown() override { FormMouseWheelDown(this); }
    void DoMouseWheelUp() override { FormMouseWheelUp(this); }
    void DoPopupMenuChange() override { PopupMenu1Change(this); }
    void DoFitToRows(int rows) override { FitRowCount(rows); }

    void ClearTextArea();
    // Loads or builds the index of the document. A failure after which every indexed page can be read
    // (the index not written, pages beyond it) is handed back, to be raised once the page is shown.
    std::exception_ptr OpenIndex();
    // Notes the version of the document as it is now and opens it anew: whether it is encoded, and its index.
    std::exception_ptr ReopenDocument();
    // A document that keeps changing while a page loads is looked at this often before the page is left
    // empty.
    static constexpr int MaxReopenings = 3;
    void SetWindowSize();
    void ResizeWindow(bool refillScreen);
    void ChooseRowCount(int rows);
    void ShowRowCount(int rows);
    void RecordPage();
    // Whether Links has an entry at index; whether that entry is SelectedLink's.
    bool IsLinkIndex(int index) const;
    bool HasSelectedLink() const;
    // Whether a page line lies above or below the lines the window shows.
    bool AboveView(int line) const;
    bool BelowView(int line) const;
    void DrawLinkOf(int index, bool selected);
    void MoveSelectionTo(int index);

    TMarkup rowMarkup_;  // DrawRow's scan of its line, its memory reused from row to row
};
