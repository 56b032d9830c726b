#pragma once
// The main window's lists: the terms, and the classes of the chosen term.

namespace tavolin {

// "加载学期" (按钮4) clicked: fills the term list and termCodes from the term-list page.
void loadTermList();
// A term chosen in the term list (组合框1): fills both class lists, the clipboard gets the options.
void loadClassLists();

}  // namespace tavolin
