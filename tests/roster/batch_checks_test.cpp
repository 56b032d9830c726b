// Matching a list's classes against a term's class list, and the lines flagged before anything
// is fetched.

#include "roster/batch_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/member_list.h"
#include "sample-site/sample_site.h"

namespace tavolin {
namespace {

Text gbk(const char* utf8) {
    return utf8ToText(utf8);
}

// Turns a UTF-8 literal into Text through utf8ToText, so cases can be written as plain literals
// and read back through textToUtf8 for comparison.
TEST(ClassMatching, ExactLooseAmbiguousUnknown) {
    // "数学 1班" and "数学1班 " differ only in spaces, which makes typed "数学1班" Ambiguous; "UI设计1701班"
    // is upper-case so the lower-case case can show that case is not folded.
    const TextList classes = {gbk("计算机1701班"), gbk("英语 口译1701班"), gbk("电子信息1701-2班"),
                              gbk("软件(1)班"),    gbk("数学 1班"),        gbk("数学1班 "),
                              gbk("计算机1702班"), gbk("UI设计1701班")};
    const ClassIndex index(classes);
    // className stays empty unless the kind is Exact or Loose; candidates is filled only for
    // Ambiguous and Unknown, in the order the classes were given to the index.
    struct Case {
        const char* label;
        const char* typed;
        ClassMatchKind kind;
        const char* className;
        std::vector<const char*> candidates;
    };
    const std::vector<Case> cases = {
        {"exact", "计算机1701班", ClassMatchKind::Exact, "计算机1701班", {}},
        {"exact with its space", "英语 口译1701班", ClassMatchKind::Exact, "英语 口译1701班", {}},
        {"spaces left out", "英语口译1701班", ClassMatchKind::Loose, "英语 口译1701班", {}},
        {"full-width space and digits",
         "英语　口译１７０１班",
         ClassMatchKind::Loose,
         "英语 口译1701班",
         {}},
        {"full-width hyphen and brackets", "软件（1）班", ClassMatchKind::Loose, "软件(1)班", {}},
        {"full-width minus", "电子信息1701－2班", ClassMatchKind::Loose, "电子信息1701-2班", {}},
        {"same but for spaces twice",
         "数学1班",
         ClassMatchKind::Ambiguous,
         "",
         {"数学 1班", "数学1班 "}},
        {"unknown, with the classes that contain it",
         "1701班",
         ClassMatchKind::Unknown,
         "",
         {"计算机1701班", "英语 口译1701班", "UI设计1701班"}},
        {"unknown, nothing like it", "化学9班", ClassMatchKind::Unknown, "", {}},
        {"missing", "", ClassMatchKind::Missing, "", {}},
        {"case is not ignored", "ui设计1701班", ClassMatchKind::Unknown, "", {}},
    };
    // All cases share one test, so SCOPED_TRACE attaches the case label to any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ClassMatch match = index.match(gbk(c.typed));
        EXPECT_EQ(match.kind, c.kind);
        EXPECT_EQ(textToUtf8(match.className), c.className);
        std::vector<std::string> candidates;
        // Candidates go back to UTF-8 so they compare with the literal lists and print readably on
        // failure.
        for (const Text& candidate : match.candidates) candidates.push_back(textToUtf8(candidate));
        EXPECT_EQ(candidates, std::vector<std::string>(c.candidates.begin(), c.candidates.end()));
    }
}

// Builds the index from the classes of sampleTerms()[2] only, so a class name taken from
// sampleTerms()[3] must come out Unknown, while names[4] from the same list matches exactly.
TEST(ClassMatching, AClassOfAnotherTermIsUnknown) {
    TextList names;
    for (const SampleClass& sampleClass : sampleTerms()[2].classes)
        names.push_back(sampleClass.name);
    const ClassIndex term20170A(names);
    const Text otherTerms = sampleTerms()[3].classes[0].name;  // 计算机1601班
    EXPECT_EQ(term20170A.match(otherTerms).kind, ClassMatchKind::Unknown);
    EXPECT_EQ(term20170A.match(names[4]).kind, ClassMatchKind::Exact);
}

// Index 1 shares a name with index 0 but has another class, so it is a separate member; index 2
// matches index 0's class loosely, so it repeats it. Index 7 is already in the roster for this
// term, while index 8's roster entry is for 20160B and so does not count.
TEST(BatchList, RepeatsProblemsAndCorrections) {
    const ClassIndex classes(
        {gbk("计算机1701班"), gbk("计算机1702班"), gbk("数学 1班"), gbk("数学1班 ")});
    Roster roster;
    roster.add(gbk("赵六"), gbk("计算机1702班"), "20170A", gbk("第一学期"));
    roster.add(gbk("钱七"), gbk("计算机1702班"), "20160B", gbk("另一学期"));

    const Text list =
        gbk("张三\t计算机1701班\n"    // 1
            "张三\t计算机1702班\n"    // 2 same name, other class: another member
            "张三\t计算机 1701班\n"   // 3 the member of line 1 again
            "李四\n"                  // 4 no class
            "\t计算机1701班\n"        // 5 no name
            "王五\t数学1班\n"         // 6 ambiguous
            "孙八\t化学1班\n"         // 7 unknown
            "赵六\t计算机1702班\n"    // 8 in the roster already
            "钱七\t计算机1702班\n");  // 9 in the roster for another term only
    // The term code decides which roster entries count as already present.
    BatchList batch = prepareBatch(list, classes, roster, "20170A");
    ASSERT_EQ(batch.lines.size(), 9u);
    struct Expect {
        LineProblem problem;
        const char* text;
        bool fills;
    };
    const Expect expected[] = {
        {LineProblem::None, "", true},
        {LineProblem::None, "", true},
        {LineProblem::Repeated, "与第 1 行重复", false},
        {LineProblem::NoClass, "缺少班级", false},
        {LineProblem::NoName, "缺少姓名", false},
        {LineProblem::AmbiguousClass, "班级“数学1班”不唯一：数学 1班、数学1班 ", false},
        {LineProblem::UnknownClass, "本学期没有班级“化学1班”", false},
        {LineProblem::Repeated, "已在成员名单中", false},
        {LineProblem::None, "", true},
    };
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(lineProblem(batch.lines[i]), expected[i].problem);
        EXPECT_EQ(lineProblemText(batch.lines[i]), expected[i].text);
        EXPECT_EQ(fillsMember(batch.lines[i]), expected[i].fills);
    }
    // Indices 3 to 6 block; the two Repeated entries, 2 and 7, do not block but also do not fill.
    EXPECT_EQ(blockingLines(batch), (std::vector<std::size_t>{3, 4, 5, 6}));

    // The user keeps the repeat, drops two lines and corrects two.
    batch.lines[2].keepRepeat = true;
    batch.lines[3].dropped = true;
    batch.lines[4].dropped = true;
    // correctLine trims the name and matches the class again, so " 王五 " with "数学 1班" becomes "王五"
    // with an Exact match.
    correctLine(batch, 5, gbk(" 王五 "), gbk("数学 1班"), classes, roster, "20170A");
    correctLine(batch, 6, gbk("孙八"), gbk("计算机1701班"), classes, roster, "20170A");
    EXPECT_TRUE(blockingLines(batch).empty());
    EXPECT_TRUE(fillsMember(batch.lines[2]));
    EXPECT_EQ(batch.lines[5].member.name, gbk("王五"));
    EXPECT_EQ(batch.lines[5].match.kind, ClassMatchKind::Exact);
    EXPECT_FALSE(fillsMember(batch.lines[3]));

    // Correcting the first line makes the third the first of its member.
    correctLine(batch, 0, gbk("张三"), gbk("计算机1702班"), classes, roster, "20170A");
    EXPECT_EQ(batch.lines[0].repeatOfLine, 0);
    EXPECT_EQ(batch.lines[1].repeatOfLine, 1);
    EXPECT_EQ(batch.lines[2].repeatOfLine, 0);
}

}  // namespace
}  // namespace tavolin
