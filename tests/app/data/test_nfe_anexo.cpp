// Attaching an NF-e XML file to an order against the real server: the file's exact bytes and
// its access key stored, the DANFE shown, and every way out (cancel, refused right, files
// that are no authorised NF-e, a failing preview, a failing save) leaving the order as it was
// or telling the user.
#include "test_nfe_apoio.h"

#include "app/library/u_Guarda.h"
#include "tests/nfe/nfe_fixtures.h"

namespace {

const QString kFiltro = QStringLiteral("arquivo:Arquivo xml|*.xml");
const QString kPrevia = QStringLiteral("janela:ReportPreview");
// Orders placed or paid: no XML yet. Orders at "Pedido Separado" are left to the question that
// follows saving one.
const QString kSemXML = QStringLiteral("o.kv_status < 2");

// The demo XML with what a file on disk may carry around the document: line breaks in the
// Windows style, a comment with accented letters and trailing blank lines.
QByteArray ComoArquivo(const QByteArray& xml) {
    QByteArray arquivo = xml;
    const qsizetype fimDeclaracao = arquivo.indexOf("?>") + 2;
    arquivo.insert(fimDeclaracao, "\r\n<!-- Cópia da NF-e: emissão e autorização -->\r\n");
    return arquivo + "\r\n\r\n";
}

QByteArray SemDeclaracao(const QByteArray& xml) {
    return xml.mid(xml.indexOf("?>") + 2);
}

QByteArray Trecho(const QByteArray& xml, const QByteArray& inicio, const QByteArray& fim) {
    const qsizetype i = xml.indexOf(inicio);
    const qsizetype f = xml.indexOf(fim, i);
    EXPECT_TRUE(i >= 0 && f > i) << inicio.constData();
    return xml.mid(i, f + fim.size() - i);
}

class NFeAnexo : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        entraComo("JOAO"); // PED_FATURAMENTO "S"
    }

    // Runs the attachment as the menu does: inside the guard, errors in the default box.
    void carregaGuardado() {
        ExecutaGuardado([] { DM->CarregaXMLPedido(); });
    }

    // The last order without XML, for the tests that remove an order on the server: removing
    // it shifts no order the other tests pick.
    PedidoTeste ultimoSemXML() {
        auto ds = abre(QStringLiteral("select first 1 loja, id from cadorc o where %1 and exists "
                                      "(select 1 from cadcli c where c.numero = o.cliente) order "
                                      "by loja desc, id desc")
                           .arg(kSemXML));
        return {ds->fieldByName("LOJA").asString(), ds->fieldByName("ID").asInteger()};
    }

    // The n-th demo invoice under a key no order holds, as the invoice of another sale would
    // be (the random code in its key changed; nothing checks the signature).
    NotaDemo notaNova(int n = 0) {
        static int serie = 0;
        NotaDemo nota = notaDemo(n);
        QString chave = nota.chave;
        chave.replace(35, 8, QString::number(90000000 + ++serie));
        nota.xml.replace(nota.chave.toLatin1(), chave.toLatin1());
        nota.chave = chave;
        return nota;
    }

    void esperaSemPendencias() {
        EXPECT_EQ(DM->qryXML_CADORC.state(), DataSetState::Browse);
        EXPECT_EQ(DM->qryXML_CADORC.pendingChanges(), 0);
    }
};

} // namespace

TEST_F(NFeAnexo, FileIsShownAndStoredWithItsBytesAndKey) {
    const NotaDemo nota = notaNova();
    const PedidoTeste p = pedido(kSemXML, 0);
    selecionaPedido(p);
    ASSERT_TRUE(gravado(p).xmlNulo);
    const QByteArray bytes = ComoArquivo(nota.xml);
    script.answerFileName(arquivo("nota.xml", bytes));
    const QString pdf = caminho("anexo.pdf");
    Previa previa;
    respondePrevia(pdf, &previa);
    DM->CarregaXMLPedido();

    EXPECT_EQ(tiposRegistrados(), (QStringList{kFiltro, kPrevia}));
    EXPECT_EQ(previa.titulo, "DANFe");
    const QString texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains(nota.chave));
    EXPECT_TRUE(texto.contains(semBrancos(nota.destinatario)));
    const Gravado g = gravado(p);
    EXPECT_EQ(g.xml, bytes); // byte for byte: declaration, comment, line breaks, accents
    EXPECT_EQ(g.chave, nota.chave);
    esperaSemPendencias();
    // Saved silently, behind the status window.
    EXPECT_TRUE(alertas().isEmpty());
    ASSERT_NE(frmStatusDFe, nullptr);
    EXPECT_EQ(frmStatusDFe->lblStatus->text(), "Salvando dados...");
    EXPECT_FALSE(frmStatusDFe->isVisible());
    // The orders list shows the new key, still on the same order.
    EXPECT_EQ(DM->qryCADORC.fieldByName("LOJA").asString(), p.loja);
    EXPECT_EQ(DM->qryCADORC.fieldByName("ID").asInteger(), p.id);
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString(), nota.chave);

    // Printing from the stored XML gives the DANFE the file gave.
    const QString impresso = caminho("impresso.pdf");
    respondePrevia(impresso);
    DM->ImprimeXML();
    EXPECT_EQ(textoPdf(impresso), texto);
}

TEST_F(NFeAnexo, AnotherFileReplacesTheXmlAndSeveralDocumentsAreStoredWhole) {
    const NotaDemo primeira = notaNova(0);
    const NotaDemo segunda = notaNova(1);
    const NotaDemo terceira = notaNova(2);
    const PedidoTeste p = pedido(kSemXML, 1);
    selecionaPedido(p);
    script.answerFileName(arquivo("uma.xml", primeira.xml));
    respondePrevia(caminho("uma.pdf"));
    DM->CarregaXMLPedido();
    ASSERT_EQ(gravado(p).chave, primeira.chave);

    const QByteArray duas = segunda.xml + "\r\n" + SemDeclaracao(terceira.xml);
    script.answerFileName(arquivo("duas.xml", duas));
    const QString pdf = caminho("duas.pdf");
    Previa previa;
    respondePrevia(pdf, &previa);
    DM->CarregaXMLPedido();

    EXPECT_EQ(DM->KvNFe->NotasFiscais().Count(), 2);
    EXPECT_GE(previa.paginas, 2);
    const QString texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains(segunda.chave));
    EXPECT_TRUE(texto.contains(terceira.chave));
    const Gravado g = gravado(p);
    EXPECT_EQ(g.xml, duas);
    EXPECT_EQ(g.chave, segunda.chave); // the first document's
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString(), segunda.chave);
}

TEST_F(NFeAnexo, CancelledFileDialogChangesNothing) {
    const PedidoTeste p = pedido(kSemXML, 2);
    selecionaPedido(p);
    DM->KvNFe->NotasFiscais().LoadFromString(AnsiParaTexto(notaDemo().xml));
    script.answerFileName(QString());
    DM->CarregaXMLPedido();
    EXPECT_EQ(tiposRegistrados(), QStringList{kFiltro});
    EXPECT_TRUE(gravado(p).xmlNulo);
    esperaSemPendencias();
    EXPECT_EQ(DM->KvNFe->NotasFiscais().Count(), 0);
    EXPECT_TRUE(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString().isEmpty());
    EXPECT_TRUE(alertas().isEmpty());
}

TEST_F(NFeAnexo, OnlyTheRightSAllowsTheAttachment) {
    const PedidoTeste p = pedido(kSemXML, 2);
    selecionaPedido(p);
    // "N", an empty or a lower-case flag refuse, and so does nobody logged in.
    criaUsuario(60, "SEMFLAG", {}, QString());
    criaUsuario(61, "MINUSCULA", {}, QStringLiteral("s"));
    int vezes = 0;
    for (const QString& usuario : {QStringLiteral("MARIA"), QStringLiteral("SEMFLAG"),
                                   QStringLiteral("MINUSCULA"), QString()}) {
        SCOPED_TRACE(usuario.toStdString());
        if (usuario.isEmpty())
            DM->qryLogin.close();
        else
            entraComo(usuario);
        DM->CarregaXMLPedido();
        EXPECT_TRUE(script.records().isEmpty());
        const QStringList vistos = alertas();
        ASSERT_EQ(vistos.size(), ++vezes);
        EXPECT_EQ(vistos.last(), "Atenção! / Acesso negado!");
        EXPECT_FALSE(DM->qryXML_CADORC.active());
    }
    EXPECT_TRUE(gravado(p).xmlNulo);
}

TEST_F(NFeAnexo, AnInvoiceAnotherOrderHoldsIsRefusedNamingThatOrder) {
    const NotaDemo nota = notaDemo(0);
    auto dono = abre(
        QStringLiteral("select loja, id from cadorc where kv_chave_nfe = '%1'").arg(nota.chave));
    ASSERT_EQ(dono->recordCount(), 1);
    const PedidoTeste outro{dono->fieldByName("LOJA").asString(),
                            dono->fieldByName("ID").asInteger()};
    const PedidoTeste p = pedido(kSemXML, 3);
    selecionaPedido(p);
    script.answerFileName(arquivo("nota.xml", nota.xml));
    carregaGuardado();
    // The file dialog, then the refusal; no preview, nothing stored.
    ASSERT_EQ(script.records().size(), 2);
    EXPECT_EQ(tiposRegistrados()[0], kFiltro);
    EXPECT_EQ(script.records().last().kind, Kind::Message);
    EXPECT_EQ(script.records().last().text,
              QStringLiteral("A NF-e do arquivo nota.xml (chave %1) já está anexada ao pedido "
                             "%2/%3: o XML não foi anexado a este pedido.")
                  .arg(nota.chave, outro.loja)
                  .arg(outro.id));
    EXPECT_TRUE(gravado(p).xmlNulo);
    esperaSemPendencias();
    EXPECT_EQ(gravado(outro).chave, nota.chave);

    // The order that holds it may take its own file again.
    selecionaPedido(outro);
    script.answerFileName(arquivo("nota.xml", nota.xml));
    respondePrevia(caminho("de-novo.pdf"));
    DM->CarregaXMLPedido();
    EXPECT_EQ(tiposRegistrados().mid(2), (QStringList{kFiltro, kPrevia}));
    EXPECT_EQ(gravado(outro).chave, nota.chave);
}

TEST_F(NFeAnexo, FilesThatAreNoAuthorisedNFeAreRefusedAndTheOrderKeepsItsXml) {
    const NotaDemo nota = notaDemo(0);
    const NotaDemo outra = notaDemo(1);
    // An invoiced order: a refused file must not replace what it has.
    const PedidoTeste p = pedido("o.kv_status >= 3 and o.kv_xml is not null", 3);
    const Gravado antes = gravado(p);
    ASSERT_FALSE(antes.xmlNulo);
    ASSERT_FALSE(antes.chave.isEmpty());
    selecionaPedido(p);

    QByteArray semProtocolo = nota.xml;
    semProtocolo.replace(Trecho(nota.xml, "<protNFe", "</protNFe>"), "");
    QByteArray protocoloDeOutra = nota.xml;
    protocoloDeOutra.replace(Trecho(nota.xml, "<chNFe>", "</chNFe>"),
                             "<chNFe>" + outra.chave.toLatin1() + "</chNFe>");
    QByteArray chaveInvalida = nota.xml;
    chaveInvalida.replace(Trecho(nota.xml, "<chNFe>", "</chNFe>"), "<chNFe>123</chNFe>");
    QByteArray semId = nota.xml;
    semId.replace(Trecho(nota.xml, "Id=\"NFe", "\""), "");
    const QByteArray comCancelamento = nota.xml + GerarEvento(nota.chave).toUtf8();
    QByteArray protocoloCancelado = nota.xml;
    protocoloCancelado.replace(Trecho(nota.xml, "<cStat>", "</cStat>"), "<cStat>101</cStat>");
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QString mensagem;
    };
    const Caso casos[] = {
        {"vazio.xml", QByteArray(), "O arquivo vazio.xml não contém uma NF-e."},
        {"pedido.xml", "<?xml version=\"1.0\"?><pedido><numero>12</numero></pedido>",
         "O arquivo pedido.xml não contém uma NF-e."},
        {"sem-protocolo.xml", semProtocolo,
         "A NF-e do arquivo sem-protocolo.xml não tem protocolo de autorização: o XML não foi "
         "anexado ao pedido."},
        {"outra.xml", protocoloDeOutra,
         "O protocolo de autorização do arquivo outra.xml (chave " + outra.chave +
             ") não é o da NF-e do arquivo: o XML não foi anexado ao pedido."},
        {"chave.xml", chaveInvalida,
         "O protocolo de autorização do arquivo chave.xml (chave 123) não é o da NF-e do "
         "arquivo: o XML não foi anexado ao pedido."},
        {"sem-id.xml", semId, "Não encontrei o atributo: Id"},
        {"cancelada.xml", comCancelamento,
         "A NF-e do arquivo cancelada.xml (chave " + nota.chave +
             ") foi cancelada: o XML não foi anexado ao pedido."},
        {"protocolo-cancelado.xml", protocoloCancelado,
         "A NF-e do arquivo protocolo-cancelado.xml (chave " + nota.chave +
             ") foi cancelada: o XML não foi anexado ao pedido."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const qsizetype registros = script.records().size();
        script.answerFileName(arquivo(caso.nome, caso.conteudo));
        carregaGuardado();
        // The file dialog, then the error in the default box; no preview.
        ASSERT_EQ(script.records().size(), registros + 2);
        const InteractionRecord& erro = script.records().last();
        EXPECT_EQ(erro.kind, Kind::Message);
        EXPECT_EQ(erro.messageKind, MessageKind::Error);
        EXPECT_EQ(erro.text, caso.mensagem);
        const Gravado depois = gravado(p);
        EXPECT_EQ(depois.xml, antes.xml);
        EXPECT_EQ(depois.chave, antes.chave);
        esperaSemPendencias();
    }
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString(), antes.chave);
    EXPECT_TRUE(alertas().isEmpty());
}

TEST_F(NFeAnexo, FailingPreviewStillAttachesTheFileThenReportsTheError) {
    const NotaDemo nota = notaNova(2);
    const PedidoTeste p = pedido(kSemXML, 0);
    selecionaPedido(p);
    script.answerFileName(arquivo("nota.xml", nota.xml));
    // No answer for the preview: showing it fails.
    try {
        DM->CarregaXMLPedido();
        ADD_FAILURE() << "the preview's failure was swallowed";
    } catch (const Exception& erro) {
        EXPECT_TRUE(erro.message().startsWith("Nenhuma resposta preparada"))
            << erro.message().toStdString();
    }
    EXPECT_EQ(gravado(p).xml, nota.xml);
    EXPECT_EQ(gravado(p).chave, nota.chave);
    esperaSemPendencias();
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString(), nota.chave);
}

TEST_F(NFeAnexo, FailedSaveIsShownAndLeavesTheRowPending) {
    const NotaDemo nota = notaNova(0);
    const PedidoTeste p = ultimoSemXML();
    selecionaPedido(p);
    script.answerFileName(arquivo("nota.xml", nota.xml));
    // While the user looks at the DANFE, the order row goes away on the server.
    respondePrevia(caminho("previa.pdf"), nullptr, [p] {
        servidor->executeDirect(QStringLiteral("delete from cadorc where loja = '%1' and id = %2")
                                    .arg(p.loja)
                                    .arg(p.id));
    });
    anotaErro();
    EXPECT_THROW(DM->CarregaXMLPedido(), EAbort);

    ASSERT_EQ(titulos, QStringList{"Erro na aplicação"});
    EXPECT_TRUE(textos[0].contains("Registro não encontrado em CADORC")) << textos[0].toStdString();
    EXPECT_EQ(DM->qryXML_CADORC.pendingChanges(), 1);
    EXPECT_EQ(DM->qryXML_CADORC.fieldByName("KV_XML").asBytes(), nota.xml);
    EXPECT_EQ(DM->qryXML_CADORC.fieldByName("KV_CHAVE_NFE").asString(), nota.chave);
    // Nothing was stored, so the orders list is not refreshed.
    EXPECT_TRUE(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString().isEmpty());
    EXPECT_FALSE(frmStatusDFe->isVisible());
    EXPECT_TRUE(alertas().isEmpty());
}

TEST_F(NFeAnexo, SavingAnOrderAtPickedOffersTheAttachment) {
    const NotaDemo nota = notaNova(1);
    const PedidoTeste p = pedido("o.kv_status = 2 and o.kv_xml is null");
    selecionaPedido(p);
    script.answerDialog(QDialog::Accepted); // "Deseja carregar a nota fiscal?"
    script.answerFileName(arquivo("nota.xml", nota.xml));
    respondePrevia(caminho("previa.pdf"));
    DM->qryCADORC.edit();
    DM->qryCADORC.fieldByName("KV_OBS_RAPIDA").setAsString("Nota anexada");
    DM->qryCADORC.post();

    EXPECT_EQ(tiposRegistrados(), (QStringList{"janela:TfrmQuestionar", kFiltro, kPrevia}));
    EXPECT_EQ(script.records()[0].title, "Nota Fiscal");
    EXPECT_EQ(gravado(p).chave, nota.chave);
    EXPECT_EQ(DM->qryCADORC.fieldByName("ID").asInteger(), p.id);
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_CHAVE_NFE").asString(), nota.chave);
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_OBS_RAPIDA").asString(), "Nota anexada");
    EXPECT_EQ(DM->qryCADORC.pendingChanges(), 0);
}

TEST_F(NFeAnexo, MissingOrderRowIsAnErrorNotANewRow) {
    const PedidoTeste p = ultimoSemXML();
    selecionaPedido(p);
    // The back office removes the order while it is on the list.
    servidor->executeDirect(
        QStringLiteral("delete from cadorc where loja = '%1' and id = %2").arg(p.loja).arg(p.id));
    carregaGuardado();
    ASSERT_EQ(script.records().size(), 1); // the error; no file dialog
    EXPECT_EQ(script.records()[0].text,
              QStringLiteral("O pedido %1-%2 não foi encontrado.").arg(p.loja).arg(p.id));
    EXPECT_TRUE(DM->qryXML_CADORC.isEmpty());
    EXPECT_EQ(DM->qryXML_CADORC.pendingChanges(), 0);
    EXPECT_TRUE(abre(QStringLiteral("select id from cadorc where loja = '%1' and id = %2")
                         .arg(p.loja)
                         .arg(p.id))
                    ->isEmpty());
}

// Since the alphanumeric CNPJ, a key may hold capital letters where the issuer's CNPJ stands.
TEST_F(NFeAnexo, AKeyWithAnAlphanumericCnpjIsStoredWhole) {
    NotaDemo nota = notaNova(3);
    QString chave = nota.chave;
    chave.replace(6, 12, QStringLiteral("XT9CDVWJ0001"));
    nota.xml.replace(nota.chave.toLatin1(), chave.toLatin1());
    const PedidoTeste p = pedido(kSemXML, 0);
    selecionaPedido(p);
    script.answerFileName(arquivo("alfanumerica.xml", nota.xml));
    respondePrevia(caminho("alfanumerica.pdf"));
    DM->CarregaXMLPedido(); // a refusal throws and fails the test

    EXPECT_EQ(gravado(p).chave, chave);
    esperaSemPendencias();
}
