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

int main(int argc, char** argv) {
#ifdef ZZ_TEST_GUI
    // ctest lists the tests by running the program outside the test environment, and a
    // QApplication without a display aborts: widget tests always draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
