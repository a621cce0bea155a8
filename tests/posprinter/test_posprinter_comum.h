#pragma once
// What the receipt-printer component tests share: a component printing to a file port in a
// folder of its own, its log lines caught, and the bytes the port received.
#include "posprinter/kvposprinter.h"
#include "posprinter/models/kvescpos.h"

#include "device_pares.h"
#include "test_kvposprinter_harness.h"
#include "test_qtprint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class ComponenteEmArquivo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        impressora.OnGravarLog = [this](const QString& linha, bool&) { log << linha; };
        impressora.SetPorta(Arquivo());
    }

    QString Arquivo() const { return pasta.filePath(QStringLiteral("saida.prn")); }
    // What the port received since it was opened.
    QByteArray Saida() const { return device_teste::LerArquivo(Arquivo()); }
    void UsarEscPos() { impressora.SetModelo(ppEscPosEpson); }
    bool Registrou(const QString& linha) const { return log.contains(linha); }
    QString Erro(const std::function<void()>& chamada) const {
        return device_teste::MensagemDoErro(chamada);
    }

    QTemporaryDir pasta;
    TKvPosPrinter impressora;
    QStringList log;
};

// The line spacing and code page the ESC/POS model puts in front of the first send.
inline QByteArray InicializacaoEscPos(const char* pagina = "02") {
    return Hex("1B 32 1B 74") + Hex(pagina);
}
