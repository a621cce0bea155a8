/*
 * The scripted service works from queues: the constructor installs this object as the service in
 * use and the destructor puts back the real one. Each answer call queues one answer, and askYesNo,
 * execDialog and the file dialogs take answers from the front of their own queue. Each one throws
 * an Exception naming the title when its queue is empty. Every interaction appends a record in
 * call order, and endProcess throws instead of ending the process.
 */
#include "platform/widgets/scriptedinteraction.h"

#include <QDialog>

namespace {

// Returned, not thrown: callers throw it, naming the kind of interaction and its title.
Exception unscripted(const QString& what, const QString& title) {
    return Exception(QStringLiteral("Nenhuma resposta preparada para %1 \"%2\"").arg(what, title));
}

} // namespace

EProcessoEncerrado::EProcessoEncerrado(int exitCode)
    : Exception(QStringLiteral("Processo encerrado com o código %1").arg(exitCode)),
      exitCode_(exitCode) {}

ScriptedInteraction::ScriptedInteraction() {
    setInteraction(this);
}

ScriptedInteraction::~ScriptedInteraction() {
    setInteraction(nullptr);
}

void ScriptedInteraction::answerYesNo(bool yes) {
    yesNo_.push_back(yes);
}

void ScriptedInteraction::answerDialog(int result) {
    // done(result) closes the dialog as its buttons would, so execDialog reads the same code back
    // through result().
    dialogs_.push_back([result](QDialog& dialog) { dialog.done(result); });
}

void ScriptedInteraction::answerDialog(std::function<void(QDialog&)> script) {
    dialogs_.push_back(std::move(script));
}

void ScriptedInteraction::answerFileName(const QString& fileName) {
    fileNames_.push_back(fileName);
}

QList<InteractionRecord> ScriptedInteraction::records(InteractionRecord::Kind kind) const {
    QList<InteractionRecord> result;
    for (const InteractionRecord& record : records_) {
        if (record.kind == kind)
            result.append(record);
    }
    return result;
}

int ScriptedInteraction::pendingAnswers() const {
    // Answers still queued and never used; zero means every scripted answer was consumed.
    return int(yesNo_.size() + dialogs_.size() + fileNames_.size());
}

void ScriptedInteraction::showMessage(MessageKind kind, const QString& title, const QString& text) {
    InteractionRecord record;
    record.kind = InteractionRecord::Kind::Message;
    record.messageKind = kind;
    record.title = title;
    record.text = text;
    records_.append(record);
}

bool ScriptedInteraction::askYesNo(const QString& title, const QString& text) {
    if (yesNo_.empty())
        throw unscripted(QStringLiteral("a pergunta"), title);
    const bool yes = yesNo_.front();
    yesNo_.pop_front();
    records_.append({InteractionRecord::Kind::YesNo, MessageKind::Information, title, text,
                     yes ? QStringLiteral("Sim") : QStringLiteral("Não"), 0});
    return yes;
}

int ScriptedInteraction::execDialog(QDialog& dialog) {
    if (dialogs_.empty())
        throw unscripted(QStringLiteral("a janela"), dialog.windowTitle());
    auto script = std::move(dialogs_.front());
    dialogs_.pop_front();
    // Recorded before the script runs, so a dialog that opens another keeps the order.
    const qsizetype at = records_.size();
    records_.append({InteractionRecord::Kind::Dialog, MessageKind::Information,
                     dialog.windowTitle(), QString::fromLatin1(dialog.metaObject()->className()),
                     QString(), 0});
    script(dialog);
    // Filled in only after the script, when the dialog has its result; indexing by `at`, not the
    // last record, stays right when the script appends records of its own.
    records_[at].answer = QString::number(dialog.result());
    return dialog.result();
}

QString ScriptedInteraction::takeFileName(InteractionRecord::Kind kind,
                                          const FileDialogOptions& options) {
    if (fileNames_.empty())
        throw unscripted(QStringLiteral("o diálogo de arquivo"), options.title);
    const QString name = fileNames_.front();
    fileNames_.pop_front();
    // The record's text holds the filter; a queued empty name is returned unchanged, meaning a
    // cancelled dialog.
    records_.append({kind, MessageKind::Information, options.title, options.filter, name, 0});
    return name;
}

QString ScriptedInteraction::openFileName(const FileDialogOptions& options) {
    return takeFileName(InteractionRecord::Kind::OpenFile, options);
}

QString ScriptedInteraction::saveFileName(const FileDialogOptions& options) {
    return takeFileName(InteractionRecord::Kind::SaveFile, options);
}

bool ScriptedInteraction::launchWithDesktop(const QUrl& url) {
    // Nothing is launched. With the result set to false, openWithDesktop goes on to its warning,
    // which showMessage records as well.
    records_.append({InteractionRecord::Kind::Desktop, MessageKind::Information, QString(),
                     url.toString(), desktopResult_ ? QStringLiteral("1") : QStringLiteral("0"),
                     0});
    return desktopResult_;
}

void ScriptedInteraction::endProcess(int exitCode) {
    records_.append({InteractionRecord::Kind::EndProcess, MessageKind::Information, QString(),
                     QString(), QString(), exitCode});
    // Throwing keeps the noreturn promise by unwinding to the test, so the abort in
    // EncerraProcesso is never reached.
    throw EProcessoEncerrado(exitCode);
}
