#pragma once
// What the order NF-e tests share: the data module on the real server with the demo database
// (whose invoiced orders carry their authorised NF-e XML), a user logged in, an order made the
// current row of qryCADORC, and the DANFE preview answered by saving its job as a PDF that
// poppler reads back.
#include "tests/app/servidor.h"

#include "nfe/reader/kvnfe_componente.h"
#include "platform/report/rppreview.h"

#include <QProcess>
#include <QRegularExpression>

struct PedidoTeste {
    QString loja;
    int id = 0;
};

// An invoiced demo order's NF-e as stored: the file bytes, the access key and the recipient.
struct NotaDemo {
    QByteArray xml;
    QString chave;
    QString destinatario;
};

class NFeTest : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
    }

    // The n-th order (from 0, by store and number) that matches the condition.
    PedidoTeste pedido(const QString& condicao, int n = 0) {
        auto ds = abre(QStringLiteral("select loja, id from cadorc o where %1 and exists (select 1 "
                                      "from cadcli c where c.numero = o.cliente) order by loja, id")
                           .arg(condicao));
        EXPECT_GT(ds->recordCount(), n) << condicao.toStdString();
        ds->setRecNo(n + 1);
        return {ds->fieldByName("LOJA").asString(), ds->fieldByName("ID").asInteger()};
    }

    // The n-th invoiced order's stored NF-e.
    NotaDemo notaDemo(int n = 0) {
        auto ds = abre(QStringLiteral("select o.kv_xml, o.kv_chave_nfe, c.nome from cadorc o "
                                      "inner join cadcli c on c.numero = o.cliente where "
                                      "o.kv_status >= 3 and o.kv_xml is not null order by o.loja, "
                                      "o.id"));
        EXPECT_GT(ds->recordCount(), n);
        ds->setRecNo(n + 1);
        return {ds->fieldByName("KV_XML").asBytes(), ds->fieldByName("KV_CHAVE_NFE").asString(),
                ds->fieldByName("NOME").asString()};
    }

    // Makes the order the current row of the orders list, as the orders screen does.
    void selecionaPedido(const PedidoTeste& p) {
        DM->qryCADORC.close();
        DM->qryCADORC.paramByName("status").setAsString("%");
        DM->qryCADORC.open();
        ASSERT_TRUE(DM->qryCADORC.locate("LOJA;ID", {p.loja, p.id}));
    }

    // The order's XML and key as the server has them.
    struct Gravado {
        QByteArray xml;
        bool xmlNulo = true;
        QString chave;
    };
    Gravado gravado(const PedidoTeste& p) {
        auto ds = abre(QStringLiteral("select kv_xml, kv_chave_nfe from cadorc where loja = '%1' "
                                      "and id = %2")
                           .arg(p.loja)
                           .arg(p.id));
        EXPECT_EQ(ds->recordCount(), 1);
        const Field& xml = ds->fieldByName("KV_XML");
        return {xml.asBytes(), xml.isNull(), ds->fieldByName("KV_CHAVE_NFE").asString()};
    }

    QString arquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    // What the next DANFE preview showed; its job is saved to `pdf` as a user would.
    struct Previa {
        QString titulo;
        int paginas = 0;
    };
    void respondePrevia(const QString& pdf, Previa* previa = nullptr,
                        std::function<void()> durante = {}) {
        script.answerDialog([pdf, previa, durante = std::move(durante)](QDialog& d) {
            auto& janela = dynamic_cast<ReportPreview&>(d);
            if (previa)
                *previa = {janela.windowTitle(), janela.pageCount()};
            janela.saveJobTo(pdf);
            if (durante)
                durante();
            janela.reject();
        });
    }

    // The PDF's text as poppler reads it, every run of blanks removed, so that the access key
    // printed in groups of four and names fitted into their boxes compare as plain text.
    static QString textoPdf(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << pdf.toStdString();
        return semBrancos(QString::fromUtf8(p.readAllStandardOutput()));
    }
    static QString semBrancos(QString texto) {
        static const QRegularExpression brancos(QStringLiteral("\\s+"));
        return texto.remove(brancos);
    }

    QStringList tiposRegistrados() const {
        QStringList tipos;
        for (const InteractionRecord& r : script.records())
            tipos.append(r.kind == Kind::OpenFile  ? "arquivo:" + r.text
                         : r.kind == Kind::Dialog  ? "janela:" + r.text
                         : r.kind == Kind::Message ? "mensagem:" + r.text
                                                   : "outro:" + r.title);
        return tipos;
    }
};
