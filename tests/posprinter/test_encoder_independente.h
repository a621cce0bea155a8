#pragma once
// The independent ESC/POS encoder from the npm registry that the printer tests compare their
// bytes with: installed from the committed lock file into the build folder (once, under a
// lock, as the test programs run in parallel), then run on its script of cases.
#include "tests/posprinter/test_golden.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace encoder_independente {

const QString kFonte = PastaDoFonte(__FILE__) + QStringLiteral("/npm");
const QStringList kArquivos = {QStringLiteral("package.json"), QStringLiteral("package-lock.json"),
                               QStringLiteral("escpos_independente.mjs")};

inline QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool Executar(const QString& programa, const QStringList& argumentos, const QString& pasta,
                     QByteArray& saida, int tempoMs) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(programa, argumentos);
    if (!p.waitForFinished(tempoMs)) {
        p.kill();
        p.waitForFinished();
        saida = "did not finish";
        return false;
    }
    saida = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Written after a complete install: node_modules exists long before npm has finished it.
inline const QString kMarcaInstalado = QStringLiteral("/.instalado");

inline bool Instalado(const QString& pasta) {
    if (!QFile::exists(pasta + kMarcaInstalado))
        return false;
    for (const QString& arquivo : kArquivos)
        if (Ler(pasta + u'/' + arquivo) != Ler(kFonte + u'/' + arquivo))
            return false;
    return true;
}

// Copies the committed files into the folder and installs from the lock file, unless another
// test program did it meanwhile. Holds a lock while it works: the tests run in parallel.
inline QString Instalar(const QString& pasta) {
    QDir().mkpath(pasta);
    QLockFile trava(pasta + QStringLiteral("/.instalacao.lock"));
    trava.setStaleLockTime(0); // an install may take long; only a dead holder frees the lock
    if (!trava.tryLock(10 * 60 * 1000))
        return QStringLiteral("could not lock ") + pasta;
    if (Instalado(pasta))
        return {};
    QFile::remove(pasta + kMarcaInstalado);
    for (const QString& arquivo : kArquivos) {
        const QByteArray fonte = Ler(kFonte + u'/' + arquivo);
        QFile destino(pasta + u'/' + arquivo);
        if (fonte.isEmpty() || !destino.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            destino.write(fonte) < 0)
            return QStringLiteral("cannot copy ") + arquivo;
    }
    QByteArray saida;
    if (!Executar(QStringLiteral("npm"),
                  {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                   QStringLiteral("--loglevel=error")},
                  pasta, saida, 5 * 60 * 1000))
        return QStringLiteral("npm ci failed: ") + QString::fromUtf8(saida);
    QFile marca(pasta + kMarcaInstalado);
    if (!marca.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + marca.fileName();
    return {};
}

// The encoder's bytes by case name, or an error text.
inline std::map<QString, QByteArray> BytesDoEncoder(QString& erro) {
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/npm-escpos");
    erro = Instalar(pasta); // checks again under the lock: another program may be installing
    if (!erro.isEmpty())
        return {};
    QByteArray saida;
    if (!Executar(QStringLiteral("node"), {QStringLiteral("escpos_independente.mjs")}, pasta, saida,
                  60 * 1000)) {
        erro = QStringLiteral("node failed: ") + QString::fromUtf8(saida);
        return {};
    }
    std::map<QString, QByteArray> bytes;
    for (const QByteArray& linha : saida.split('\n')) {
        const qsizetype espaco = linha.indexOf(' ');
        if (espaco > 0)
            bytes[QString::fromLatin1(linha.left(espaco))] =
                QByteArray::fromHex(linha.mid(espaco + 1).trimmed());
    }
    return bytes;
}

// A test suite over the encoder's cases: installs and runs it once for the suite.
class TesteEncoder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { encoder_ = BytesDoEncoder(erro_); }
    void SetUp() override { ASSERT_TRUE(erro_.isEmpty()) << erro_.toStdString(); }

    // The encoder's bytes for the case; semFimDeLinha drops the line end (LF CR) it puts
    // after its last line.
    static QByteArray BytesDoCaso(const char* caso, bool semFimDeLinha) {
        const auto it = encoder_.find(QString::fromLatin1(caso));
        if (it == encoder_.end()) {
            ADD_FAILURE() << "the encoder printed no case " << caso;
            return {};
        }
        QByteArray b = it->second;
        if (semFimDeLinha && b.endsWith("\n\r"))
            b.chop(2);
        return b;
    }

private:
    static inline std::map<QString, QByteArray> encoder_;
    static inline QString erro_;
};

} // namespace encoder_independente
