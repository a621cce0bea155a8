// The SMTP sender's own rules: header encoding, refused logins, unreadable attachments.
#include "tests/app/smtpteste.h"

#include "platform/net/kvsmtp.h"

#include <QRegularExpression>

namespace {

// Decodes a header written by SmtpHeaderText back into text.
QString decodifica(const QByteArray& cabecalho) {
    // An RFC 2047 encoded word: UTF-8 charset, B encoding, and a base64 payload captured in group
    // 1.
    static const QRegularExpression palavra("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
    if (!cabecalho.startsWith("=?"))
        return QString::fromLatin1(cabecalho);
    QByteArray bytes;
    // The words are split on single spaces, and each must be a whole encoded word of at most 75
    // characters. The bytes are joined before UTF-8 decoding, so a character split across two
    // words still decodes whole.
    for (const QByteArray& parte : cabecalho.split(' ')) {
        const auto m = palavra.match(QString::fromLatin1(parte));
        EXPECT_TRUE(m.hasMatch()) << parte.constData();
        EXPECT_LE(parte.size(), 75) << parte.constData();
        bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
    }
    return QString::fromUtf8(bytes);
}

TEST(Smtp, HeaderTextsAreAsciiOrEncodedWordsThatDecodeBack) {
    // Plain ASCII, accented text, a long text whose forty ç need several encoded words, and
    // four-byte emoji followed by é.
    const QString casos[] = {
        "Erro Tolbrin Zarazorede",
        "Relatório de erro",
        QString("Não foi possível gravar o pedido nº 1234 da loja São João — ") + QString(40, u'ç'),
        QString::fromUtf8("Alerta \xF0\x9F\x94\xA5 urgente \xF0\x9F\x94\xA5\xF0\x9F\x94\xA5") +
            QString(20, u'é'),
    };
    for (const QString& caso : casos)
        EXPECT_EQ(decodifica(SmtpHeaderText(caso)), caso) << caso.toStdString();
    // Text that is already ASCII is passed through as is, not encoded.
    EXPECT_EQ(SmtpHeaderText("Erro Tolbrin Zarazorede"), "Erro Tolbrin Zarazorede");
}

TEST(Smtp, AddressHeadersQuoteOrEncodeTheName) {
    EXPECT_EQ(SmtpAddressHeader({"a@b.com", ""}), "<a@b.com>");
    // A name with quotes is wrapped in quotes, with each inner quote escaped by a backslash.
    EXPECT_EQ(SmtpAddressHeader({"a@b.com", "Suporte \"TI\""}), "\"Suporte \\\"TI\\\"\" <a@b.com>");
    const QByteArray codificado = SmtpAddressHeader({"a@b.com", "João"});
    EXPECT_TRUE(codificado.endsWith(" <a@b.com>"));
    EXPECT_EQ(decodifica(codificado.chopped(10)), "João");
}

TEST(Smtp, RefusedLoginAndUnreadableAttachmentRaise) {
    ServidorSmtp smtp;
    SmtpSettings config;
    config.host = "127.0.0.1";
    config.port = smtp.porta();
    config.caFile = smtp.certificado();
    config.userName = ServidorSmtp::usuario();
    config.password = "errada";
    MailMessage mensagem;
    mensagem.from = {"erros@zarazorede.com.br", ""};
    mensagem.to = {{"suporte@marvoda.com.br", ""}};
    mensagem.subject = "teste";
    mensagem.body = "linha 1\nlinha 2";
    // A wrong password makes SmtpSend throw ESmtp, and the server receives no message.
    EXPECT_THROW(SmtpSend(config, mensagem), ESmtp);
    EXPECT_EQ(smtp.mensagens(), 0);

    config.password = ServidorSmtp::senha();
    mensagem.attachments = {"/nao/existe.jpg"};
    const int antes = smtp.saudacoes();
    EXPECT_THROW(SmtpSend(config, mensagem), ESmtp);
    // The greeting count is unchanged: the missing attachment is refused before any connection is
    // opened.
    EXPECT_EQ(smtp.saudacoes(), antes); // refused before connecting

    mensagem.attachments.clear();
    SmtpSend(config, mensagem);
    ASSERT_EQ(smtp.mensagens(), 1);
    // Lines are split on an optional CR before the LF, so the body matches whichever line ending
    // it was sent with.
    EXPECT_EQ(smtp.mensagem(1)["body"].toString().split(QRegularExpression("\r?\n")),
              QStringList({"linha 1", "linha 2"}));
    EXPECT_FALSE(smtp.mensagem(1)["date"].toString().isEmpty());
}

} // namespace
