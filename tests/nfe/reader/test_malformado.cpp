// Malformed input: a clear exception or empty values, never a crash or a hang.
#include "nfe/reader/kvnfe_componente.h"

#include "tests/nfe/nfe_fixtures.h"
#include "tests/nfe/nfe_test.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Loads the text; true when it loaded, false when it raised one of the library's exceptions.
bool Carrega(const QString& texto, int* documentos = nullptr) {
    TKvNFe kvnfe;
    try {
        kvnfe.NotasFiscais().LoadFromString(texto);
    } catch (const Exception&) {
        return false;
    }
    if (documentos)
        *documentos = kvnfe.NotasFiscais().Count();
    return true;
}

OpcoesNFe Completa() {
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    o.itens = 6;
    o.todosImpostos = o.gruposProduto = o.transporte = o.cobranca = o.cartao = o.infAdic = true;
    o.outrosGrupos = o.assinatura = true;
    o.pagamentos = 2;
    return o;
}

TEST(NFeMalformada, EveryTruncationLoadsOrFailsCleanly) {
    const QString xml = GerarNFe(Completa());
    int carregados = 0;
    for (qsizetype corte = 0; corte < xml.size(); corte += 13) {
        int documentos = 0;
        if (Carrega(xml.left(corte), &documentos))
            carregados += documentos;
    }
    // A cut after the NF-e's end tag still gives the document (without its protocol).
    EXPECT_GT(carregados, 0);
}

TEST(NFeMalformada, RemovedGroupsAndTagsReadAsEmpty) {
    const QString xml = GerarNFe(Completa());
    // Every end tag removed in turn: the document reads or fails cleanly.
    for (qsizetype p = xml.indexOf(QStringLiteral("</")); p >= 0;
         p = xml.indexOf(QStringLiteral("</"), p + 1)) {
        const qsizetype fim = xml.indexOf(u'>', p);
        QString mutilado = xml;
        mutilado.remove(p, fim - p + 1);
        Carrega(mutilado);
    }
    // Every start tag removed in turn.
    for (qsizetype p = xml.indexOf(u'<'); p >= 0; p = xml.indexOf(u'<', p + 1)) {
        if (xml[p + 1] == u'/')
            continue;
        QString mutilado = xml;
        mutilado.remove(p, xml.indexOf(u'>', p) - p + 1);
        Carrega(mutilado);
    }
}

TEST(NFeMalformada, TenMegabytesOfGarbage) {
    QRandomGenerator gerador(20240601);
    QByteArray lixo(10 * 1024 * 1024, Qt::Uninitialized);
    for (char& c : lixo)
        c = static_cast<char>(gerador.bounded(256));
    EXPECT_TRUE(Carrega(QString::fromLatin1(lixo)));
    // Garbage made of tag characters, with end tags scattered in it.
    const char alfabeto[] = "<>/=\" NFenfeProcdetnItemtotal";
    for (char& c : lixo)
        c = alfabeto[gerador.bounded(int(sizeof alfabeto - 1))];
    for (int i = 0; i < 2000; ++i)
        lixo.replace(gerador.bounded(lixo.size() - 10), 6, "</NFe>");
    Carrega(QString::fromLatin1(lixo));
}

TEST(NFeMalformada, DeeplyRepeatedUnclosedTags) {
    const QString inicio = QStringLiteral(R"(<NFe><infNFe Id="NFe1" versao="4.00">)");
    const QString fim = QStringLiteral("<total/></infNFe></NFe>");
    const QStringList repetidos = {QStringLiteral("<det nItem=\"1\"><prod>"),
                                   QStringLiteral("<ide>"),
                                   QStringLiteral("<dup>"),
                                   QStringLiteral("<det nItem=\"1\">"),
                                   QStringLiteral("<NFe>"),
                                   QStringLiteral("<nfeProc>"),
                                   QStringLiteral("<a"),
                                   QStringLiteral("<det nItem=\"1\"></det>")};
    for (const QString& r : repetidos) {
        const QString texto = inicio + r.repeated(50000) + fim;
        Carrega(texto);
        Carrega(r.repeated(50000) + QStringLiteral("</NFe>"));
    }
    // Many documents in one text stay linear too.
    int documentos = 0;
    ASSERT_TRUE(Carrega((inicio + QStringLiteral("</infNFe></NFe>")).repeated(50000), &documentos));
    EXPECT_EQ(documentos, 50000);
}

TEST(NFeMalformada, TextsOver64MiBAreRefused) {
    const QString enorme(TNotasFiscais::TamanhoMaximo + 1, u' ');
    TKvNFe kvnfe;
    EXPECT_THROW(kvnfe.NotasFiscais().LoadFromString(enorme), EKvNFeException);
}

} // namespace
