#include "platform/widgets/interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

namespace {

InteractionService* installed = nullptr;

// A message box or file dialog that stands over the window that raised it.
template <typename Dialog> class Placed : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event); // sizes a message box to its text
        placeOver(*this, this->parentWidget());
    }
};

// "*.xls" gives "xls"; several patterns or a wildcard give nothing.
QString suffixOfFilter(const QString& qtFilter) {
    static const QRegularExpression single(QStringLiteral("\\(\\s*\\*\\.(\\w+)\\s*\\)"));
    const QRegularExpressionMatch match = single.match(qtFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString runFileDialog(const FileDialogOptions& options, QFileDialog::AcceptMode mode) {
    Placed<QFileDialog> dialog(raisingWindow(), options.title, options.directory,
                               qtFileFilter(options.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString name = dialog.selectedFiles().constFirst();
    // A name typed without extension takes the chosen type's, else the default one.
    if (mode == QFileDialog::AcceptSave && QFileInfo(name).suffix().isEmpty()) {
        QString suffix = suffixOfFilter(dialog.selectedNameFilter());
        if (suffix.isEmpty())
            suffix = options.defaultSuffix;
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
    }
    return name;
}

// The screen a window standing over `over` shows on.
const QScreen* screenFor(const QWidget& window, const QWidget* over) {
    const QScreen* screen = over ? over->screen() : window.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The place moved within the screen's free area (its top-left corner on it when it is larger).
QRect withinScreen(QRect place, const QScreen* screen) {
    if (!screen)
        return place;
    const QRect free = screen->availableGeometry();
    place.moveLeft(std::clamp(place.left(), free.left(),
                              std::max(free.left(), free.right() - place.width() + 1)));
    place.moveTop(std::clamp(place.top(), free.top(),
                             std::max(free.top(), free.bottom() - place.height() + 1)));
    return place;
}

// The window with the frame the window manager put around it. Before the window is mapped the
// frame is not known (the window alone); a frameless one may report odd margins.
QSize frameSizeOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QMargins m = handle ? handle->frameMargins() : QMargins();
    return window.size().grownBy(QMargins(std::max(0, m.left()), std::max(0, m.top()),
                                          std::max(0, m.right()), std::max(0, m.bottom())));
}

// A window manager adds its frame when the window maps, which makes the window taller than the
// program placed it, and may still place it where it likes (openbox sometimes puts one at the
// screen's corner although the program gave its place): when the window is first shown, it is
// moved back to its place, with its frame within the screen, then left to the user.
class PlaceKeeper : public QObject {
public:
    static constexpr const char* kName = "zzPlaceKeeper";

    PlaceKeeper(QWidget& window, QPoint place, const QScreen* screen)
        : QObject(&window), window_(window), place_(place), screen_(screen) {
        setObjectName(QLatin1String(kName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.windowHandle() == watched &&
            window_.windowHandle()->isExposed()) {
            const QPoint place =
                withinScreen(QRect(place_, frameSizeOf(window_)), screen_).topLeft();
            if (window_.pos() != place)
                window_.move(place);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QPoint place_;
    QPointer<const QScreen> screen_;
};

void keepPlaceWhenShown(QWidget& window, QPoint place, const QScreen* screen) {
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    // Only the latest place counts: a window shown again may have another.
    for (QObject* earlier : window.findChildren<QObject*>(QLatin1String(PlaceKeeper::kName),
                                                          Qt::FindDirectChildrenOnly)) {
        handle->removeEventFilter(earlier);
        delete earlier;
    }
    handle->installEventFilter(new PlaceKeeper(window, place, screen));
}

} // namespace

QWidget* raisingWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void placeOver(QWidget& window, const QWidget* over) {
    const QScreen* screen = screenFor(window, over);
    QRect place(QPoint(), frameSizeOf(window));
    // Over the client area: what Qt knows of a window manager's frame around `over` may be
    // wrong. With no window to stand over, the screen's centre.
    if (over)
        place.moveCenter(over->window()->geometry().center());
    else if (screen)
        place.moveCenter(screen->availableGeometry().center());
    place = withinScreen(place, screen);
    window.move(place.topLeft());
    keepPlaceWhenShown(window, place.topLeft(), screen);
}

InteractionService& interaction() {
    static DesktopInteraction desktop;
    return installed ? *installed : desktop;
}

void setInteraction(InteractionService* service) {
    installed = service;
}

void EncerraProcesso(int exitCode) {
    interaction().endProcess(exitCode);
    std::abort(); // a service that returned from endProcess broke its promise
}

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses of the description.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        entries.append(description);
    }
    return entries.join(QStringLiteral(";;"));
}

void DesktopInteraction::showMessage(MessageKind kind, const QString& title, const QString& text) {
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    Placed<QMessageBox> box(icon, title, text, QMessageBox::Ok, raisingWindow());
    box.exec();
}

bool DesktopInteraction::askYesNo(const QString& title, const QString& text) {
    Placed<QMessageBox> box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                            raisingWindow());
    return box.exec() == QMessageBox::Yes;
}

int DesktopInteraction::execDialog(QDialog& dialog) {
    return dialog.exec();
}

QString DesktopInteraction::openFileName(const FileDialogOptions& options) {
    return runFileDialog(options, QFileDialog::AcceptOpen);
}

QString DesktopInteraction::saveFileName(const FileDialogOptions& options) {
    return runFileDialog(options, QFileDialog::AcceptSave);
}

bool InteractionService::openWithDesktop(const QUrl& url) {
    if (launchWithDesktop(url))
        return true;
    if (url.isLocalFile()) {
        showMessage(MessageKind::Warning, QStringLiteral("Abrir arquivo"),
                    QStringLiteral("Nenhum programa deste computador abriu o arquivo:\n%1\n\n"
                                   "O arquivo está gravado; abra-o com o programa que preferir.")
                        .arg(QDir::toNativeSeparators(url.toLocalFile())));
    } else {
        showMessage(MessageKind::Warning, QStringLiteral("Abrir endereço"),
                    QStringLiteral("Nenhum navegador deste computador abriu o endereço:\n%1")
                        .arg(url.toString()));
    }
    return false;
}

bool DesktopInteraction::launchWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void DesktopInteraction::endProcess(int exitCode) {
    // At once, as the program has always left: no window, data module or connection gets to
    // clean up; only what is buffered for the standard streams is written first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
