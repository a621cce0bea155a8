// bench_startup_bare: the yardstick of bench_startup, a bare Qt Widgets program that shows one
// titled window and waits.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_startup_bare"));
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
