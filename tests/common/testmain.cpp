// One main for every test program: Qt wants its application object before any
// QObject-based code runs, so the tests get one for their whole run.
#include <gtest/gtest.h>

#ifdef ZZ_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// The test framework skips every test of a suite whose SetUpTestSuite failed, and ctest counts
// a skipped test as neither failed nor passed ("100% tests passed"): each of them fails
// instead, pointing at the set-up's failure.
class FailedSuiteSetUpFailsItsTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        const ::testing::TestSuite* suite =
            ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << "the set-up of " << test.test_suite_name()
                          << " failed (see above), so this test could not run";
    }
};

} // namespace

int main(int argc, char** argv) {
#ifdef ZZ_TEST_GUI
    // ctest lists the tests by running the program outside the test environment, and a
    // QApplication without a display aborts: widget tests always draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailedSuiteSetUpFailsItsTests);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
