/*
 * Keeps the run's one session and lets the roster reach the grid through TableCells.
 */
#include "handlers/session.h"

#include <utility>

#include "shell/controls.h"
#include "site/pages.h"

namespace tavolin {

namespace {

// Null before a session starts; the copies handed out keep a replaced session alive for the
// handlers holding them.
std::shared_ptr<Session> session;
const Roster noRoster;

}  // namespace

Text ShellGridCells::cellText(int row, int column) const {
    return getCellText(row, column);
}

void ShellGridCells::setCellText(int row, int column, const Text& text) {
    tavolin::setCellText(row, column, text);
}

void ShellGridCells::appendName(int row, int column, const Text& name) {
    changeCellText(row, column, [name](const Text& text) { return appendMemberName(text, name); });
}

// roster and grid are declared before engine, so both exist when the engine receives them.
Session::Session() : engine(roster, grid, &postToUiThread) {}

std::shared_ptr<Session> currentSession() {
    return session;
}

void setCurrentSession(std::shared_ptr<Session> next) {
    session = std::move(next);
}

const Roster& sessionRoster() {
    return session != nullptr ? session->roster : noRoster;
}

}  // namespace tavolin
