// The print routines behind the window kit's print calls, installed for the tests of this part as the
// program entry installs them: the windows of one part of the program print through them without
// knowing them. The other parts of tests/app/ share this test program and run without them, so they
// are installed as each test of this folder starts and taken away (the dispatch and the windows they
// register) as it ends.

#include "tests/printing/PrintRoutinesInstalled.h"

#include <gtest/gtest.h>
#include <cstring>
#include <optional>

namespace {

class PrintRoutinesInstalled : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        if (ofThisPart(test)) m_installed.emplace();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        m_installed.reset();
    }

private:
    static bool ofThisPart(const ::testing::TestInfo& test)
    {
        return test.file() && std::strstr(test.file(), "tests/app/prints/");
    }
    std::optional<yytest::PrintRoutinesInstalled> m_installed;
};

const bool kPrintRoutines = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrintRoutinesInstalled);
    return true;
}();

} // namespace
