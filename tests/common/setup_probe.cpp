// A test program for the shared test main itself: a suite whose set-up fails. Its test must be
// reported failed, never skipped (ctest would count it as neither).
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SuiteSetUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { throw std::runtime_error("the daemon did not start"); }
};

TEST_F(SuiteSetUp, ItsTestsFailWhenItFails) {
    SUCCEED();
}

} // namespace
