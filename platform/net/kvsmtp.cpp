/*
 * Sends one e-mail through libcurl's SMTP support, with a fresh handle for each attempt. SmtpSend
 * first makes sure libcurl loads and that the message can be sent. It then builds an SmtpAttempt
 * for each try, which configures the connection, the envelope (MAIL FROM and RCPT addresses) and
 * the MIME content before it performs the transfer. Each text handed to libcurl is kept in a
 * member of the attempt, so it stays valid through perform. Only the last attempt's code and text
 * reach the raised ESmtp, after the Portuguese advice.
 */
#include "platform/net/kvsmtp.h"

#include "platform/net/kvcurl.h"
#include "platform/net/kvnetfailure.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// libcurl itself, its absence reported as the send's failure.
void loadCurl() {
    // Curl() raises Exception when libcurl can't be loaded; its message is kept, and the code
    // becomes CURLE_FAILED_INIT.
    try {
        Curl();
    } catch (const Exception& e) {
        throw ESmtp(e.message(), CURLE_FAILED_INIT);
    }
}

// std::unique_ptr skips the deleter for a null pointer, so a handle never set frees nothing.
struct EasyDeleter {
    void operator()(CURL* curl) const { Curl().easy_cleanup(curl); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { Curl().mime_free(mime); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MimeHandle = std::unique_ptr<curl_mime, MimeDeleter>;
using ListHandle = std::unique_ptr<curl_slist, ListDeleter>;

// Appends to a curl list that takes over nothing but the copy of the text.
void append(ListHandle& list, const QByteArray& text) {
    // slist_append returns the head of the grown list, or null and leaves the old list intact,
    // which then stays owned by list.
    curl_slist* grown = Curl().slist_append(list.get(), text.constData());
    if (!grown)
        throw ESmtp(QStringLiteral("Sem memória para montar o e-mail"), CURLE_OUT_OF_MEMORY);
    // release() comes before reset because a non-empty list comes back with the same head;
    // resetting to that pointer without releasing it would free the list being kept.
    list.release();
    list.reset(grown);
}

// Tab is allowed, but other control characters, DEL (127) and anything above it make the text
// non-ASCII, e.g. "Pedido 12" passes and "Ação" does not.
bool isAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 126 || (c.unicode() < 32 && c != u'\t'))
            return false;
    }
    return true;
}

// RFC 5322 date with English names, whatever the machine's locale.
QByteArray mailDate(const QDateTime& utc) {
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = utc.date();
    const QTime t = utc.time();
    // dayOfWeek runs from 1 for Monday and month from 1, hence the -1 on each index. Hours,
    // minutes and seconds are padded to two digits (9:05:03 gives 09:05:03), but the day is not.
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 +0000")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray contentType(const QString& fileName) {
    // The suffix is compared in lower case; unknown suffixes, and files without one, are sent as
    // application/octet-stream.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    return "application/octet-stream";
}

QString smtpUrl(const SmtpSettings& settings) {
    return QStringLiteral("smtp://%1:%2").arg(settings.host).arg(settings.port);
}

QByteArray crlfText(const QString& text) {
    // The order matters: CR LF first becomes LF so it isn't doubled, then lone CRs become LF, then
    // every LF becomes CR LF. For example, "a\r\nb\rc\n" ends as "a\r\nb\r\nc\r\n".
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return normal.toUtf8();
}

// A setup call's failure is raised at once, with the option's Portuguese label in the text, e.g.
// "Falha ao preparar o e-mail (anexo): " followed by libcurl's text.
void check(CURLcode code, const char* what) {
    if (code != CURLE_OK) {
        throw ESmtp(QStringLiteral("Falha ao preparar o e-mail (%1): %2")
                        .arg(QLatin1String(what), QString::fromUtf8(Curl().easy_strerror(code))),
                    code);
    }
}

class SmtpAttempt {
public:
    SmtpAttempt(const SmtpSettings& settings, const MailMessage& message)
        : settings_(settings), message_(message), curl_(Curl().easy_init()) {
        if (!curl_)
            throw ESmtp(QStringLiteral("Não foi possível iniciar o envio de e-mail"),
                        CURLE_FAILED_INIT);
    }

    // Returns CURLE_OK or the failure, with its text in error().
    CURLcode run() {
        configureConnection();
        configureEnvelope();
        configureContent();
        // The error buffer is cleared right before perform, so error() shows only this transfer's
        // detail.
        errorBuffer_[0] = '\0';
        return Curl().easy_perform(curl_.get());
    }

    QString error(CURLcode code) const {
        QString text = QString::fromUtf8(Curl().easy_strerror(code));
        const QString detail = QString::fromUtf8(errorBuffer_);
        // The detail is added only when it says more than the code's own text.
        if (!detail.isEmpty() && detail != text)
            text += QStringLiteral(": ") + detail;
        return text;
    }

private:
    void set(CURLoption option, long value, const char* what) {
        check(Curl().easy_setopt(curl_.get(), option, value), what);
    }
    // Passes only the array's pointer, so each caller passes a member array that outlives the
    // perform call.
    void set(CURLoption option, const QByteArray& value, const char* what) {
        check(Curl().easy_setopt(curl_.get(), option, value.constData()), what);
    }

    void configureConnection() {
        url_ = smtpUrl(settings_).toUtf8();
        set(CURLOPT_URL, url_, "endereço");
        check(Curl().easy_setopt(curl_.get(), CURLOPT_ERRORBUFFER, errorBuffer_), "erros");
        set(CURLOPT_NOSIGNAL, 1L, "sinais");
        set(CURLOPT_USE_SSL, long(CURLUSESSL_ALL), "STARTTLS");
        set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2), "TLS");
        set(CURLOPT_SSL_VERIFYPEER, 1L, "certificado");
        set(CURLOPT_SSL_VERIFYHOST, 2L, "certificado");
        // Without caFile, libcurl keeps its default trusted certificates.
        if (!settings_.caFile.isEmpty()) {
            caFile_ = QFile::encodeName(settings_.caFile);
            set(CURLOPT_CAINFO, caFile_, "certificado");
        }
        set(CURLOPT_CONNECTTIMEOUT_MS, long(settings_.connectTimeoutMs), "tempo");
        set(CURLOPT_TIMEOUT_MS, long(settings_.timeoutMs), "tempo");
        // An empty user name means no login at all, so a password given alone is not sent.
        if (!settings_.userName.isEmpty()) {
            user_ = settings_.userName.toUtf8();
            password_ = settings_.password.toUtf8();
            set(CURLOPT_USERNAME, user_, "usuário");
            set(CURLOPT_PASSWORD, password_, "senha");
        }
    }

    void configureEnvelope() {
        // Envelope addresses go in angle brackets; display names appear only in the From and To
        // headers.
        from_ = "<" + message_.from.address.toUtf8() + ">";
        set(CURLOPT_MAIL_FROM, from_, "remetente");
        for (const MailAddress& to : message_.to)
            append(recipients_, "<" + to.address.toUtf8() + ">");
        check(Curl().easy_setopt(curl_.get(), CURLOPT_MAIL_RCPT, recipients_.get()),
              "destinatários");
    }

    void configureContent() {
        // The mail headers go through CURLOPT_HTTPHEADER, the list libcurl takes for a MIME mail's
        // top-level headers.
        append(headers_, "Date: " + mailDate(QDateTime::currentDateTimeUtc()));
        append(headers_, "From: " + SmtpAddressHeader(message_.from));
        QByteArrayList to;
        for (const MailAddress& address : message_.to)
            to.append(SmtpAddressHeader(address));
        append(headers_, "To: " + to.join(", "));
        append(headers_, "Subject: " + SmtpHeaderText(message_.subject));
        check(Curl().easy_setopt(curl_.get(), CURLOPT_HTTPHEADER, headers_.get()), "cabeçalhos");

        mime_.reset(Curl().mime_init(curl_.get()));
        curl_mimepart* text = Curl().mime_addpart(mime_.get());
        body_ = crlfText(message_.body);
        check(Curl().mime_data(text, body_.constData(), size_t(body_.size())), "texto");
        check(Curl().mime_type(text, "text/plain; charset=UTF-8"), "texto");
        check(Curl().mime_encoder(text, "quoted-printable"), "texto");
        for (const QString& fileName : message_.attachments) {
            curl_mimepart* part = Curl().mime_addpart(mime_.get());
            // checkMessage has already opened each attachment, so an unreadable file is reported
            // with its name before any connection is tried.
            check(Curl().mime_filedata(part, QFile::encodeName(fileName).constData()), "anexo");
            check(Curl().mime_type(part, contentType(fileName).constData()), "anexo");
            check(Curl().mime_encoder(part, "base64"), "anexo");
        }
        check(Curl().easy_setopt(curl_.get(), CURLOPT_MIMEPOST, mime_.get()), "conteúdo");
    }

    const SmtpSettings& settings_;
    const MailMessage& message_;
    EasyHandle curl_;
    MimeHandle mime_;
    ListHandle recipients_;
    ListHandle headers_;
    QByteArray url_, caFile_, user_, password_, from_, body_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

// Failures raised here happen once, before the first attempt, and are never retried.
void checkMessage(const SmtpSettings& settings, const MailMessage& message) {
    if (settings.host.trimmed().isEmpty())
        throw ESmtp(QStringLiteral("Servidor de e-mail não informado"), CURLE_URL_MALFORMAT);
    // Only the sender's address and a non-empty list of recipients are checked; an empty address
    // inside the list is not.
    if (message.from.address.isEmpty() || message.to.isEmpty())
        throw ESmtp(QStringLiteral("Remetente ou destinatário do e-mail não informado"),
                    CURLE_SEND_ERROR);
    for (const QString& fileName : message.attachments) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ESmtp(QStringLiteral("Não foi possível ler o anexo %1").arg(fileName),
                        CURLE_READ_ERROR);
    }
}

} // namespace

QByteArray SmtpHeaderText(const QString& text) {
    if (isAscii(text))
        return text.toLatin1();
    // Encoded words of at most 75 characters, never splitting a character's bytes.
    constexpr qsizetype kMaxBytes = 45;
    QByteArrayList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one = text.mid(i, 1);
        // A surrogate pair is taken whole so that its four UTF-8 bytes stay in one word; a lone
        // high surrogate at the end is encoded alone.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            one = text.mid(i++, 2);
        const QByteArray bytes = one.toUtf8();
        // A word is closed before the character that would pass 45 bytes. With two-byte
        // characters, 22 fill 44 bytes, so the 23rd would make 46 and starts a second word.
        if (chunk.size() + bytes.size() > kMaxBytes) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    return words.join(' ');
}

QByteArray SmtpAddressHeader(const MailAddress& address) {
    const QByteArray bracketed = "<" + address.address.toUtf8() + ">";
    if (address.name.isEmpty())
        return bracketed;
    QByteArray name = SmtpHeaderText(address.name);
    // Only an ASCII name is quoted. Backslashes are escaped before quotes so the added backslashes
    // aren't doubled. An encoded name stays unquoted.
    if (isAscii(address.name))
        name = "\"" + name.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
    return name + " " + bracketed;
}

void SmtpSend(const SmtpSettings& settings, const MailMessage& message) {
    loadCurl();
    checkMessage(settings, message);
    // An attempts setting below 1 still tries once, and the failure text reports that 1.
    const int attempts = qMax(1, settings.attempts);
    CURLcode last = CURLE_OK;
    QString reason;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Each try builds a new SmtpAttempt, and so a new libcurl handle with nothing left from
        // the try before.
        SmtpAttempt smtp(settings, message);
        last = smtp.run();
        if (last == CURLE_OK)
            return;
        reason = smtp.error(last);
    }
    const QString advice =
        QStringLiteral("Não foi possível enviar o e-mail (%1 tentativas). ").arg(attempts) +
        netFailureAdvice(last, smtpUrl(settings));
    throw ESmtp(netFailureText(advice, reason), last);
}
