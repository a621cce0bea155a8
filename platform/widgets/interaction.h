#pragma once
// Every interaction that waits for the user or leaves the program goes through one service:
// message boxes, yes/no questions, the program's own modal dialogs, file dialogs, handing a
// file or address to the desktop, and ending the process. The program uses the real one;
// tests install a scripted one that answers from a queue and records what was asked.
#include "posprinter/util/kvexception.h"

#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

enum class MessageKind { Information, Warning, Error };

struct FileDialogOptions {
    QString title;
    // Filters as the program writes them: "Excel (*.xls) |*.xls|XML (*.xml) |*.xml".
    QString filter;
    QString defaultSuffix; // appended to a name typed without extension ("xls")
    QString directory;
};

class InteractionService {
public:
    virtual ~InteractionService() = default;

    virtual void showMessage(MessageKind kind, const QString& title, const QString& text) = 0;
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Runs one of the program's own dialogs modally; returns its QDialog result code.
    virtual int execDialog(QDialog& dialog) = 0;
    // The chosen file name, or empty when the user cancelled.
    virtual QString openFileName(const FileDialogOptions& options) = 0;
    virtual QString saveFileName(const FileDialogOptions& options) = 0;
    // Opens a file or an address with the desktop's default program. When no program takes
    // it, says so with the file's path or the address, and returns false.
    bool openWithDesktop(const QUrl& url);
    // Ends the process at once with the exit code; never returns.
    [[noreturn]] virtual void endProcess(int exitCode) = 0;

protected:
    // Hands the file or address to the desktop; false when no program took it.
    virtual bool launchWithDesktop(const QUrl& url) = 0;
};

// The window a message, question or file dialog stands over: the modal dialog in front, which
// may not be the active window (a frameless dialog the window system never activated), else
// the active window; none when the program shows no window.
QWidget* raisingWindow();
// Puts a top-level window centred over `over` (the screen's centre without one), whole within
// the screen. Called as the window shows (its showEvent), the place is the program's own: left
// to Qt, it is worked out from what Qt knows of `over` at that moment, which under a window
// manager may be a corner of the screen, and a window without a parent is placed where the
// window manager likes. When it is first exposed, it is moved back to that place from wherever
// a window manager mapped it (a move of the program's own before then is undone too), and kept
// whole within the screen with the frame the window manager gave it (unknown before, and
// taller than the window alone).
void placeOver(QWidget& window, const QWidget* over);

// The service in use: the real one unless a test installed another.
InteractionService& interaction();
// Installs a service (not owned); nullptr gives back the real one.
void setInteraction(InteractionService* service);

// The one way the program ends itself: through the service, so tests survive it.
[[noreturn]] void EncerraProcesso(int exitCode);

// Qt's filter text ("Excel (*.xls);;XML (*.xml)") for a filter written the program's way.
QString qtFileFilter(const QString& filter);

// What the real service does.
class DesktopInteraction : public InteractionService {
public:
    void showMessage(MessageKind kind, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    int execDialog(QDialog& dialog) override;
    QString openFileName(const FileDialogOptions& options) override;
    QString saveFileName(const FileDialogOptions& options) override;
    [[noreturn]] void endProcess(int exitCode) override;

protected:
    bool launchWithDesktop(const QUrl& url) override;
};
