// The Win32 front-end's roster window "成员名单": it shows rosterWindowModel() with the system's
// controls and forwards the user's clicks, selections and typing to it.

#include "shell/win32/roster_window.h"

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/win32/app_windows.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/controls.h"
#include "shell/win32/event_pump.h"
#include "shell/win32/list_view.h"
#include "shell/win32/top_window.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_front_end.h"

namespace tavolin {
namespace win32 {
namespace {

constexpr wchar_t rosterWindowClass[] = L"TavolinRosterWindow";
// The suggested classes the open list of 改班级 shows without scrolling.
constexpr int suggestionsShown = 8;

RosterWindowModel& model() {
    return rosterWindowModel();
}

// Set while the controls are set from the model: what they report then is no user's doing.
bool followingModel = false;

// Sets the flag for its own lifetime and restores the value it found rather than clearing it, so
// nested guards leave the flag set until the outermost one ends.
class FollowingModel {
public:
    FollowingModel() : was_(followingModel) { followingModel = true; }
    ~FollowingModel() { followingModel = was_; }
    FollowingModel(const FollowingModel&) = delete;
    FollowingModel& operator=(const FollowingModel&) = delete;

private:
    bool was_;
};

// One of the window's two tables over the model.
class RosterTable {
public:
    enum class Kind { Members, Lines };

    // The members table allows many rows to be selected; the lines table only one (singleSelection
    // is set for Kind::Lines).
    RosterTable(Kind kind, HWND parent, int id, const LayoutRect& place)
        : kind_(kind),
          table_(parent, id, place,
                 {kind == Kind::Members
                      ? std::span<const char* const>(RosterWindowModel::memberHeadings)
                      : std::span<const char* const>(RosterWindowModel::lineHeadings),
                  kind == Kind::Lines}) {
        // The callbacks capture this, so a RosterTable must not move; copying is deleted, and the
        // tables are held by unique_ptr.
        table_.cellText = [this](int row, int column) -> const std::u16string& {
            return cell(row, column);
        };
        table_.selectionChanged = [this] { selectionMayHaveChanged(); };
        table_.drawRow = [this](NMLVCUSTOMDRAW& look) { return draw(look); };
    }
    // The struck-out font is owned by the table and deleted with it.
    ~RosterTable() {
        if (struckFont_ != nullptr) DeleteObject(struckFont_);
    }
    RosterTable(const RosterTable&) = delete;
    RosterTable& operator=(const RosterTable&) = delete;

    HWND handle() const { return table_.handle(); }
    ListView& table() { return table_; }

    // The table anew: as many rows as the model has, none selected, all repainted.
    void renew() {
        // setRowCount clears the selection; the guard keeps the notifications this raises from
        // being taken as the user's doing.
        const FollowingModel following;
        table_.setRowCount(kind_ == Kind::Members ? model().memberCount() : model().lineCount());
    }

    void rowChanged(int row) { table_.redrawRow(row); }

    // The column widths of the layout at the DPI, the last column taking the rest; the font of
    // the struck-out lines.
    void layOut(int dpi, HFONT font) {
        const std::span<const int> widths = kind_ == Kind::Members
                                                ? std::span<const int>(layout::memberColumnWidths)
                                                : std::span<const int>(layout::lineColumnWidths);
        std::vector<int> shown;
        for (const int width : widths) shown.push_back(scaled(width, dpi));
        table_.setColumnWidths(shown);
        // The previous font is deleted first. If no font is given, or it cannot be read,
        // struckFont_ stays null and dropped lines are drawn in the control's own font, still
        // coloured.
        if (struckFont_ != nullptr) DeleteObject(struckFont_);
        struckFont_ = nullptr;
        LOGFONTW look{};
        // GetObjectW returns the number of bytes written; anything short of a whole LOGFONTW is
        // refused.
        if (font != nullptr && GetObjectW(font, sizeof look, &look) == sizeof look) {
            look.lfStrikeOut = TRUE;
            struckFont_ = CreateFontIndirectW(&look);
        }
    }

    // Reports the control's selection to the model once the control is done changing it (a
    // click deselects, then selects: one report, of the end).
    void reportSelection() {
        // Cleared first, so that a change arriving during the report can post a report of its own.
        reportPending_ = false;
        const std::vector<int> rows = table_.selectedRows();
        if (kind_ == Kind::Members) {
            // The model is called only when the rows differ, and selectedRows gives them in
            // ascending order.
            if (rows != model().selectedMembers()) model().selectMembers(rows);
            return;
        }
        // The lines table allows a single selection: its first row, or -1 when nothing is
        // selected.
        const int chosen = rows.empty() ? -1 : rows.front();
        if (chosen != model().chosenLine()) model().chooseLine(chosen);
    }

private:
    const std::u16string& cell(int row, int column) const {
        static const std::u16string none;
        // The column is never negative here, because ListView::notify rejects a negative subitem
        // before asking.
        const auto at = static_cast<std::size_t>(column);
        if (kind_ == Kind::Members) {
            const RosterMemberRow& member = model().member(row);
            // A row with fewer cells than there are columns shows the missing ones empty.
            return at < member.size() ? member[at] : none;
        }
        const RosterPreviewLine& line = model().line(row);
        return at < line.cells.size() ? line.cells[at] : none;
    }

    // The selected rows in the selection's colours also while the focus is elsewhere (the
    // system's own grey is hardly seen there); the preview's marked and dropped lines as
    // previewLineLook says.
    LRESULT draw(NMLVCUSTOMDRAW& draw) {
        // For a list view item, dwItemSpec is the row's index.
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        const bool selected = table_.isSelected(row);
        PreviewLineLook look;
        // Only preview lines have a look of their own; member rows start from an empty
        // PreviewLineLook.
        if (kind_ == Kind::Lines) look = previewLineLook(model().line(row));
        // The selection's colours replace the line's, but a struck-out line keeps its font.
        if (selected) {
            look.background = GetSysColor(COLOR_HIGHLIGHT);
            look.text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            // The control would paint its own selection over the colours given.
            draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
        }
        if (!look.background && !look.text && !look.struckOut) return CDRF_DODEFAULT;
        if (look.background) draw.clrTextBk = *look.background;
        if (look.text) draw.clrText = *look.text;
        if (look.struckOut && struckFont_ != nullptr) SelectObject(draw.nmcd.hdc, struckFont_);
        // CDRF_NEWFONT makes the control use the colours and the font set above for this row.
        return CDRF_NEWFONT;
    }

    void selectionMayHaveChanged();

    Kind kind_;
    ListView table_;
    HFONT struckFont_ = nullptr;
    // Set while a report is posted and not yet run, so a burst of notifications leads to a single
    // report.
    bool reportPending_ = false;
};

// The window, the wrappers of its controls and which controls make up each pane.
struct RosterParts {
    TopWindow frame{layout::Window::Roster};
    std::unique_ptr<RosterTable> memberTable;
    std::unique_ptr<RosterTable> lineTable;
    // The notification wrappers of the buttons, the name field and the class field; they live
    // exactly as long as the parts.
    std::vector<std::unique_ptr<Notified>> notified;
    std::unique_ptr<MultiLineEdit> listBox;
    std::unique_ptr<ProgressBar> progressBar;
    // Controls that are shown only with that pane; controls laid out as Always are in neither
    // list, and showPane never hides them.
    std::vector<HWND> memberPane;
    std::vector<HWND> batchPane;
};

// Null before the window is made and after it is destroyed; work posted earlier checks it before
// touching a table.
std::unique_ptr<RosterParts> parts;
RosterWindowControls controls;

// Changes the model itself makes are ignored, and a report already pending covers later ones. The
// posted work captures only the kind, not this, and looks the table up again through parts, so
// work that runs after the window was destroyed does nothing.
void RosterTable::selectionMayHaveChanged() {
    if (followingModel || reportPending_) return;
    reportPending_ = true;
    const Kind kind = kind_;
    postToUiThread([kind] {
        if (!parts) return;
        RosterTable* table =
            kind == Kind::Members ? parts->memberTable.get() : parts->lineTable.get();
        if (table != nullptr) table->reportSelection();
    });
}

void showSelection() {
    // Without the guard, every clear and select below would come back as a selection report to the
    // model.
    const FollowingModel following;
    ListView& members = parts->memberTable->table();
    members.clearSelection();
    // Member rows are selected without moving the focus; the chosen line also takes the focus and
    // is scrolled into view.
    for (const int row : model().selectedMembers()) members.select(row, false);
    ListView& lines = parts->lineTable->table();
    lines.clearSelection();
    const int chosen = model().chosenLine();
    if (chosen >= 0) {
        lines.select(chosen, true);
        lines.ensureVisible(chosen);
    }
}

void showCommands() {
    // The buttons are indexed by the command's number, as addButton stores them.
    for (int i = 0; i < rosterCommandCount; ++i) {
        HWND button = controls.buttons[static_cast<std::size_t>(i)];
        const auto command = static_cast<RosterCommand>(i);
        const std::wstring caption = wideFromUtf8(model().caption(command));
        // The caption is set only when it differs, saving a repaint for each model update.
        if (windowText(button) != caption) SetWindowTextW(button, caption.c_str());
        EnableWindow(button, model().enabled(command) ? TRUE : FALSE);
    }
}

// Text that is already shown is not set again, which saves a repaint and, for an edit field, a
// change notification.
void setText(HWND control, const std::wstring& text) {
    if (windowText(control) != text) SetWindowTextW(control, text.c_str());
}

void showTexts() {
    setText(controls.statusLine, wideFromUtf8(model().statusText()));
    setText(controls.summaryLine, wideFromUtf8(model().summaryText()));
    // Only what changed: this runs for every member a batch fills in.
    const RosterProgress& progress = model().progress();
    // The bar and its text are updated even while hidden, so they are current as soon as they
    // show.
    parts->progressBar->show(progress.done, progress.barMaximum());
    setText(controls.progressText, wideFromUtf8(progress.textUtf8));
    parts->progressBar->setVisible(progress.shown);
    setVisible(controls.progressText, progress.shown);
}

void showPane() {
    const bool members = model().pane() == RosterPane::Members;
    // SW_SHOWNA shows the control without activating it.
    for (HWND control : parts->memberPane) ShowWindow(control, members ? SW_SHOWNA : SW_HIDE);
    for (HWND control : parts->batchPane) ShowWindow(control, members ? SW_HIDE : SW_SHOWNA);
    // The focus does not stay in a control that went out of sight.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(controls.window, focus) && !IsWindowVisible(focus)) {
        // The focus moves to the window's first Tab stop, if there is one.
        if (HWND first = GetNextDlgTabItem(controls.window, nullptr, FALSE)) SetFocus(first);
    }
}

void showListText() {
    parts->listBox->setText(model().listShown());
}

void showCorrection() {
    // Setting these fields raises change notifications; the guard keeps them from reaching the
    // model as typing.
    const FollowingModel following;
    setText(controls.nameField, wideFromUtf16(model().correctionNameShown()));
    SendMessageW(controls.classField, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& suggestion : model().classSuggestions()) {
        SendMessageW(controls.classField, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wideFromUtf16(suggestion).c_str()));
    }
    // Set after the list is rebuilt, because CB_RESETCONTENT also empties the combo box's edit
    // field.
    SetWindowTextW(controls.classField, wideFromUtf16(model().correctionClassShown()).c_str());
}

// The window as the model shows it.
class RosterView : public RosterWindowView {
public:
    void showMembers() override { parts->memberTable->renew(); }
    void showMember(int row) override { parts->memberTable->rowChanged(row); }
    void showLines() override { parts->lineTable->renew(); }
    void showLine(int row) override { parts->lineTable->rowChanged(row); }
    void showSelection() override { win32::showSelection(); }
    void showCommands() override { win32::showCommands(); }
    void showTexts() override { win32::showTexts(); }
    void showPane() override { win32::showPane(); }
    void showListText() override { win32::showListText(); }
    void showCorrection() override { win32::showCorrection(); }
};

// The single view object whose address the model is given in createRosterWindow.
RosterView view;

// The control ID is passed in the menu parameter, as child windows expect it.
HWND createControl(const wchar_t* className, HWND parent, int id, DWORD style,
                   const LayoutRect& place, DWORD extendedStyle = 0) {
    return CreateWindowExW(
        extendedStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, place.left,
        place.top, place.width, place.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// The ID is the base plus the command's number, for instance base + 2 for command 2, the same
// number that indexes controls.buttons.
int buttonId(RosterCommand command) {
    return rosterButtonBaseId + static_cast<int>(command);
}

// A label with the layout's caption.
HWND addLabel(RosterParts& p, int id, layout::Control role) {
    return createLabel(p.frame.window(), id, wideFromUtf8(layout::place(role).caption).c_str(),
                       false, p.frame.place(id));
}

// Returns null for controls shown with both panes.
std::vector<HWND>* paneOf(RosterParts& p, layout::Shown shown) {
    switch (shown) {
        case layout::Shown::WithMemberPane:
            return &p.memberPane;
        case layout::Shown::WithBatchPane:
            return &p.batchPane;
        case layout::Shown::Always:
            break;
    }
    return nullptr;
}

void addButton(RosterParts& p, const layout::RosterButtonPlace& place) {
    const RosterCommand command = place.command;
    HWND button = createControl(L"BUTTON", p.frame.window(), buttonId(command),
                                WS_TABSTOP | BS_PUSHBUTTON, p.frame.place(buttonId(command)));
    controls.buttons[static_cast<std::size_t>(command)] = button;
    // The command is captured by value, so each button reports its own command when clicked.
    p.notified.push_back(std::make_unique<Notified>(button, [command](WORD code) {
        if (code == BN_CLICKED) model().command(command);
    }));
    if (std::vector<HWND>* pane = paneOf(p, place.shown)) pane->push_back(button);
}

// The Tab order is the order the controls are made in: every control is followed by the buttons
// the layout puts after it, so that a button added to the layout needs nothing here.
HWND added(RosterParts& p, layout::Control role, HWND control) {
    // The control is filed in its pane before the buttons that follow it are made, so the Tab
    // order runs control first, then its buttons.
    if (std::vector<HWND>* pane = paneOf(p, layout::place(role).shown)) pane->push_back(control);
    for (const layout::RosterButtonPlace& place : layout::rosterButtons()) {
        if (place.follows == role) addButton(p, place);
    }
    return control;
}

void makeMemberPane(RosterParts& p) {
    using enum layout::Control;
    HWND window = p.frame.window();
    p.memberTable = std::make_unique<RosterTable>(RosterTable::Kind::Members, window, memberTableId,
                                                  p.frame.place(memberTableId));
    // The table is made through its wrapper, which keeps it alive in parts; only its handle goes
    // into controls.
    controls.memberTable = added(p, MemberTable, p.memberTable->handle());
    controls.statusLine = added(p, StatusLine, addLabel(p, rosterStatusId, StatusLine));
}

void makeBatchPane(RosterParts& p) {
    using enum layout::Control;
    HWND window = p.frame.window();
    controls.listCaption = added(p, ListCaption, addLabel(p, listCaptionId, ListCaption));

    // Typing is forwarded only when the model is not the one setting the text.
    p.listBox = std::make_unique<MultiLineEdit>(window, listBoxId, p.frame.place(listBoxId),
                                                [](std::u16string text) {
                                                    if (!followingModel)
                                                        model().listTyped(std::move(text));
                                                });
    controls.listBox = added(p, ListBox, p.listBox->handle());

    p.lineTable = std::make_unique<RosterTable>(RosterTable::Kind::Lines, window, previewTableId,
                                                p.frame.place(previewTableId));
    controls.lineTable = added(p, PreviewTable, p.lineTable->handle());

    added(p, CorrectionNameCaption, addLabel(p, correctionNameCaptionId, CorrectionNameCaption));
    controls.nameField =
        createControl(L"EDIT", window, correctionNameId, WS_TABSTOP | ES_AUTOHSCROLL,
                      p.frame.place(correctionNameId), WS_EX_CLIENTEDGE);
    p.notified.push_back(std::make_unique<Notified>(controls.nameField, [](WORD code) {
        if (code == EN_CHANGE && !followingModel)
            model().correctionNameTyped(utf16FromWide(windowText(controls.nameField)));
    }));
    added(p, CorrectionName, controls.nameField);
    added(p, CorrectionClassCaption, addLabel(p, correctionClassCaptionId, CorrectionClassCaption));
    const LayoutRect classPlace = p.frame.place(correctionClassId);
    // For a drop-down combo box the window's height includes its open list: a field 24 pixels high
    // gets 24 × 9 = 216.
    controls.classField =
        CreateWindowExW(0, WC_COMBOBOXW, L"",
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL |
                            CBS_DROPDOWN | CBS_AUTOHSCROLL,
                        classPlace.left, classPlace.top, classPlace.width,
                        classPlace.height * (suggestionsShown + 1), window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(correctionClassId)),
                        GetModuleHandleW(nullptr), nullptr);
    p.notified.push_back(std::make_unique<Notified>(controls.classField, [](WORD code) {
        if (followingModel) return;
        HWND field = controls.classField;
        if (code == CBN_EDITCHANGE) {
            model().correctionClassTyped(utf16FromWide(windowText(field)));
        } else if (code == CBN_SELCHANGE) {
            // The edit field takes the picked item's text only after this notification.
            const auto picked = SendMessageW(field, CB_GETCURSEL, 0, 0);
            // CB_ERR means nothing is picked; the model is then left as it was.
            if (picked == CB_ERR) return;
            const auto length = SendMessageW(field, CB_GETLBTEXTLEN, picked, 0);
            if (length == CB_ERR) return;
            // One more character holds the NUL the control writes; resize then drops it.
            std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(field, CB_GETLBTEXT, picked, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
            model().correctionClassTyped(utf16FromWide(text));
        }
    }));
    added(p, CorrectionClass, controls.classField);
    controls.summaryLine = added(p, SummaryLine, addLabel(p, batchSummaryId, SummaryLine));
}

void makeProgressStrip(RosterParts& p) {
    HWND window = p.frame.window();
    // Hidden until the first batch.
    p.progressBar =
        std::make_unique<ProgressBar>(window, progressBarId, p.frame.place(progressBarId));
    controls.progressBar = added(p, layout::Control::ProgressBar, p.progressBar->handle());
    controls.progressText = addLabel(p, progressTextId, layout::Control::ProgressText);
    // Hidden before it is filed, so it only appears once the model shows progress.
    ShowWindow(controls.progressText, SW_HIDE);
    added(p, layout::Control::ProgressText, controls.progressText);
}

}  // namespace

// Null while no roster window exists.
const TopWindow* rosterFrame() {
    return parts ? &parts->frame : nullptr;
}

void destroyRosterWindow() {
    // The view is detached first, so the model calls nothing of the window while it is taken
    // apart.
    model().setView(nullptr);
    // parts is null from here on, so posted work and callbacks that run during the teardown find
    // no window.
    std::unique_ptr<RosterParts> gone = std::move(parts);
    if (!gone) return;
    // The wrappers let go of their controls first, so that nothing the controls say while they
    // go reaches a wrapper or the model.
    gone->frame.forgetControls();
    HWND window = gone->frame.window();
    gone->notified.clear();
    gone->listBox.reset();
    gone->memberTable.reset();
    gone->lineTable.reset();
    // Destroying the top-level window also destroys its child controls, whose wrappers are gone by
    // now.
    if (window != nullptr) DestroyWindow(window);
    // The stored handles are cleared, so showRosterWindow and hideRosterWindow do nothing until
    // the window is made again.
    controls = {};
}

PreviewLineLook previewLineLook(const RosterPreviewLine& line) {
    PreviewLineLook look;
    // A line can be both dropped and marked, and then takes both looks.
    if (line.looksDropped()) {
        look.text = toColorRef(layout::droppedLineText);
        look.struckOut = true;
    }
    if (line.looksMarked()) look.background = toColorRef(layout::markedLineBackground);
    return look;
}

}  // namespace win32

RosterWindowControls& rosterWindow() {
    return win32::controls;
}

void Win32FrontEnd::createRosterWindow() {
    using win32::parts;
    // A window that already exists is kept as it is.
    if (parts) return;
    auto made = std::make_unique<win32::RosterParts>();
    HWND window = made->frame.create(
        win32::rosterWindowClass,
        win32::wideFromUtf8(layout::windowLayout(layout::Window::Roster).title).c_str());
    // If the window cannot be made, parts stays null and nothing else is set.
    if (window == nullptr) return;
    // Set before the panes are made, because showPane reads it to find the focus among the
    // window's children.
    win32::controls.window = window;
    win32::makeMemberPane(*made);
    win32::makeBatchPane(*made);
    win32::makeProgressStrip(*made);
    // Runs after each layout: the combo box, the column widths and the struck-out font all depend
    // on the frame's DPI and font.
    made->frame.setAfterLayOut([](bool move) {
        if (!parts) return;
        const win32::TopWindow& frame = parts->frame;
        win32::fitComboBox(win32::controls.classField, win32::layoutOf(correctionClassId),
                           frame.dpi(), frame.font(), move, win32::suggestionsShown);
        parts->memberTable->layOut(frame.dpi(), frame.font());
        parts->lineTable->layOut(frame.dpi(), frame.font());
    });
    // Stored before the first layout, because the callback above reads the tables through parts
    // and returns at once while it is null.
    parts = std::move(made);
    parts->frame.layOut(false);
    // The model gets the view last, once every control it may show into exists.
    rosterWindowModel().setView(&win32::view);
}

void Win32FrontEnd::showRosterWindow() {
    HWND window = win32::controls.window;
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOW);
    // Raises the window to the top of the Z order without moving or resizing it.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    // Paints the window now rather than waiting for the message loop.
    UpdateWindow(window);
}

void Win32FrontEnd::hideRosterWindow() {
    if (win32::controls.window != nullptr) ShowWindow(win32::controls.window, SW_HIDE);
}

}  // namespace tavolin
