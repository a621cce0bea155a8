// Malformed input: a clear exception or what the text still says, never a crash or a hang.
#include "nfe/reader/kvnfe_componente.h"
#include "nfe/reader/kvnfe_leitura.h"

#include "nfe_json.h"
#include "tests/nfe/nfe_fixtures.h"
#include "tests/nfe/nfe_oracle.h"
#include "tests/nfe/nfe_test.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// What a load gave: the documents read, and the message of the library's exception when it
// raised one.
struct Carga {
    std::unique_ptr<TKvNFe> kvnfe = std::make_unique<TKvNFe>();
    std::optional<QString> erro;
    int Documentos() const { return kvnfe->NotasFiscais().Count(); }
    const TNFe& Documento(int i) const { return kvnfe->NotasFiscais().GetItem(i).NFe(); }
};

Carga Carregar(const QString& texto) {
    Carga c;
    try {
        c.kvnfe->NotasFiscais().LoadFromString(texto);
    } catch (const Exception& e) {
        c.erro = e.message();
    }
    return c;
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

// An element of the fixture: its name and where it stands, start tag through end tag.
struct Elemento {
    QString nome;
    qsizetype inicio, fim;
};

// Whether the element is its parent's only content: without it the parent is an empty
// element, which the independent reading takes for an empty field.
bool UnicoFilho(const QString& xml, const QList<Elemento>& elementos, const Elemento& e) {
    const Elemento* pai = nullptr;
    for (const Elemento& outro : elementos)
        if (outro.inicio < e.inicio && outro.fim > e.fim && (!pai || outro.inicio > pai->inicio))
            pai = &outro;
    if (!pai)
        return false;
    const qsizetype conteudo = xml.indexOf(u'>', pai->inicio) + 1;
    const qsizetype fimConteudo = xml.lastIndexOf(u'<', pai->fim - 1);
    return xml.mid(conteudo, e.inicio - conteudo).trimmed().isEmpty() &&
           xml.mid(e.fim, fimConteudo - e.fim).trimmed().isEmpty();
}

// The elements of a well-formed text, found by pairing its start and end tags.
QList<Elemento> Elementos(const QString& xml) {
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)([A-Za-z][\w:.-]*)[^>]*?(/?)>)"));
    QList<Elemento> elementos, abertos;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(3).isEmpty()) {
            elementos << Elemento{m.captured(2), m.capturedStart(), m.capturedEnd()};
        } else if (m.captured(1).isEmpty()) {
            abertos << Elemento{m.captured(2), m.capturedStart(), -1};
        } else if (!abertos.isEmpty() && abertos.last().nome == m.captured(2)) {
            Elemento e = abertos.takeLast();
            e.fim = m.capturedEnd();
            elementos << e;
        }
    }
    return elementos;
}

// The messages the reader gives for what it cannot read.
bool MensagemConhecida(const QString& mensagem) {
    static const QRegularExpression conhecidas(QStringLiteral(
        "^(Não encontrei o atributo: (Id|versao)|(Item \\d+: )?(Tag <\\w+>|Atributo \\w+ de <\\w+>)"
        " com conteúdo inválido: .*)$"));
    return conhecidas.match(mensagem).hasMatch();
}

// Every element of a complete note removed in turn leaves a note that reads exactly as an
// independent reading of what is left: the fields of the removed element read empty (or as
// their defaults) and nothing else changes. The rules the comparison cannot show have cases
// of their own.
TEST(NFeMalformada, RemovedGroupsAndTagsReadAsEmpty) {
    const QString xml = GerarNFe(Completa());
    const QString chave = QStringLiteral("NFe") + ChaveFixture();
    const QStringList porRegra = {QStringLiteral("nfeProc"), QStringLiteral("NFe"),
                                  QStringLiteral("infNFe"), QStringLiteral("total")};
    int removidos = 0;
    QStringList exigidos;
    const QList<Elemento> elementos = Elementos(xml);
    for (const Elemento& e : elementos) {
        // An only child goes with its parent, whose removal is a case of its own.
        if (porRegra.contains(e.nome) || UnicoFilho(xml, elementos, e))
            continue;
        const QString resto = QString(xml).remove(e.inicio, e.fim - e.inicio);
        const Carga c = Carregar(resto);
        if (c.erro) {
            // A number the layout requires (the carrier's retained tax municipality) is
            // refused as its empty text.
            EXPECT_TRUE(
                c.erro->startsWith(QStringLiteral("Tag <%1> com conteúdo inválido: ").arg(e.nome)))
                << c.erro->toStdString();
            exigidos << e.nome;
            continue;
        }
        ASSERT_EQ(c.Documentos(), 1) << e.nome.toStdString();
        const ComparacaoNFe r =
            CompararComOraculo(NFeParaJson(c.Documento(0)), OraculoNFe(resto), kNaoLidos);
        EXPECT_TRUE(r.diferencas.isEmpty() && r.naoLidos.isEmpty())
            << "without " << e.nome.toStdString() << " at " << e.inicio << ":\n"
            << (r.diferencas + r.naoLidos).join(u'\n').toStdString();
        ++removidos;
    }
    EXPECT_GT(removidos, 500);
    EXPECT_EQ(exigidos, QStringList{QStringLiteral("cMunFG")});

    // Without the totals the items are not read; without infNFe there is no document to
    // read, without the NF-e itself nothing is a document.
    const auto sem = [&](const QString& nome) {
        for (const Elemento& e : Elementos(xml))
            if (e.nome == nome)
                return Carregar(QString(xml).remove(e.inicio, e.fim - e.inicio));
        return Carga();
    };
    const Carga semTotal = sem(QStringLiteral("total"));
    ASSERT_EQ(semTotal.Documentos(), 1);
    EXPECT_EQ(semTotal.Documento(0).Det.Count(), 0);
    EXPECT_EQ(semTotal.Documento(0).Emit.xNome, Carregar(xml).Documento(0).Emit.xNome);
    EXPECT_EQ(sem(QStringLiteral("infNFe")).erro, QStringLiteral("Não encontrei o atributo: Id"));
    EXPECT_TRUE(sem(QStringLiteral("NFe")).Documentos() == 0);
    EXPECT_FALSE(sem(QStringLiteral("NFe")).erro);

    // A single start or end tag removed in turn (the text no longer well formed): the note
    // still reads, with its own key and no more items than it has, or the reader says what
    // it could not convert.
    int lidos = 0, recusados = 0;
    for (qsizetype p = xml.indexOf(u'<'); p >= 0; p = xml.indexOf(u'<', p + 1)) {
        const Carga c = Carregar(QString(xml).remove(p, xml.indexOf(u'>', p) - p + 1));
        if (c.erro) {
            EXPECT_TRUE(MensagemConhecida(*c.erro)) << p << ": " << c.erro->toStdString();
            ++recusados;
            continue;
        }
        ASSERT_LE(c.Documentos(), 1) << p;
        if (c.Documentos() == 0)
            continue;
        ++lidos;
        EXPECT_EQ(c.Documento(0).infNFe.ID, chave) << p;
        EXPECT_LE(c.Documento(0).Det.Count(), 6) << p;
    }
    EXPECT_GT(lidos, 1000);
    EXPECT_GT(recusados, 0);
}

TEST(NFeMalformada, EveryTruncationLoadsOrFailsCleanly) {
    const QString xml = GerarNFe(Completa());
    int carregados = 0;
    for (qsizetype corte = 0; corte < xml.size(); corte += 13) {
        const Carga c = Carregar(xml.left(corte));
        if (c.erro) {
            EXPECT_TRUE(MensagemConhecida(*c.erro)) << corte << ": " << c.erro->toStdString();
        }
        carregados += int(c.Documentos());
    }
    // A cut after the NF-e's end tag still gives the document (without its protocol).
    EXPECT_GT(carregados, 0);
}

TEST(NFeMalformada, TenMegabytesOfGarbage) {
    QRandomGenerator gerador(20240601);
    QByteArray lixo(10 * 1024 * 1024, Qt::Uninitialized);
    for (char& c : lixo)
        c = static_cast<char>(gerador.bounded(256));
    // Random bytes hold no "</NFe>": no document, no error.
    Carga c = Carregar(QString::fromLatin1(lixo));
    EXPECT_FALSE(c.erro);
    EXPECT_TRUE(c.Documentos() == 0);
    // Garbage made of tag characters, with end tags scattered in it: the first document has
    // no Id with a digit (the alphabet has none), so the load stops there with nothing read.
    const char alfabeto[] = "<>/=\" NFenfeProcdetnItemtotal";
    for (char& c : lixo)
        c = alfabeto[gerador.bounded(int(sizeof alfabeto - 1))];
    for (int i = 0; i < 2000; ++i)
        lixo.replace(gerador.bounded(lixo.size() - 10), 6, "</NFe>");
    c = Carregar(QString::fromLatin1(lixo));
    EXPECT_EQ(c.erro, QStringLiteral("Não encontrei o atributo: Id"));
    EXPECT_TRUE(c.Documentos() == 0);
}

TEST(NFeMalformada, DeeplyRepeatedUnclosedTags) {
    const QString inicio = QStringLiteral(R"(<NFe><infNFe Id="NFe1" versao="4.00">)");
    const QString fim = QStringLiteral("<total/></infNFe></NFe>");
    const struct {
        QString repetido;
        int itens; // items read from the document that holds them
    } casos[] = {
        // An item never closed is no item.
        {QStringLiteral("<det nItem=\"1\"><prod>"), 0},
        {QStringLiteral("<ide>"), 0},
        {QStringLiteral("<dup>"), 0},
        {QStringLiteral("<det nItem=\"1\">"), 0},
        {QStringLiteral("<NFe>"), 0},
        {QStringLiteral("<nfeProc>"), 0},
        {QStringLiteral("<a"), 0},
        // Cancellation answers and requests never closed are no cancellation, found in one
        // pass however many there are (plain or prefixed).
        {QStringLiteral("<retEvento>"), 0},
        {QStringLiteral("<nfe:retEvento>"), 0},
        {QStringLiteral("<evento><retEvento>"), 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.repetido.toStdString());
        const Carga c = Carregar(inicio + caso.repetido.repeated(50000) + fim);
        ASSERT_FALSE(c.erro) << c.erro->toStdString();
        ASSERT_EQ(c.Documentos(), 1);
        EXPECT_EQ(c.Documento(0).infNFe.ID, QStringLiteral("NFe1"));
        ASSERT_EQ(c.Documento(0).Det.Count(), caso.itens);
        for (int i = 0; i < caso.itens; ++i)
            ASSERT_EQ(c.Documento(0).Det.Items(i).Prod.nItem, 1) << i;
        // Without a document around them the repeated tags are one document without an Id.
        const Carga solto = Carregar(caso.repetido.repeated(50000) + QStringLiteral("</NFe>"));
        EXPECT_EQ(solto.erro, QStringLiteral("Não encontrei o atributo: Id"));
        EXPECT_TRUE(solto.Documentos() == 0);
    }
    // Many documents in one text stay linear too, up to the most one text may hold.
    const Carga muitos = Carregar(
        (inicio + QStringLiteral("</infNFe></NFe>")).repeated(TNotasFiscais::MaximoDocumentos));
    EXPECT_FALSE(muitos.erro);
    EXPECT_EQ(muitos.Documentos(), TNotasFiscais::MaximoDocumentos);
}

// Items are read up to the layout's limit for one note; a note of more is refused before
// its items take memory, and so is a text of many notes of nearly empty items once their
// models would outgrow what a load may take.
TEST(NFeMalformada, NotesOfTooManyItemsAreRefused) {
    const QString inicio = QStringLiteral(R"(<NFe><infNFe Id="NFe1" versao="4.00">)");
    const QString fim = QStringLiteral("<total/></infNFe></NFe>");
    const QString item = QStringLiteral("<det nItem=\"1\"></det>");
    const QString limiteDoLeiaute =
        QStringLiteral("NF-e com mais de 990 itens: o leiaute admite no máximo 990 itens por nota");
    const QString limiteDaCarga =
        QStringLiteral("XML com itens demais para o seu tamanho: notas de itens quase vazios "
                       "não são carregadas");
    const struct {
        const char* nome;
        int notas;
        int itens;
        std::optional<QString> erro;
        int lidas; // notes loaded when the text is refused
    } casos[] = {
        {"the most items one note may hold", 1, 990, std::nullopt, 1},
        {"one item more", 1, 991, limiteDoLeiaute, 0},
        {"a hundred thousand items", 1, 100000, limiteDoLeiaute, 0},
        {"a second note past the limit", 2, 995, limiteDoLeiaute, 0},
        {"notes whose items outgrow the load", 40, 990, limiteDaCarga, 25},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString nota = inicio + item.repeated(caso.itens) + fim;
        const Carga c = Carregar(nota.repeated(caso.notas));
        EXPECT_EQ(c.erro, caso.erro);
        if (caso.erro) {
            EXPECT_GE(c.Documentos(), caso.lidas);
            EXPECT_LT(c.Documentos(), caso.notas);
        } else {
            ASSERT_EQ(c.Documentos(), caso.notas);
            EXPECT_EQ(c.Documento(0).Det.Count(), caso.itens);
        }
    }
}

// The fixture with the first occurrence of a repeated group written `vezes` times in its
// parent, the parent's other occurrences of it taken out; and the item that parent is in.
struct Repeticoes {
    QString xml;
    int item = 0;
};

// Where the first element of the name starts ("<nome>" or "<nome " ...) at or after `de`;
// -1 when none.
qsizetype InicioDoElemento(const QString& xml, const QString& nome, qsizetype de = 0) {
    const qsizetype a = xml.indexOf(u'<' + nome + u'>', de);
    const qsizetype b = xml.indexOf(u'<' + nome + u' ', de);
    return a < 0 ? b : b < 0 ? a : qMin(a, b);
}

// Where the last element of the name before `ate` starts; -1 when none.
qsizetype UltimoInicio(const QString& xml, const QString& nome, qsizetype ate) {
    const QStringView antes = QStringView(xml).left(ate);
    return qMax(antes.lastIndexOf(QString(u'<' + nome + u'>')),
                antes.lastIndexOf(QString(u'<' + nome + u' ')));
}

Repeticoes ComRepeticoes(const QString& xml, std::u16string_view caminho, int vezes) {
    const QStringList nomes =
        QString::fromStdU16String(std::u16string(caminho)).split(u'/', Qt::SkipEmptyParts);
    const QString nome = nomes.last();
    const QString pai = nomes.size() > 1 ? nomes[nomes.size() - 2] : QStringLiteral("infNFe");
    const QString fecho = QStringLiteral("</%1>").arg(nome);
    const qsizetype primeiro = InicioDoElemento(xml, nome);
    if (primeiro < 0) {
        ADD_FAILURE() << "the fixture has no " << nome.toStdString();
        return {xml};
    }
    // The rest of the parent holding the first occurrence, its occurrences taken out.
    const qsizetype fimPai = xml.indexOf(QStringLiteral("</%1>").arg(pai), primeiro);
    const QString ocorrencia =
        xml.mid(primeiro, xml.indexOf(fecho, primeiro) + fecho.size() - primeiro);
    QString resto;
    for (qsizetype p = primeiro; p < fimPai;) {
        const qsizetype proxima = InicioDoElemento(xml, nome, p);
        if (proxima < 0 || proxima >= fimPai) {
            resto += QStringView(xml).mid(p, fimPai - p);
            break;
        }
        resto += QStringView(xml).mid(p, proxima - p);
        p = xml.indexOf(fecho, proxima) + fecho.size();
    }
    Repeticoes r;
    r.xml = xml.left(primeiro) + ocorrencia.repeated(vezes) + resto + xml.mid(fimPai);
    if (nomes.first() == QLatin1String("det") && nomes.size() > 1) {
        const qsizetype item = UltimoInicio(xml, QStringLiteral("det"), primeiro);
        static const QRegularExpression numero(QStringLiteral("^<det nItem=\"(\\d+)\""));
        r.item = numero.match(QStringView(xml).mid(item, 30)).captured(1).toInt();
    }
    return r;
}

// How many occurrences of each repeated group the model holds: the most one parent holds.
int Ocorrencias(const TNFe& nfe, std::u16string_view caminho) {
    const auto maior = [](int n, const auto& contar) {
        int m = 0;
        for (int i = 0; i < n; ++i)
            m = qMax(m, contar(i));
        return m;
    };
    const auto porItem = [&](const auto& contar) {
        return maior(nfe.Det.Count(), [&](int i) { return contar(nfe.Det.Items(i).Prod); });
    };
    const std::pair<std::u16string_view, std::function<int()>> contagens[] = {
        {u"ide/NFref", [&] { return nfe.Ide.NFref.Count(); }},
        {u"autXML", [&] { return nfe.autXML.Count(); }},
        {u"det", [&] { return nfe.Det.Count(); }},
        {u"det/prod/NVE", [&] { return porItem([](const TProd& p) { return p.NVE.Count(); }); }},
        {u"det/prod/DI", [&] { return porItem([](const TProd& p) { return p.DI.Count(); }); }},
        {u"det/prod/DI/adi",
         [&] {
             return porItem([&](const TProd& p) {
                 return maior(p.DI.Count(), [&](int i) { return p.DI.Items(i).adi.Count(); });
             });
         }},
        {u"det/prod/detExport",
         [&] { return porItem([](const TProd& p) { return p.detExport.Count(); }); }},
        {u"det/prod/rastro",
         [&] { return porItem([](const TProd& p) { return p.rastro.Count(); }); }},
        {u"det/prod/med", [&] { return porItem([](const TProd& p) { return p.med.Count(); }); }},
        {u"det/prod/arma", [&] { return porItem([](const TProd& p) { return p.arma.Count(); }); }},
        {u"transp/reboque", [&] { return nfe.Transp.Reboque.Count(); }},
        {u"transp/vol", [&] { return nfe.Transp.Vol.Count(); }},
        {u"transp/vol/lacres",
         [&] {
             return maior(nfe.Transp.Vol.Count(),
                          [&](int i) { return nfe.Transp.Vol.Items(i).Lacres.Count(); });
         }},
        {u"cobr/dup", [&] { return nfe.Cobr.Dup.Count(); }},
        {u"pag/detPag", [&] { return nfe.pag.Count(); }},
        {u"infAdic/obsCont", [&] { return nfe.InfAdic.obsCont.Count(); }},
        {u"infAdic/obsFisco", [&] { return nfe.InfAdic.obsFisco.Count(); }},
        {u"infAdic/procRef", [&] { return nfe.InfAdic.procRef.Count(); }},
        {u"cana/forDia", [&] { return nfe.cana.fordia.Count(); }},
        {u"cana/deduc", [&] { return nfe.cana.deduc.Count(); }},
    };
    for (const auto& [c, contar] : contagens)
        if (c == caminho)
            return contar();
    ADD_FAILURE() << "no count for a repeated group of the reader";
    return -1;
}

// Every repeated group is read up to the most occurrences the layout's schema admits of it,
// as the reader's own table gives them (layout 3.10 where its figure differs), and a note of
// one more is refused naming the group (and the item). Each case is the full fixture with
// that one group stretched, so every group's occurrences are realistic ones.
TEST(NFeMalformada, EveryRepeatedGroupLoadsUpToTheLayoutsFigureAndNoFurther) {
    for (const TGrupoRepetido& grupo : GruposRepetidos) {
        const QString nome = grupo.Nome().toString();
        for (const QString& versao : {QStringLiteral("4.00"), QStringLiteral("3.10")}) {
            const bool antes4 = versao != QLatin1String("4.00");
            if (antes4 && grupo.antes4 == 0)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 in layout %2").arg(nome, versao).toStdString());
            OpcoesNFe o = Completa();
            o.versao = versao;
            const int maximo = antes4 ? grupo.antes4 : grupo.maximo;
            for (const int vezes : {maximo, maximo + 1}) {
                Repeticoes r;
                if (nome == QLatin1String("det")) {
                    o.itens = vezes;
                    r.xml = GerarNFe(o);
                } else {
                    r = ComRepeticoes(GerarNFe(o), grupo.caminho, vezes);
                }
                const Carga c = Carregar(r.xml);
                if (vezes == maximo) {
                    EXPECT_EQ(c.erro, std::nullopt);
                    ASSERT_EQ(c.Documentos(), 1);
                    EXPECT_EQ(Ocorrencias(c.Documento(0), grupo.caminho), maximo);
                    continue;
                }
                const QString noItem =
                    r.item > 0 ? QStringLiteral(" no item %1").arg(r.item) : QString();
                EXPECT_EQ(c.erro,
                          nome == QLatin1String("det")
                              ? QStringLiteral("NF-e com mais de %1 itens: o leiaute admite no "
                                               "máximo %1 itens por nota")
                                    .arg(maximo)
                              : QStringLiteral("NF-e com mais de %1 <%2>%3: o leiaute "
                                               "admite no máximo %4")
                                    .arg(maximo == 1 ? QStringLiteral("um grupo")
                                                     : QStringLiteral("%1 grupos").arg(maximo),
                                         nome, noItem)
                                    .arg(maximo));
                EXPECT_EQ(c.Documentos(), 0);
            }
        }
    }
}

// A note of as many referenced documents as the current layout admits loads (the older
// packages admitted 500), and so does one holding every group at its figure at once.
TEST(NFeMalformada, ANoteOfEveryGroupAtTheLayoutsFigureLoads) {
    QString xml = ComRepeticoes(GerarNFe(Completa()), u"ide/NFref", 999).xml;
    Carga c = Carregar(xml);
    EXPECT_EQ(c.erro, std::nullopt);
    ASSERT_EQ(c.Documentos(), 1);
    EXPECT_EQ(c.Documento(0).Ide.NFref.Count(), 999);
    for (const TGrupoRepetido& grupo : GruposRepetidos)
        if (grupo.caminho != u"det")
            xml = ComRepeticoes(xml, grupo.caminho, grupo.maximo).xml;
    c = Carregar(xml);
    EXPECT_EQ(c.erro, std::nullopt);
    ASSERT_EQ(c.Documentos(), 1);
    for (const TGrupoRepetido& grupo : GruposRepetidos) {
        if (grupo.caminho != u"det") {
            EXPECT_EQ(Ocorrencias(c.Documento(0), grupo.caminho), grupo.maximo)
                << grupo.Nome().toString().toStdString();
        }
    }
}

// A hostile note of a million groups is refused at the group past the figure, whatever its
// nearly empty groups; within the figures, groups that would outgrow what a load may take
// are refused as notes of too many items are.
TEST(NFeMalformada, RepeatedGroupsPastTheLayoutsLimitsAreRefused) {
    const QString inicio = QStringLiteral(R"(<NFe><infNFe Id="NFe1" versao="4.00">)");
    const QString fim = QStringLiteral("<total/></infNFe></NFe>");
    const auto item = [](const QString& prod) {
        return QStringLiteral("<det nItem=\"1\"><prod>%1</prod></det>").arg(prod);
    };
    const Carga milhao =
        Carregar(inicio + item(QStringLiteral("<DI><nDI>1</nDI></DI>").repeated(1000000)) + fim);
    EXPECT_EQ(milhao.erro, QStringLiteral("NF-e com mais de %1 grupos <DI> no item 1: o leiaute "
                                          "admite no máximo %1")
                               .arg(GrupoRepetido(u"det/prod/DI").maximo));
    EXPECT_EQ(milhao.Documentos(), 0);
    // Groups within the layout's limits that would take more than what is left of what a load
    // may take are refused, named, whichever group finds no room.
    const QString nota = inicio + item(QStringLiteral("<DI></DI>").repeated(100)) + fim;
    for (const auto& [limiteDaCarga, erro] :
         {std::pair<qint64, std::optional<QString>>{40000, std::nullopt},
          {20000, QStringLiteral("XML com grupos <DI> demais para o seu tamanho: notas de "
                                 "grupos quase vazios não são carregadas")},
          {2000, QStringLiteral("XML com itens demais para o seu tamanho: notas de itens quase "
                                "vazios não são carregadas")}}) {
        SCOPED_TRACE(limiteDaCarga);
        TNFe nfe;
        TNFeR leitor(nfe);
        TMemoriaDaLeitura memoria(limiteDaCarga);
        leitor.LimitarMemoria(&memoria);
        leitor.Leitor().SetArquivo(nota);
        std::optional<QString> recusa;
        try {
            leitor.LerXml();
        } catch (const Exception& e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, erro);
        EXPECT_LE(memoria.Usada(), limiteDaCarga);
    }
    // Three notes of 990 items of a hundred nearly empty DI each: within the layout's limits,
    // but their models would take twenty times the text.
    const Carga c = Carregar(
        (inicio + item(QStringLiteral("<DI></DI>").repeated(100)).repeated(990) + fim).repeated(3));
    ASSERT_TRUE(c.erro);
    EXPECT_TRUE(c.erro->contains(QStringLiteral(" demais para o seu tamanho: ")))
        << c.erro->toStdString();
    EXPECT_LT(c.Documentos(), 3);
}

TEST(NFeMalformada, TextsOver64MiBAreRefused) {
    const QString enorme(TNotasFiscais::TamanhoMaximo + 1, u' ');
    TKvNFe kvnfe;
    EXPECT_THROW(kvnfe.NotasFiscais().LoadFromString(enorme), EKvNFeException);
}

} // namespace
