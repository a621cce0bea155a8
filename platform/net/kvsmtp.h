#pragma once
// E-mail through an SMTP server with libcurl, synchronously on the caller's thread: a plain
// connection that must be upgraded with STARTTLS (TLS 1.2 or newer, the server's certificate
// and host name verified), an optional login, one plain-text UTF-8 body and file attachments.
#include "posprinter/util/kvexception.h"

#include <QList>
#include <QString>
#include <QStringList>

// The message could not be delivered: refused connection, no STARTTLS, a certificate that
// does not verify, a refused login or address, a dropped connection, an unreadable attachment.
class ESmtp : public Exception {
public:
    ESmtp(QString message, int curlCode) : Exception(std::move(message)), curlCode_(curlCode) {}
    int curlCode() const { return curlCode_; }

private:
    int curlCode_;
};

struct SmtpSettings {
    QString host;
    int port = 587;
    QString userName; // no login when empty
    QString password;
    QString caFile;   // a CA bundle to trust instead of the system's (a private CA)
    int attempts = 3; // connections tried before the failure is reported
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000; // the whole conversation of one attempt
};

struct MailAddress {
    QString address;
    QString name; // display name, may be empty
};

struct MailMessage {
    MailAddress from;
    QList<MailAddress> to;
    QString subject;
    QString body;            // plain text; line ends become CR LF
    QStringList attachments; // files on disk, sent under their own names
};

// Sends the message; raises ESmtp with the last attempt's reason when every attempt failed.
void SmtpSend(const SmtpSettings& settings, const MailMessage& message);

// A header value as RFC 2047 wants it: ASCII text as it stands, anything else as one or more
// "=?UTF-8?B?...?=" words.
QByteArray SmtpHeaderText(const QString& text);
// "Name <address>" with the name encoded, or "<address>" without a name.
QByteArray SmtpAddressHeader(const MailAddress& address);
