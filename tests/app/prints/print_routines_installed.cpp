// The print routines behind the window kit's print calls, installed for the whole test program as
// the program entry installs them: the windows of one part of the program print through them
// without knowing them.

#include "appkit/PrintDispatch.h"
#include "printing/PrintRoutines.h"

#include <gtest/gtest.h>

namespace {

class PrintRoutinesInstalled : public ::testing::Environment {
public:
    void SetUp() override { Printing::InstallPrintRoutines(); }
    void TearDown() override { SetPrintDispatch(nullptr); }
};

const auto* const kPrintRoutines = ::testing::AddGlobalTestEnvironment(new PrintRoutinesInstalled);

} // namespace
