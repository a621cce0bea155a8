#pragma once
// The independent ESC/POS encoder from the npm registry that the printer tests compare their
// bytes with: installed from the committed lock file into the build folder (once, under a
// lock, as the test programs run in parallel), then run on its script of cases.
#include "tests/posprinter/npm/encoder_npm.h"
#include "tests/posprinter/test_golden.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>

namespace encoder_independente {

const QString kFonte = PastaDoFonte(__FILE__) + QStringLiteral("/npm");

// The encoder's bytes by case name, or an error text.
inline std::map<QString, QByteArray> BytesDoEncoder(QString& erro) {
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/npm-escpos");
    // Checks again under the lock: another program may be installing.
    erro = encoder_npm::Instalar(
        pasta, encoder_npm::ArquivosDoPacote(
                   kFonte, {kFonte + QStringLiteral("/escpos_independente.mjs")}));
    if (!erro.isEmpty())
        return {};
    QByteArray saida;
    if (!encoder_npm::Executar(QStringLiteral("node"), {QStringLiteral("escpos_independente.mjs")},
                               pasta, saida, 60 * 1000)) {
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
