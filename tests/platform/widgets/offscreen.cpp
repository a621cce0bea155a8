// ctest lists the tests by running each program before the test environment applies, and a
// QApplication without a display aborts; these tests always draw offscreen.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return true;
}();

} // namespace
