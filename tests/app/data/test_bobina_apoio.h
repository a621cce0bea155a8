#pragma once
// What the receipt tests share: the data module on the test server with a user logged in, the
// printer settings file written from a few keys, a print run as the orders screen runs it, and
// the hand-checked golden receipts beside this file (one printed line a row, text as it
// stands, other bytes in braces as hexadecimal, "  # " starting a note, the moment of
// printing written DD/MM/AAAA hh:nn:ss).
#include "tests/app/servidor.h"

#include "app/data/u_DMBobina.h"
#include "app/library/u_Guarda.h"
#include "posprinter/util/kvutil_bytes.h"
#include "server/demo/demo_receipt.h"

#include "tests/posprinter/device_pares.h"

#include <QDateTime>
#include <QFileInfo>

using device_teste::ModoServidor;
using device_teste::PortaSemEscuta;
using device_teste::ServidorTCP;

inline const QString kLojaRecibo = QStringLiteral("02");
inline constexpr char kMarcaMomento[] = "DD/MM/AAAA hh:nn:ss";

// The golden file's bytes; empty when it cannot be read or a brace is left open.
inline QByteArray LeGolden(const char* nome) {
    // __FILE__ is relative where the compiler cache rewrites paths; the tests are told the
    // source folder.
    QString pasta = QFileInfo(QStringLiteral(__FILE__)).absolutePath();
    if (QFileInfo(QStringLiteral(__FILE__)).isRelative() &&
        qEnvironmentVariableIsSet("ZZ_SOURCE_DIR"))
        pasta = qEnvironmentVariable("ZZ_SOURCE_DIR") + QStringLiteral("/tests/app/data");
    QFile arquivo(pasta + u'/' + QLatin1String(nome));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    for (QByteArray linha : arquivo.readAll().split('\n')) {
        if (linha.startsWith('#'))
            continue;
        const qsizetype nota = linha.indexOf("  # ");
        if (nota >= 0)
            linha.truncate(nota);
        for (qsizetype i = 0; i < linha.size(); ++i) {
            if (linha[i] != '{') {
                bytes += linha[i];
                continue;
            }
            const qsizetype fim = linha.indexOf('}', i);
            if (fim < 0)
                return {};
            bytes += HexaParaBytes(QString::fromLatin1(linha.mid(i + 1, fim - i - 1)).remove(u' '));
            i = fim;
        }
        bytes += '\n';
    }
    bytes.chop(1); // the file's own last line break ends no printed line
    return bytes;
}

// The bytes with the moment printed at the golden's mark put back as the mark, once it is
// checked to lie between the two moments taken around the print; the printed text when not.
inline QByteArray MarcaMomento(QByteArray impresso, const QByteArray& golden,
                               const QDateTime& antes, const QDateTime& depois) {
    const qsizetype onde = golden.indexOf(kMarcaMomento);
    if (onde < 0)
        return impresso;
    const QByteArray momento = impresso.mid(onde, qsizetype(sizeof kMarcaMomento) - 1);
    const QDateTime lido =
        QDateTime::fromString(QString::fromLatin1(momento), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!lido.isValid() || lido < antes.addMSecs(-antes.time().msec()) || lido > depois)
        return impresso;
    return impresso.replace(onde, momento.size(), kMarcaMomento);
}

class Bobina : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
        entraComo(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    }

    // The settings file with these keys, each "Section|Key|value".
    static void configura(const QStringList& chaves) {
        IniFile ini(ArquivoConfiguracaoBobina());
        for (const QString& chave : chaves) {
            const QStringList partes = chave.split(u'|');
            ini.writeString(partes[0], partes[1], partes.mid(2).join(u'|'));
        }
        ini.save();
    }

    QString saida() const { return caminho(QStringLiteral("bobina.prn")); }
    QString portaArquivo() const { return QStringLiteral("PosPrinter|Porta|FILE:") + saida(); }

    // Prints as the orders screen does: inside the guard, errors in the default error box.
    void imprime(int pedido, const QString& loja = kLojaRecibo) {
        antes = QDateTime::currentDateTime();
        ExecutaGuardado([&] { DM->ImprimePedidoESC_POS(loja, pedido); });
        depois = QDateTime::currentDateTime();
    }

    // The order printed through the file port with these keys besides the port.
    QByteArray imprimeNoArquivo(int pedido, const QStringList& chaves = {}) {
        configura(QStringList{portaArquivo()} + chaves);
        imprime(pedido);
        return device_teste::LerArquivo(saida());
    }

    // The texts of the default error boxes shown.
    QStringList caixasDeErro() const {
        QStringList textos;
        for (const InteractionRecord& r : script.records(Kind::Message))
            if (r.messageKind == MessageKind::Error)
                textos << r.text;
        return textos;
    }

    QDateTime antes, depois;
};
