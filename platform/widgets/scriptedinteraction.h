#pragma once
// The interaction service for tests: installed while it lives, it answers every question from
// queues the test fills beforehand, records every interaction in order, and turns the end of
// the process into an exception, so the test runner survives it. An interaction that needs an
// answer nobody queued fails the test with an exception instead of waiting for a user.
#include "platform/widgets/interaction.h"

#include <QList>

#include <deque>
#include <functional>

// What the scripted service throws instead of ending the process.
class EProcessoEncerrado : public Exception {
public:
    explicit EProcessoEncerrado(int exitCode);
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

struct InteractionRecord {
    enum class Kind { Message, YesNo, Dialog, OpenFile, SaveFile, Desktop, EndProcess };
    Kind kind = Kind::Message;
    MessageKind messageKind = MessageKind::Information;
    QString title;
    QString text;     // message text; the dialog's class name; the file filter; the address
    QString answer;   // the answer given, as text
    int exitCode = 0; // for EndProcess
};

class ScriptedInteraction : public InteractionService {
public:
    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    void answerYesNo(bool yes);
    // Closes the next dialog with this result (as its buttons would: accepted/rejected fire).
    void answerDialog(int result);
    // Lets the test drive the next dialog itself; the service returns the dialog's result.
    void answerDialog(std::function<void(QDialog&)> script);
    void answerFileName(const QString& fileName); // an empty name is a cancelled dialog
    void setDesktopResult(bool opened) { desktopResult_ = opened; }

    const QList<InteractionRecord>& records() const { return records_; }
    QList<InteractionRecord> records(InteractionRecord::Kind kind) const;
    int pendingAnswers() const;

    void showMessage(MessageKind kind, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    int execDialog(QDialog& dialog) override;
    QString openFileName(const FileDialogOptions& options) override;
    QString saveFileName(const FileDialogOptions& options) override;
    [[noreturn]] void endProcess(int exitCode) override;

protected:
    bool launchWithDesktop(const QUrl& url) override;

private:
    QString takeFileName(InteractionRecord::Kind kind, const FileDialogOptions& options);

    std::deque<bool> yesNo_;
    std::deque<std::function<void(QDialog&)>> dialogs_;
    std::deque<QString> fileNames_;
    bool desktopResult_ = true;
    QList<InteractionRecord> records_;
};
