#pragma once
// What the postal tracking tests share: a loopback HTTPS stand-in for the tracking service (a
// test certificate made with openssl) and the orders screen over shipped orders carrying
// tracking codes.
#include "orcteste.h"
#include "tests/app/servidorlocal.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

inline const QString kCaminho = QStringLiteral("/v1/sro-rastro/");

// The tracking service's answers, written to a file it reads at each request, and what it was
// asked, read back from its log.
class ServidorCorreios {
public:
    ServidorCorreios() {
        EXPECT_TRUE(pasta_.isValid());
        geraCertificado(certificado(), pasta_.filePath("servidor.key"));
        geraCertificado(outroCertificado(), pasta_.filePath("outro.key"));
        grava();
        processo_ = std::make_unique<ProcessoServidor>(
            qEnvironmentVariable("ZZ_SOURCE_DIR") + "/tests/app/correiosserver.py",
            QStringList{"--answers", pasta_.filePath("respostas.json"), "--log",
                        pasta_.filePath("pedidos.log"), "--cert", certificado(), "--key",
                        pasta_.filePath("servidor.key")});
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(processo_->porta()); }
    QString certificado() const { return pasta_.filePath("servidor.pem"); }
    QString outroCertificado() const { return pasta_.filePath("outro.pem"); }

    // The answer to a path as sent, e.g. "/v1/sro-rastro/AA123456789BR".
    void responde(const QString& caminho, int status, const QString& corpo,
                  const QJsonObject& cabecalhos = {}) {
        respostas_[caminho] =
            QJsonObject{{"status", status}, {"body", corpo}, {"headers", cabecalhos}};
        grava();
    }

    // The answer to the path waits until solta(), as a service that hangs.
    void segura(const QString& caminho) {
        QJsonObject resposta = respostas_[caminho].toObject();
        resposta["hold"] = pasta_.filePath("solto");
        respostas_[caminho] = resposta;
        grava();
    }
    void solta() {
        QFile solto(pasta_.filePath("solto"));
        EXPECT_TRUE(solto.open(QIODevice::WriteOnly));
    }

    // Waits, on any thread, until the service has seen `quantos` requests (at most a minute);
    // whether it has.
    bool esperaPedidos(int quantos) const {
        QElapsedTimer relogio;
        relogio.start();
        while (pedidos().size() < quantos && relogio.elapsed() < 60000)
            QThread::msleep(5);
        return pedidos().size() >= quantos;
    }

    // Each request received: its path and headers.
    QList<QJsonObject> pedidos() const {
        QFile log(pasta_.filePath("pedidos.log"));
        QList<QJsonObject> lista;
        if (!log.open(QIODevice::ReadOnly))
            return lista;
        // Whole lines only: the service may be writing the next one.
        const QByteArray tudo = log.readAll();
        for (const QByteArray& linha : tudo.left(tudo.lastIndexOf('\n') + 1).split('\n'))
            if (!linha.trimmed().isEmpty())
                lista.append(QJsonDocument::fromJson(linha).object());
        return lista;
    }
    // Forgets the requests seen, the answers held and their release.
    void esqueceEPedidos() {
        QFile::remove(pasta_.filePath("pedidos.log"));
        QFile::remove(pasta_.filePath("solto"));
        for (const QString& caminho : respostas_.keys()) {
            QJsonObject resposta = respostas_[caminho].toObject();
            resposta.remove("hold");
            respostas_[caminho] = resposta;
        }
        grava();
    }

private:
    void grava() {
        QFile f(pasta_.filePath("respostas.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(respostas_).toJson());
    }

    QTemporaryDir pasta_;
    QJsonObject respostas_;
    std::unique_ptr<ProcessoServidor> processo_;
};

// An answer as the service gives it: one object with its events, latest first.
inline QString resposta(const QString& descricao, const QString& quando,
                        const QString& unidade = QStringLiteral("CTE CAJAMAR")) {
    const QJsonObject evento{{"codigo", "RO"},
                             {"descricao", descricao},
                             {"dtHrCriado", quando},
                             {"unidade", QJsonObject{{"nome", unidade}, {"tipo", "Unidade"}}}};
    const QJsonObject anterior{{"codigo", "PO"},
                               {"descricao", "Objeto postado"},
                               {"dtHrCriado", "2024-03-01T09:00:00"},
                               {"unidade", QJsonObject{{"nome", "AGF CENTRO"}}}};
    const QJsonObject objeto{{"codObjeto", "AA"},
                             {"dtPrevista", "2024-03-08T23:59:59"},
                             {"eventos", QJsonArray{evento, anterior}}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"objetos", QJsonArray{objeto}}, {"quantidade", 1}})
            .toJson(QJsonDocument::Compact));
}

class Correios : public OrcTest {
protected:
    static void SetUpTestSuite() {
        OrcTest::SetUpTestSuite();
        correios = new ServidorCorreios;
    }
    static void TearDownTestSuite() {
        delete correios;
        correios = nullptr;
        OrcTest::TearDownTestSuite();
    }

    QStringList extrasParam() const override {
        return {"CORREIOS|SERVIDOR|" + correios->host(),
                "CORREIOS|CERTIFICADO_CA|" + correios->certificado()};
    }

    void SetUp() override {
        OrcTest::SetUp();
        entraComo("ADMIN", "admin");
        correios->esqueceEPedidos();
    }

    // Puts listed orders at "Pedido Enviado" with these tracking codes (empty: none) and a
    // known previous status; no other shipped order keeps a code.
    QList<std::pair<QString, int>> preparaEnviados(const QStringList& codigos) {
        auto enviados = abre("select loja, id from cadorc where kv_status = 4");
        for (enviados->first(); !enviados->eof(); enviados->next())
            alteraPedido(enviados->field(0).asString(), enviados->field(1).asInteger(),
                         {{"KV_RASTREIO", QVariant()}});
        QList<std::pair<QString, int>> pedidos;
        for (int i = 0; i < codigos.size(); ++i) {
            pedidos.append({QStringLiteral("01"), novoPedido(4)});
            const auto& [loja, id] = pedidos.last();
            alteraPedido(loja, id,
                         {{"KV_STATUS", 4},
                          {"KV_RASTREIO", codigos[i].isEmpty() ? QVariant() : codigos[i]},
                          {"KV_CORREIOS_STATUS", QStringLiteral("anterior %1").arg(i)}});
        }
        return pedidos;
    }

    QString statusNoServidor(const std::pair<QString, int>& pedido) {
        return noServidor(QStringLiteral("select coalesce(kv_correios_status, '') from cadorc "
                                         "where loja = '%1' and id = %2")
                              .arg(pedido.first)
                              .arg(pedido.second));
    }

    static inline ServidorCorreios* correios = nullptr;
};
