// The check handed over: Wine cannot start the build machine's Python, so the workbook and its
// expectations go into the hand-over folder, named after the test, and check_xls.py reads them
// there after the Windows tests (the CTest fixture "xls_handover").

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "test_support.h"
#include "xls_check.h"

namespace tavolin::testing {

XlsCheck checkXls(const std::filesystem::path& workbook, const XlsExpectations& expectations) {
    XlsCheck check;
    const std::filesystem::path folder = utf8Path(TAVOLIN_XLS_HANDOVER_DIR);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Suite.Test-1, Suite.Test-2, ...: one pair per check, whatever order the tests run in.
    static std::map<std::string, int> checksOfTest;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                       : std::string("outside-a-test");
    for (char& ch : name) {
        if (ch == '/') ch = '_';  // parameterised names
    }
    name += "-" + std::to_string(++checksOfTest[name]);
    std::filesystem::copy_file(workbook, folder / (name + ".xls"),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        check.report = "could not hand " + utf8Of(workbook) + " over: " + error.message();
        return check;
    }
    std::ofstream out(folder / (name + ".expect"), std::ios::binary | std::ios::trunc);
    out << expectations.lines();
    out.close();
    if (!out) {
        check.report = "could not write the expectations of " + name;
        return check;
    }
    check.outcome = XlsCheckOutcome::HandedOver;
    check.report = "handed over as " + name;
    return check;
}

}  // namespace tavolin::testing
