/*
 * Wraps one tooltip control holding one tool that covers its owner window, the text always fetched
 * from the owner through LPSTR_TEXTCALLBACKW. tool() rebuilds the tool's identity (owner plus tool
 * id), which every later message uses to address that same tool. A plain tooltip pops up by itself
 * from the mouse messages relayed to it, within the rectangle set by setToolRect. A tracking one
 * is placed by showAt and stays until hide. If creating the control fails, tip_ stays null and
 * each method does nothing.
 */
#include "shell/win32/tool_tip.h"

namespace tavolin::win32 {

ToolTip::ToolTip(const Args& args) : owner_(args.owner), toolId_(args.toolId) {
    // Shown also while another of the program's windows is active; '&' is a character.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
    // Creation failed: the tool is never added, and the null tip_ makes every later call a no-op.
    if (tip_ == nullptr) return;
    TOOLINFOW added = tool();
    // TTF_ABSOLUTE makes a tracking tooltip sit exactly at the point given by TTM_TRACKPOSITION
    // rather than offset from it.
    added.uFlags = args.tracking ? TTF_TRACK | TTF_ABSOLUTE : 0;
    added.lpszText = LPSTR_TEXTCALLBACKW;
    // At first the tool covers the owner's whole client area; setToolRect narrows it later.
    GetClientRect(owner_, &added.rect);
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&added));
}

ToolTip::~ToolTip() {
    // The tooltip is owned by owner_, and an owned window is destroyed along with its owner, so it
    // may already be gone by the time this runs.
    if (IsWindow(tip_)) DestroyWindow(tip_);
}

TOOLINFOW ToolTip::tool() const {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner_;
    tool.uId = toolId_;
    return tool;
}

void ToolTip::setToolRect(const RECT& rect) {
    if (tip_ == nullptr) return;
    TOOLINFOW moved = tool();
    moved.rect = rect;
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&moved));
}

void ToolTip::setMaxWidth(int pixels) {
    if (tip_ != nullptr) SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, pixels);
}

void ToolTip::relay(const MSG& message) {
    if (tip_ != nullptr)
        SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(const_cast<MSG*>(&message)));
}

void ToolTip::pop() {
    if (tip_ != nullptr) SendMessageW(tip_, TTM_POP, 0, 0);
}

void ToolTip::showAt(POINT screen) {
    if (tip_ == nullptr) return;
    // The position is set before activation, so the tooltip first appears at this point.
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    TOOLINFOW shown = tool();
    SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&shown));
}

void ToolTip::hide() {
    if (tip_ == nullptr) return;
    TOOLINFOW hidden = tool();
    SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&hidden));
}

}  // namespace tavolin::win32
