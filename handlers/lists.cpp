#include "handlers/lists.h"

#include <utility>
#include <vector>

#include "handlers/shared.h"
#include "shell/controls.h"
#include "site/fetch.h"
#include "site/markers.h"
#include "site/pages.h"

namespace tavolin {

namespace {

void tellPageFailure(SitePage page, const FetchedPage& fetched) {
    tellPageFailure(page, fetched.failure, fetched.text.empty());
}

// A connection that closes inside the last term row leaves a page that looks whole; its last row
// then lacks the end of its display name, which every row of a whole page has.
bool lastTermRowCut(const Text& page) {
    const TextList rows = splitText(page, termRowMarker);
    return rows.size() > 1 && findText(rows.back(), termNameEnd) < 0;
}

}  // namespace

void loadTermList() {
    const FetchedPage fetched = fetchPage(termListAddress());
    const Text& page = fetched.text;
    const std::vector<TermEntry> terms = cutTermList(page);
    if (terms.empty() || lastTermRowCut(page)) {
        // The terms loaded before stay, still aligned with termCodes, so the user can go on
        // with the chosen term while the site is unreachable.
        tellPageFailure(SitePage::TermList, fetched);
        return;
    }
    TextList names;
    TextList codes;
    names.reserve(terms.size());
    codes.reserve(terms.size());
    for (const TermEntry& term : terms) {
        names.push_back(term.displayName);
        codes.push_back(term.code);
    }
    termCodes = std::move(codes);
    setItems(ListRole::TermList, names);
}

void loadClassLists() {
    const int chosen = chosenIndex(ListRole::TermList);
    if (chosen < 0) return;
    const Text termCode =
        static_cast<std::size_t>(chosen) < termCodes.size() ? termCodes[chosen] : Text();
    // The classes of the term chosen before do not belong to this one, whatever the page holds.
    removeAllItems(ListRole::ClassList);
    removeAllItems(ListRole::DialogClassList);

    const FetchedPage fetched = fetchPage(classListAddress(termCode));
    // The page is cut at the code as the site wrote it, whatever the address had to escape.
    const Text classChunk = cutClassChunk(fetched.text, termCode);
    setClipboardText(classChunk);
    if (!classChunk.empty()) {
        const TextList classNames = cutClassNames(classChunk);
        setItems(ListRole::ClassList, classNames);
        setItems(ListRole::DialogClassList, classNames);
        return;
    }
    if (hasEmptyClassList(fetched.text, termCode)) {
        tell("该学期没有班级");
    } else {
        tellPageFailure(SitePage::ClassList, fetched);
    }
}

}  // namespace tavolin
