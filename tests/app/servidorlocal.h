#pragma once
// What the tests' loopback servers share (e-mail, update files, postal tracking): a test
// certificate for 127.0.0.1 made with openssl, and a server of the test's own, a Python
// script run by Debian's Python that prints "PORT <n>" once it listens and is stopped by its
// process id when the object goes.
#include "tests/common/childprocess.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A self-signed certificate (EC P-256, two days) for 127.0.0.1, which is also its own CA file.
inline void geraCertificado(const QString& certificado, const QString& chave) {
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", certificado});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
}

class ProcessoServidor {
public:
    // Runs `script` with the arguments and waits for the port it announces.
    ProcessoServidor(const QString& script, const QStringList& argumentos) {
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dieWithTest(processo_);
        processo_.start("/usr/bin/python3", QStringList{script} + argumentos);
        EXPECT_TRUE(processo_.waitForStarted(10000)) << script.toStdString();
        while (porta_ == 0 && processo_.waitForReadyRead(20000)) {
            while (porta_ == 0 && processo_.canReadLine()) {
                const QByteArray linha = processo_.readLine().trimmed();
                if (linha.startsWith("PORT "))
                    porta_ = linha.mid(5).toInt();
            }
        }
        EXPECT_NE(porta_, 0) << script.toStdString() << " did not start";
    }
    ~ProcessoServidor() {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
    ProcessoServidor(const ProcessoServidor&) = delete;
    ProcessoServidor& operator=(const ProcessoServidor&) = delete;

    int porta() const { return porta_; }

private:
    QProcess processo_;
    int porta_ = 0;
};
