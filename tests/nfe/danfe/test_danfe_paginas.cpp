// Where the portrait DANFE breaks its pages: a note whose boxes leave no room for an item row
// on page 1, items that exactly fill page 1 and one more, and additional data that continues.
// Every page is read back from the PDF and no two boxes may share a height, nor two words a
// place.
#include "test_danfe_nota.h"

#include "nfe/reader/kvnfe_componente.h"
#include "tests/nfe/nfe_fixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>

namespace {

const QString kSistema = QStringLiteral("SISTEMA-DE-TESTE");

// A box of the DANFE, known by the texts that mark its top and its bottom.
struct Caixa {
    QString nome;
    QStringList frases;
};

const QList<Caixa>& Caixas() {
    static const QList<Caixa> caixas = {
        {QStringLiteral("EMITENTE"),
         {QStringLiteral("IDENTIFICAÇAO DO EMITENTE"),
          QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB.")}},
        {QStringLiteral("DESTINATÁRIO"),
         {QStringLiteral("DESTINATÁRIO / REMETENTE"), QStringLiteral("HORA DA SAÍDA")}},
        {QStringLiteral("RETIRADA"), {QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA")}},
        {QStringLiteral("ENTREGA"), {QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA")}},
        {QStringLiteral("FATURA"), {QStringLiteral("FATURA"), QStringLiteral("VALOR ORIGINAL")}},
        {QStringLiteral("DUPLICATAS"),
         {QStringLiteral("DUPLICATAS"), QStringLiteral("Nº DUPLICATA")}},
        {QStringLiteral("IMPOSTO"),
         {QStringLiteral("CÁLCULO DO IMPOSTO"), QStringLiteral("VALOR TOTAL DA NOTA")}},
        {QStringLiteral("TRANSPORTADOR"),
         {QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"), QStringLiteral("PESO LÍQUIDO")}},
        // The item codes join the item table.
        {QStringLiteral("PRODUTOS"),
         {QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), QStringLiteral("ALÍQUOTAS")}},
        {QStringLiteral("ISSQN"),
         {QStringLiteral("CÁLCULO DO ISSQN"), QStringLiteral("INSCRIÇÃO MUNICIPAL")}},
        {QStringLiteral("DADOS ADICIONAIS"),
         {QStringLiteral("DADOS ADICIONAIS"), QStringLiteral("RESERVADO AO FISCO"), kSistema}},
        {QStringLiteral("CONTINUAÇÃO"),
         {QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")}},
    };
    return caixas;
}

bool EhCodigoDeItem(const QString& palavra) {
    static const QRegularExpression codigo(QStringLiteral("^P\\d{4}$"));
    return codigo.match(palavra).hasMatch();
}

QList<PdfWord> DaPagina(const DanfeLido& d, int pagina) {
    QList<PdfWord> out;
    for (const PdfWord& w : d.palavras)
        if (w.page == pagina)
            out << w;
    return out;
}

// Top and bottom of a run of words.
struct Faixa {
    double topo = 1e9;
    double fundo = -1e9;
    void Incluir(const PdfWord& w) {
        topo = qMin(topo, w.top);
        fundo = qMax(fundo, w.top + w.height);
    }
    bool Vazia() const { return fundo < topo; }
};

// Where the box's texts stand on the page (empty when it is not there): every occurrence of
// each phrase as consecutive words.
Faixa FaixaDaCaixa(const QList<PdfWord>& pagina, const Caixa& caixa) {
    Faixa f;
    for (const QString& frase : caixa.frases) {
        const QStringList partes = frase.split(u' ');
        for (qsizetype i = 0; i + partes.size() <= pagina.size(); ++i) {
            bool igual = true;
            for (qsizetype k = 0; igual && k < partes.size(); ++k)
                igual = pagina[i + k].text == partes[k];
            if (igual)
                for (qsizetype k = 0; k < partes.size(); ++k)
                    f.Incluir(pagina[i + k]);
        }
    }
    if (caixa.nome == QLatin1String("PRODUTOS"))
        for (const PdfWord& w : pagina)
            if (EhCodigoDeItem(w.text))
                f.Incluir(w);
    return f;
}

// The boxes printed on a page with where they stand, from the top.
QList<std::pair<QString, Faixa>> FaixasDaPagina(const DanfeLido& d, int pagina) {
    const QList<PdfWord> palavras = DaPagina(d, pagina);
    QList<std::pair<QString, Faixa>> faixas;
    for (const Caixa& c : Caixas()) {
        const Faixa f = FaixaDaCaixa(palavras, c);
        if (!f.Vazia())
            faixas.append({c.nome, f});
    }
    std::sort(faixas.begin(), faixas.end(),
              [](const auto& a, const auto& b) { return a.second.topo < b.second.topo; });
    return faixas;
}

QStringList CaixasDaPagina(const DanfeLido& d, int pagina) {
    QStringList nomes;
    for (const auto& [nome, faixa] : FaixasDaPagina(d, pagina))
        nomes << nome;
    return nomes;
}

// "A x B" for every two boxes of the page whose texts share a height.
QStringList CaixasSobrepostas(const DanfeLido& d, int pagina) {
    const QList<std::pair<QString, Faixa>> faixas = FaixasDaPagina(d, pagina);
    QStringList sobrepostas;
    for (qsizetype i = 0; i < faixas.size(); ++i)
        for (qsizetype j = i + 1; j < faixas.size(); ++j) {
            const Faixa& a = faixas[i].second;
            const Faixa& b = faixas[j].second;
            if (a.topo < b.fundo && b.topo < a.fundo)
                sobrepostas << faixas[i].first + QStringLiteral(" x ") + faixas[j].first;
        }
    return sobrepostas;
}

void SemSobreposicao(const DanfeLido& d) {
    ASSERT_GT(d.paginas, 0);
    for (int p = 1; p <= d.paginas; ++p) {
        EXPECT_EQ(CaixasSobrepostas(d, p), QStringList()) << "page " << p;
        EXPECT_EQ(PalavrasSobrepostas(d.palavras, p), QStringList()) << "page " << p;
    }
}

// The items' codes in the order they print, each with its page.
QList<std::pair<int, QString>> Itens(const DanfeLido& d) {
    QList<std::pair<int, QString>> itens;
    for (const PdfWord& w : d.palavras)
        if (EhCodigoDeItem(w.text))
            itens.append({w.page, w.text});
    return itens;
}

QString Codigo(int item) {
    return QStringLiteral("P%1").arg(item, 4, 10, QLatin1Char('0'));
}

// The note of many boxes: both places, invoice and duplicates, taxes, carrier with two
// volumes, additional data, and 40 items.
QString NotaDeMuitasCaixas() {
    OpcoesNFe o;
    o.itens = 40;
    o.envelope = Envelope::NfeProc;
    o.partes = true;
    o.transporte = true;
    o.cobranca = true;
    o.pagamentos = 2;
    o.infAdic = true;
    o.todosImpostos = true;
    return GerarNFe(o);
}

// Saves one note's DANFE as a PDF with the component's options changed by `opcoes`.
DanfeLido SalvarNota(const TNFe& nota, const std::function<void(TKvNFeDANFeRL&)>& opcoes = {}) {
    static QTemporaryDir dir;
    static int contador = 0;
    registerReportFonts();
    TKvNFeDANFeRL danfe;
    danfe.MostraStatus = false;
    danfe.Sistema = kSistema;
    if (opcoes)
        opcoes(danfe);
    const QString arquivo = dir.filePath(QStringLiteral("paginas%1.pdf").arg(++contador));
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, arquivo, TfrlDANFeRLRetrato::Criar);
    return LerDanfe(arquivo);
}

// How many item rows of the example note page 1 holds with these options.
int ItensNaPrimeiraPagina(const std::function<void(TKvNFeDANFeRL&)>& opcoes) {
    const TNFe nota = NotaExemplo(200);
    TKvNFeDANFeRL danfe;
    danfe.Sistema = kSistema;
    opcoes(danfe);
    auto form = FormularioPreparado(danfe, nota);
    int n = 0;
    for (const QString& t : form->RLNFe()->pages().first().texts())
        n += EhCodigoDeItem(t);
    return n;
}

} // namespace

// Page 1 holds the stub, the issuer, the title boxes that leave room for the start of the
// item table, the table's start, the ISSQN and the additional data; a box with no room left
// goes on after the items (and the continued additional data). With the default rows the
// carrier box leaves no room for the first item row, whatever the margins; with lower rows it
// does.
TEST(DanfePaginas, BoxesThatLeaveNoRoomForTheItemsGoOnAfterThem) {
    TKvNFe kvnfe;
    ASSERT_TRUE(kvnfe.NotasFiscais().LoadFromString(NotaDeMuitasCaixas()));
    const TNFe& nota = kvnfe.NotasFiscais().GetItem(0).NFe();
    const QStringList titulos = {QStringLiteral("DESTINATÁRIO"), QStringLiteral("RETIRADA"),
                                 QStringLiteral("ENTREGA"),      QStringLiteral("FATURA"),
                                 QStringLiteral("DUPLICATAS"),   QStringLiteral("IMPOSTO")};
    struct Caso {
        double margemSuperior, margemInferior;
        int linha;
        bool transportadorNaPagina1;
    };
    for (const Caso& caso : {Caso{8, 8, 30, false}, Caso{2, 0, 30, false}, Caso{8, 8, 22, true}}) {
        SCOPED_TRACE(testing::Message() << "margins " << caso.margemSuperior << " / "
                                        << caso.margemInferior << ", rows " << caso.linha);
        const DanfeLido d = SalvarNota(nota, [&](TKvNFeDANFeRL& o) {
            o.MargemSuperior = caso.margemSuperior;
            o.MargemInferior = caso.margemInferior;
            o.AltLinhaComun = caso.linha;
        });
        ASSERT_GE(d.paginas, 2);
        SemSobreposicao(d);
        QStringList pagina1 = QStringList{QStringLiteral("EMITENTE")} + titulos;
        if (caso.transportadorNaPagina1)
            pagina1 << QStringLiteral("TRANSPORTADOR");
        pagina1 << QStringLiteral("PRODUTOS") << QStringLiteral("ISSQN")
                << QStringLiteral("DADOS ADICIONAIS");
        EXPECT_EQ(CaixasDaPagina(d, 1), pagina1);
        const QStringList ultima = CaixasDaPagina(d, d.paginas);
        if (caso.transportadorNaPagina1) {
            EXPECT_TRUE(ultima.contains(QStringLiteral("CONTINUAÇÃO")));
        } else {
            // The box comes last, after the continued additional data (on its page or on the
            // page before, where the continuation left no room for it).
            const QStringList fim = CaixasDaPagina(d, d.paginas - 1) + ultima;
            EXPECT_EQ(ultima.last(), QStringLiteral("TRANSPORTADOR"));
            EXPECT_TRUE(fim.contains(QStringLiteral("CONTINUAÇÃO")));
        }
        // The table starts on page 1; the pages after it that hold items continue it, those
        // after its last item are not headed by it.
        const QList<std::pair<int, QString>> itens = Itens(d);
        EXPECT_FALSE(d.Texto(1).contains(QStringLiteral("CONTINUAÇÃO DOS DADOS")));
        for (int p = 2; p <= d.paginas; ++p) {
            const bool comItens = std::any_of(itens.begin(), itens.end(),
                                              [p](const auto& i) { return i.first == p; });
            EXPECT_EQ(d.Texto(p).contains(QStringLiteral("DADOS DO PRODUTO")), comItens) << p;
        }
        ASSERT_EQ(itens.size(), 40);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(itens[i].second, Codigo(i + 1));
        EXPECT_EQ(itens[0].first, 1);
    }
}

// Items exactly filling page 1 leave the ISSQN and additional data where they are; one item
// more starts page 2 under the continued item header.
TEST(DanfePaginas, ItemsFillingPage1AndOneMore) {
    const auto opcoes = [](TKvNFeDANFeRL& o) { o.ExibeDadosISSQN = true; };
    const int cabem = ItensNaPrimeiraPagina(opcoes);
    ASSERT_GT(cabem, 20);

    const DanfeLido cheia = SalvarNota(NotaExemplo(cabem), opcoes);
    EXPECT_EQ(cheia.paginas, 1);
    SemSobreposicao(cheia);
    EXPECT_EQ(CaixasDaPagina(cheia, 1),
              (QStringList{QStringLiteral("EMITENTE"), QStringLiteral("DESTINATÁRIO"),
                           QStringLiteral("IMPOSTO"), QStringLiteral("TRANSPORTADOR"),
                           QStringLiteral("PRODUTOS"), QStringLiteral("ISSQN"),
                           QStringLiteral("DADOS ADICIONAIS")}));
    EXPECT_EQ(Itens(cheia).size(), cabem);

    const DanfeLido mais = SalvarNota(NotaExemplo(cabem + 1), opcoes);
    ASSERT_EQ(mais.paginas, 2);
    SemSobreposicao(mais);
    const QList<std::pair<int, QString>> itens = Itens(mais);
    ASSERT_EQ(itens.size(), cabem + 1);
    EXPECT_EQ(itens[cabem - 1].first, 1);
    EXPECT_EQ(itens[cabem], (std::pair<int, QString>{2, Codigo(cabem + 1)}));
    EXPECT_EQ(CaixasDaPagina(mais, 2),
              (QStringList{QStringLiteral("EMITENTE"), QStringLiteral("PRODUTOS")}));
    EXPECT_TRUE(mais.Texto(2).contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO")));
}

// Additional data too long for its box continues after the items: on page 2, or on page 1
// where the option allows it and there is room above the ISSQN box, never under it.
TEST(DanfePaginas, AdditionalDataContinuesWithoutCoveringTheFooters) {
    const auto opcoes = [](TKvNFeDANFeRL& o) { o.ExibeDadosISSQN = true; };
    const int cabem = ItensNaPrimeiraPagina(opcoes);
    QStringList palavras;
    for (int i = 1; i <= 400; ++i)
        palavras << QStringLiteral("PALAVRA%1").arg(i);

    TNFe cheia = NotaExemplo(cabem);
    cheia.InfAdic.infCpl = palavras.join(u' ');
    for (const bool primeira : {false, true}) {
        SCOPED_TRACE(primeira);
        const DanfeLido d = SalvarNota(cheia, [&](TKvNFeDANFeRL& o) {
            opcoes(o);
            o.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = primeira;
        });
        ASSERT_EQ(d.paginas, 2);
        SemSobreposicao(d);
        EXPECT_EQ(Itens(d).size(), cabem);
        EXPECT_FALSE(d.Texto(1).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES")));
        EXPECT_TRUE(CaixasDaPagina(d, 2).contains(QStringLiteral("CONTINUAÇÃO")));
        EXPECT_EQ(d.Contar(QStringLiteral("PALAVRA400"), 2), 1);
    }

    // With room on page 1 the continuation stays there, between the items and the ISSQN.
    TNFe curta = NotaExemplo(cabem / 2);
    curta.InfAdic.infCpl = palavras.mid(0, 150).join(u' ');
    const DanfeLido d = SalvarNota(curta, [&](TKvNFeDANFeRL& o) {
        opcoes(o);
        o.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true;
    });
    ASSERT_EQ(d.paginas, 1);
    SemSobreposicao(d);
    const QStringList caixas = CaixasDaPagina(d, 1);
    EXPECT_EQ(caixas.mid(caixas.indexOf(QStringLiteral("PRODUTOS"))),
              (QStringList{QStringLiteral("PRODUTOS"), QStringLiteral("CONTINUAÇÃO"),
                           QStringLiteral("ISSQN"), QStringLiteral("DADOS ADICIONAIS")}));
}

namespace {

QString Linhas(int n, const QString& prefixo) {
    QStringList linhas;
    for (int i = 1; i <= n; ++i)
        linhas << prefixo + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return linhas.join(u';');
}

// Every word of the list printed exactly once, in the order of the list and of the pages.
void CadaUmaVezEmOrdem(const DanfeLido& d, const QStringList& palavras) {
    std::pair<int, double> anterior{0, -1};
    for (const QString& p : palavras) {
        ASSERT_EQ(d.Contar(p), 1) << p.toStdString();
        const PdfWord* w = findWord(d.palavras, p);
        const std::pair<int, double> aqui{w->page, w->top};
        EXPECT_LT(anterior, aqui) << p.toStdString();
        anterior = aqui;
    }
}

} // namespace

// An item taller than a page goes on over the pages after it: every line of its text prints
// once, in order, nothing over anything else, and the next item follows it.
TEST(DanfePaginas, AnItemTallerThanAPageGoesOnOverTheNextPages) {
    TNFe nota = NotaExemplo(3);
    nota.Det.Items(1).infAdProd = Linhas(250, QStringLiteral("LINHA"));
    QStringList linhas = Linhas(250, QStringLiteral("LINHA")).split(u';');
    for (const bool separada : {false, true}) {
        SCOPED_TRACE(separada ? "in its own band" : "in the description");
        const DanfeLido d = SalvarNota(nota, [&](TKvNFeDANFeRL& o) {
            if (separada)
                o.ExibeInforAdicProduto = infSeparadamente;
        });
        ASSERT_GE(d.paginas, 3);
        SemSobreposicao(d);
        CadaUmaVezEmOrdem(d, QStringList{Codigo(1), Codigo(2)} + linhas + QStringList{Codigo(3)});
        // The item's values print once, with its first line.
        EXPECT_EQ(d.Contar(QStringLiteral("TESTE")), 3);
        for (int p = 2; p <= d.paginas; ++p)
            EXPECT_TRUE(d.Texto(p).contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO")))
                << p;
    }
}

// Additional data longer than a whole page goes on over as many pages as it needs.
TEST(DanfePaginas, AdditionalDataLongerThanAPageGoesOnOverTheNextPages) {
    TNFe nota = NotaExemplo(2);
    nota.InfAdic.infCpl = Linhas(300, QStringLiteral("OBS"));
    const DanfeLido d = SalvarNota(nota);
    ASSERT_GE(d.paginas, 4);
    SemSobreposicao(d);
    CadaUmaVezEmOrdem(d, nota.InfAdic.infCpl.split(u';'));
    for (int p = 2; p <= d.paginas; ++p)
        EXPECT_TRUE(d.Texto(p).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES"))) << p;
}

// Nothing a box has no room for is left out: duplicates past the box's 60, payments past its
// 16 and volumes past what a page holds go on in the additional data, each list under its
// title, and no box is cut at a page's foot.
TEST(DanfePaginas, WhatABoxHasNoRoomForGoesOnInTheAdditionalData) {
    TNFe nota = NotaExemplo(2);
    QStringList volumes, duplicatas, pagamentos;
    for (int i = 1; i <= 100; ++i) {
        TVolCollectionItem& v = nota.Transp.Vol.New();
        v.qVol = 1;
        v.esp = QStringLiteral("CAIXA");
        v.nVol = QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
        v.pesoB = Moeda("0.45");
        volumes << v.nVol;
    }
    for (int i = 1; i <= 70; ++i) {
        TDupCollectionItem& dup = nota.Cobr.Dup.New();
        dup.nDup = QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
        dup.dVenc = DataHora(2024, 2, 10);
        dup.vDup = Moeda("1.5");
        duplicatas << dup.nDup;
    }
    for (int i = 1; i <= 20; ++i) {
        TpagCollectionItem& p = nota.pag.New();
        p.tPag = fpOutro;
        p.xPag = QStringLiteral("PG%1").arg(i, 3, 10, QLatin1Char('0'));
        p.vPag = Moeda("2");
        pagamentos << p.xPag;
    }
    const auto opcoes = [](TKvNFeDANFeRL& o) { o.ExibeCampoDePagamento = eipQuadro; };
    const DanfeLido d = SalvarNota(nota, opcoes);
    SemSobreposicao(d);
    for (const QStringList& lista : {volumes, duplicatas, pagamentos})
        for (const QString& p : lista)
            EXPECT_EQ(d.Contar(p), 1) << p.toStdString();
    QString todo;
    for (int p = 1; p <= d.paginas; ++p)
        todo += d.Texto(p) + u' ';
    for (const char* titulo : {"CONTINUAÇÃO DOS VOLUMES TRANSPORTADOS: QUANTIDADE 1 ESPÉCIE "
                               "CAIXA NUMERAÇÃO V",
                               "CONTINUAÇÃO DAS DUPLICATAS: Nº D061 VENC. 10/02/2024 VALOR 1,50;",
                               "CONTINUAÇÃO DOS PAGAMENTOS: PG017 R$ 2,00; PG018 R$ 2,00"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(titulo))) << titulo;

    // The carrier's box, as tall as a page allows, ends above the page's foot.
    TKvNFeDANFeRL danfe;
    opcoes(danfe);
    auto form = FormularioPreparado(danfe, nota);
    const ReportBand* transporte = form->Modelo().Banda(QStringLiteral("rlbTransp"));
    const Report& r = *form->RLNFe();
    EXPECT_LE(transporte->printedTop() + transporte->printedHeight(),
              r.pageSize.height() - mmToPx(r.margins.bottom) + 0.01);
    // It grows only while page 1 keeps room for the start of the items.
    EXPECT_EQ(transporte->printedPage(), 0);
}

// The status of a note and the homologation mark print where they cover nothing: the key's
// barcode stays readable, no two words meet, and the mark heads the items of every page.
TEST(DanfePaginas, StatusAndHomologationMarkCoverNothing) {
    QString longo;
    for (int i = 0; i < 12; ++i)
        longo += QStringLiteral("Rejeicao: motivo numero %1 da recusa; ").arg(i);
    const struct {
        const char* nome;
        std::function<void(TNFe&)> ajuste;
        QString texto;
    } casos[] = {
        {"not sent", [](TNFe& n) { n.procNFe = TProcNFe(); },
         QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ")},
        {"cancelled", [](TNFe& n) { n.procNFe.cStat = 135; }, QStringLiteral("NF-e CANCELADA")},
        {"rejected with a long reason",
         [&](TNFe& n) {
             n.procNFe.cStat = 539;
             n.procNFe.xMotivo = longo.trimmed();
         },
         longo.trimmed()},
        {"homologation", [](TNFe& n) { n.Ide.tpAmb = taHomologacao; },
         QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nota = NotaExemplo(80);
        nota.InfAdic.infCpl = QStringLiteral("OBSERVACAO UM;OBSERVACAO DOIS;OBSERVACAO TRES");
        caso.ajuste(nota);
        const DanfeLido d = SalvarNota(nota);
        ASSERT_GE(d.paginas, 2);
        SemSobreposicao(d);
        for (int p = 1; p <= d.paginas; ++p) {
            const QString t = d.Texto(p);
            EXPECT_TRUE(t.contains(caso.texto)) << p << "\n" << t.toStdString();
            EXPECT_EQ(CodigosDeBarras(d.pdf, p, QRect(430, 0, 360, 300)),
                      QStringList{kChaveExemplo})
                << p;
        }
        EXPECT_TRUE(
            d.Texto(1).contains(QStringLiteral("OBSERVACAO UM OBSERVACAO DOIS OBSERVACAO TRES")));
    }
}

// Whatever fills page 1 above the items, page 1 starts the products box with the first item
// (split when it is taller than what is left) and carries the note's marks; what does not fit
// goes on. LerDanfe checks the marks of every page.
TEST(DanfePaginas, Page1AlwaysStartsTheItemsUnderTheMarks) {
    QStringList volumes;
    const struct {
        const char* nome;
        std::function<void(TNFe&)> nota;
        std::function<void(TKvNFeDANFeRL&)> opcoes;
    } casos[] = {
        {"large fonts", [](TNFe&) {},
         [](TKvNFeDANFeRL& o) {
             o.Fonte()->TamanhoFonteDemaisCampos = 16;
             o.Fonte()->TamanhoFonteRazaoSocial = 16;
             o.AltLinhaComun = 70;
         }},
        {"long additional data that grows",
         [](TNFe& n) { n.InfAdic.infCpl = Linhas(34, QStringLiteral("OBS")); },
         [](TKvNFeDANFeRL& o) { o.ExpandirDadosAdicionaisAuto = true; }},
        {"100 volumes",
         [](TNFe& n) {
             for (int i = 1; i <= 100; ++i) {
                 TVolCollectionItem& v = n.Transp.Vol.New();
                 v.qVol = 1;
                 v.nVol = QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
             }
         },
         {}},
        {"a first item taller than what is left",
         [](TNFe& n) {
             n.Det.Items(0).infAdProd = Linhas(120, QStringLiteral("LINHA"));
             for (int i = 1; i <= 60; ++i) {
                 TDupCollectionItem& dup = n.Cobr.Dup.New();
                 dup.nDup = QString::number(i);
                 dup.vDup = Moeda("1");
             }
         },
         {}},
    };
    for (const auto& caso : casos) {
        for (const int cStat : {100, 101}) {
            SCOPED_TRACE(testing::Message() << caso.nome << ", cStat " << cStat);
            TNFe nota = NotaExemplo(3);
            nota.Ide.tpAmb = taHomologacao;
            nota.procNFe.cStat = cStat;
            caso.nota(nota);
            const DanfeLido d = SalvarNota(nota, caso.opcoes);
            ASSERT_GE(d.paginas, 1);
            const QString p1 = d.Texto(1);
            EXPECT_TRUE(p1.contains(QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")))
                << p1.toStdString();
            EXPECT_TRUE(p1.contains(Codigo(1))) << p1.toStdString();
            EXPECT_TRUE(p1.contains(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO"))) << p1.toStdString();
            EXPECT_EQ(p1.contains(QStringLiteral("NF-e CANCELADA")), cStat == 101);
            const QList<std::pair<int, QString>> itens = Itens(d);
            ASSERT_EQ(itens.size(), 3);
        }
    }
}

// A page is printed only for what did not fit before it: an additional-data text that ends
// in ";" just at the box's last line, in a normal note and in contingency, prints one page.
TEST(DanfePaginas, NoPageForNothing) {
    for (const TpcnTipoEmissao tpEmis : {teNormal, teContingencia, teFSDA, teOffLine}) {
        for (int linhas = 5; linhas <= 10; ++linhas) {
            SCOPED_TRACE(testing::Message()
                         << "tpEmis " << int(tpEmis) << ", " << linhas << " lines");
            TNFe nota = NotaExemplo(2);
            nota.Ide.tpEmis = tpEmis;
            nota.InfAdic.infCpl = Linhas(linhas, QStringLiteral("OBS")) + u';';
            const DanfeLido d = SalvarNota(nota);
            CadaUmaVezEmOrdem(d, Linhas(linhas, QStringLiteral("OBS")).split(u';'));
        }
    }
}
