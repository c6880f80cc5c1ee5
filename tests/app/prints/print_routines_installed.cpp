// The print routines behind the window kit's print calls, installed for the tests of this part as the
// program entry installs them: the windows of one part of the program print through them without
// knowing them. The other parts of tests/app/ share this test program and run without them, so they
// are installed as each test of this folder starts and taken away as it ends.

#include "appkit/PrintDispatch.h"
#include "printing/PrintRoutines.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

class PrintRoutinesInstalled : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        if (ofThisPart(test)) Printing::InstallPrintRoutines();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (ofThisPart(test)) SetPrintDispatch(nullptr);
    }

private:
    static bool ofThisPart(const ::testing::TestInfo& test)
    {
        return test.file() && std::strstr(test.file(), "tests/app/prints/");
    }
};

const bool kPrintRoutines = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrintRoutinesInstalled);
    return true;
}();

} // namespace
