#pragma once
// The root of the program's exceptions (the general exception class of the original): a
// Portuguese message as text. Library and application exceptions derive from it.
#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), what_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

// The silent abort: ends the current action after its handler has already told the user;
// the application's event guard swallows it without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};
