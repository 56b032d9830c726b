/*
 * Turns roster members, the roster as a whole and the lines of a checked list into the UTF-8 texts
 * the roster window shows. Two helpers assemble the count phrases: countPart gives a phrase only
 * for a positive count, and joined drops the empty ones and separates the rest. The per-line texts
 * and counts rest on the checks lineProblem, fillsMember and blocksBatch, so the preview, its
 * marks and its summary all agree on each line.
 */
#include "roster/roster_view.h"

#include <vector>

namespace tavolin {

namespace {

// "a；b；c" of the parts that are not empty.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    // For example, parts "a", "" and "b" with separator "，" give "a，b"; with no non-empty part the
    // result is empty.
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

std::string countPart(int count, const std::string& before, const std::string& after) {
    // Zero or a negative count gives an empty part, which joined then leaves out.
    return count > 0 ? before + std::to_string(count) + after : std::string();
}

}  // namespace

std::array<std::string, 5> memberRowTexts(const RosterMember& member) {
    // A failed member's reason follows its state text, and only when a reason is set.
    std::string state = memberStateText(member.state);
    if (member.state == MemberState::Failed && !member.failureReason.empty())
        state += "：" + member.failureReason;
    return {
        textToUtf8(member.name), textToUtf8(member.className), textToUtf8(member.termName), state,
        member.state == MemberState::Filled ? std::to_string(member.cells.size()) : std::string()};
}

std::string rosterStatusText(const Roster& roster) {
    if (roster.empty()) return "名单为空：用“添加数据”逐个填入成员，或用“批量添加…”一次填入多人";
    int filled = 0;
    int failed = 0;
    int inProgress = 0;
    int cancelled = 0;
    // Each member adds to exactly one of the four state counts; the total shown is the roster's
    // size.
    for (const RosterMember& member : roster.members()) {
        switch (member.state) {
            case MemberState::Filled:
                ++filled;
                break;
            case MemberState::Failed:
                ++failed;
                break;
            case MemberState::InProgress:
                ++inProgress;
                break;
            case MemberState::Cancelled:
                ++cancelled;
                break;
        }
    }
    const std::string counts =
        joined({countPart(filled, "已填入 ", " 人"), countPart(failed, "失败 ", " 人"),
                countPart(inProgress, "进行中 ", " 人"), countPart(cancelled, "已取消 ", " 人")},
               "，");
    return "共 " + std::to_string(roster.members().size()) + " 人：" + counts;
}

std::array<std::string, 4> previewLineTexts(const BatchLine& line) {
    // The class column shows the class list's name for an exact or loose match, and the text as
    // typed otherwise.
    const bool matched =
        line.match.kind == ClassMatchKind::Exact || line.match.kind == ClassMatchKind::Loose;
    std::string note;
    // The note is chosen in this order: dropped, repeated (with whether it will still be filled),
    // any other problem, and for a loose match the class as the user typed it.
    if (line.dropped) {
        note = "已移除";
    } else if (lineProblem(line) == LineProblem::Repeated) {
        note = lineProblemText(line) + (line.keepRepeat ? "，仍将填入" : "，不填入");
    } else if (lineProblem(line) != LineProblem::None) {
        note = lineProblemText(line);
    } else if (line.match.kind == ClassMatchKind::Loose) {
        note = "写作“" + textToUtf8(line.member.typedClass) + "”";
    }
    return {std::to_string(line.member.lineNumber), textToUtf8(line.member.name),
            textToUtf8(matched ? line.match.className : line.member.typedClass), note};
}

bool previewLineMarked(const BatchLine& line) {
    const LineProblem problem = lineProblem(line);
    // A repeated line stops being marked once kept; every other problem stays marked.
    return problem != LineProblem::None && !(problem == LineProblem::Repeated && line.keepRepeat);
}

int membersToFill(const BatchList& list) {
    int count = 0;
    for (const BatchLine& line : list.lines) count += fillsMember(line) ? 1 : 0;
    return count;
}

std::string batchSummaryText(const BatchList& list) {
    if (list.lines.empty()) return "名单中没有成员";
    int blocking = 0;
    int repeatsLeftOut = 0;
    int dropped = 0;
    // Each line counts in one bucket only: dropped first, then blocking, then not filled, which
    // leaves repeats that were not kept.
    for (const BatchLine& line : list.lines) {
        if (line.dropped) {
            ++dropped;
        } else if (blocksBatch(line)) {
            ++blocking;
        } else if (!fillsMember(line)) {
            ++repeatsLeftOut;
        }
    }
    // The fill count is always shown, even at 0, because its part is never empty; the other parts
    // appear only when positive.
    return "共 " + std::to_string(list.lines.size()) + " 行：" +
           joined({std::to_string(membersToFill(list)) + " 人将填入",
                   countPart(blocking, "", " 行需要修改"),
                   countPart(repeatsLeftOut, "", " 行重复，不填入"),
                   countPart(dropped, "", " 行已移除")},
                  "；");
}

}  // namespace tavolin
