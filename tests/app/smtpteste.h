#pragma once
// A loopback SMTP server for a test (tests/app/smtpserver.py on Debian's Python): a test
// certificate for 127.0.0.1 made with openssl at start, STARTTLS required, a login, every
// message kept as JSON. Stopped by its process id when the object goes.
#include "servidorlocal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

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
        QStringList argumentos{"--out",   pasta_.filePath("msg"), "--user",
                               usuario(), "--password",           senha()};
        if (tls)
            argumentos << "--cert" << certificado_ << "--key" << pasta_.filePath("servidor.key");
        else
            argumentos << "--no-tls";
        processo_ = std::make_unique<ProcessoServidor>(
            QDir(QStringLiteral(ZZ_TESTES_APP)).filePath("smtpserver.py"), argumentos);
    }

    int porta() const { return processo_->porta(); }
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
    QTemporaryDir pasta_;
    QString certificado_;
    QString outroCertificado_;
    std::unique_ptr<ProcessoServidor> processo_;
};
