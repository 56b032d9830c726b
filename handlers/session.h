#pragma once
// The roster of the run and what the handlers keep of it between two events: the members and
// their cells, the batch under way, the list being checked and the class the grid shows.

#include <filesystem>
#include <memory>

#include "roster/batch_checks.h"
#include "roster/batch_engine.h"
#include "roster/roster.h"
#include "roster/table_cells.h"
#include "web/text.h"

namespace tavolin {

// The schedule grid's body, as the roster reads and writes it.
class ShellGridCells final : public TableCells {
public:
    Text cellText(int row, int column) const override;
    void setCellText(int row, int column, const Text& text) override;
    void appendName(int row, int column, const Text& name) override;
};

// A class list's choice: its index and the item's text then.
struct ClassChoice {
    int index = -1;
    Text text;
};

struct Session {
    Roster roster;
    ShellGridCells grid;
    BatchEngine engine;
    bool batchShown = false;  // a batch has run in this session: its progress stays shown
    bool batchCancelled = false;

    // The list being checked, against the classes of the term chosen when it was read.
    bool listRead = false;
    Text readText;  // the list box's text that was read
    BatchList list;
    Text listTermCode;
    Text listTermName;
    TextList classNames;
    std::unique_ptr<ClassIndex> classes;

    std::filesystem::path listFolder;  // where the open dialog opens next
    ClassChoice classShownBefore;      // the class list's choice when the grid last took a class

    Session();
};

// The session of the run (handlers/roster.h starts and ends it); null without one. A handler
// that lets other handlers run (a request, a question, a dialog) keeps its own reference and
// checks afterwards that the session is still this one.
std::shared_ptr<Session> currentSession();
void setCurrentSession(std::shared_ptr<Session> session);

// The roster of the session; empty without one.
const Roster& sessionRoster();

}  // namespace tavolin
