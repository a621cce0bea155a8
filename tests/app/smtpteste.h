#pragma once
// A loopback SMTP server for a test (tests/app/smtpserver.py on Debian's Python): a test
// certificate for 127.0.0.1 made with openssl at start, STARTTLS required, a login, every
// message kept as JSON. Stopped by its process id when the object goes.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ServidorSmtp {
public:
    static QString usuario() { return QStringLiteral("relatorios"); }
    static QString senha() { return QStringLiteral("s3nh@Erro"); }

    explicit ServidorSmtp(bool tls = true) {
        EXPECT_TRUE(pasta_.isValid());
        certificado_ = pasta_.filePath("servidor.pem");
        outroCertificado_ = pasta_.filePath("outro.pem");
        if (tls) {
            geraCertificado(certificado_, pasta_.filePath("servidor.key"));
            geraCertificado(outroCertificado_, pasta_.filePath("outro.key"));
        }
        QStringList argumentos{QDir(QStringLiteral(ZZ_TESTES_APP)).filePath("smtpserver.py"),
                               "--out",
                               pasta_.filePath("msg"),
                               "--user",
                               usuario(),
                               "--password",
                               senha()};
        if (tls)
            argumentos << "--cert" << certificado_ << "--key" << pasta_.filePath("servidor.key");
        else
            argumentos << "--no-tls";
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start("/usr/bin/python3", argumentos);
        EXPECT_TRUE(processo_.waitForStarted(10000));
        while (porta_ == 0 && processo_.waitForReadyRead(20000)) {
            const QByteArray linha = processo_.readLine().trimmed();
            if (linha.startsWith("PORT "))
                porta_ = linha.mid(5).toInt();
        }
        EXPECT_NE(porta_, 0) << "the SMTP server did not start";
    }

    ~ServidorSmtp() {
        processo_.kill();
        processo_.waitForFinished(5000);
    }

    int porta() const { return porta_; }
    // The CA file that verifies the server; another one that does not.
    QString certificado() const { return certificado_; }
    QString outroCertificado() const { return outroCertificado_; }

    // The n-th message received (from 1), or an empty object.
    QJsonObject mensagem(int n) const {
        QFile f(pasta_.filePath(QStringLiteral("msg.%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    int mensagens() const {
        int n = 0;
        while (QFile::exists(pasta_.filePath(QStringLiteral("msg.%1.json").arg(n + 1))))
            ++n;
        return n;
    }
    // Connections that greeted the server (one EHLO each before STARTTLS).
    int saudacoes() const {
        QFile f(pasta_.filePath("msg.ehlo"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(f.readAll().count('\n'));
    }

private:
    static void geraCertificado(const QString& certificado, const QString& chave) {
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave,
                       "-out", certificado});
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
    }

    QTemporaryDir pasta_;
    QString certificado_;
    QString outroCertificado_;
    QProcess processo_;
    int porta_ = 0;
};
