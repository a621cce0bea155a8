// Postal tracking against a loopback HTTPS stand-in for the tracking service (a test
// certificate made with openssl): the stored status line of each kind of answer, the requests
// as sent, a refused certificate, the hidden button, and the date reader and settings alone.
#include "correiosteste.h"

#include "app/data/u_Correios.h"
#include "app/data/u_frmStatusDFe.h"
#include "app/library/u_Guarda.h"
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_erros.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <tuple>

namespace {

// kNaoEncontrado carries a "mensagem" and no events, and kSemEventos an empty event list.
// kSemUnidade has an event without "unidade"; LinhaStatusCorreios rejects it below, and a round
// leaves the order's previous status.
const QString kNaoEncontrado = QStringLiteral(
    R"({"objetos":[{"codObjeto":"XX","mensagem":"SRO-020: Objeto não encontrado na base de dados dos Correios."}],"quantidade":1})");
const QString kSemEventos =
    QStringLiteral(R"({"objetos":[{"codObjeto":"AA","eventos":[]}],"quantidade":1})");
const QString kSemUnidade = QStringLiteral(
    R"({"objetos":[{"eventos":[{"descricao":"Objeto postado","dtHrCriado":"2024-03-05T14:07:09"}]}]})");

TEST_F(Correios, EachAnswerStoresItsStatusLine) {
    const QString longa = QStringLiteral("Objeto em trânsito entre unidades ") + QString(90, 'z');
    struct Caso {
        const char* codigo;
        QString caminho; // as sent; empty: kCaminho + code
        int status;
        QString corpo;
        QJsonObject cabecalhos;
        QString esperado; // "anterior" for the previous status
    };
    // Traces: a midnight time such as "T00:00:00.000" keeps only the date. "AA 7/BR" is sent
    // percent-encoded as "AA%207%2FBR". Its 124-character description is cut to 77 characters, so
    // 77 + 1 ("…") + 3 (" - ") + 19 (date) = 100. The 302 is followed to the first code's path and
    // stores that code's line. The empty code leaves the previous status.
    const Caso casos[] = {
        {"AA100000001BR",
         {},
         200,
         resposta("Objeto em trânsito - por favor aguarde", "2024-03-05T14:07:09"),
         {},
         "Objeto em trânsito - por favor aguarde - 05/03/2024 14:07:09"},
        {"AA100000002BR", {}, 200, kNaoEncontrado, {}, "Objeto nao localizado"},
        {"AA100000003BR", {}, 200, kSemEventos, {}, ""},
        {"AA100000004BR", {}, 200, "<html>manutenção</html>", {}, "anterior"},
        {"AA100000005BR",
         {},
         200,
         resposta("Objeto entregue ao destinatário", "2024-03-05T00:00:00.000"),
         {},
         "Objeto entregue ao destinatário - 05/03/2024"},
        {"AA 7/BR",
         kCaminho + "AA%207%2FBR",
         200,
         resposta(longa, "2024-03-05T14:07:09"),
         {},
         // Within the column's 100 characters, the date whole: the description is cut.
         longa.left(77) + QStringLiteral("… - 05/03/2024 14:07:09")},
        {"AA100000008BR", {}, 200, kSemUnidade, {}, "anterior"},
        {"AA100000009BR",
         {},
         302,
         "",
         {{"Location", kCaminho + "AA100000001BR"}},
         "Objeto em trânsito - por favor aguarde - 05/03/2024 14:07:09"},
        {"", {}, 200, "", {}, "anterior"}, // no code: not asked
    };
    QStringList codigos;
    for (const Caso& caso : casos) {
        codigos << caso.codigo;
        // An empty C string (first char zero) registers nothing, so that order's code is never
        // asked for.
        if (*caso.codigo) {
            correios->responde(caso.caminho.isEmpty() ? kCaminho + caso.codigo : caso.caminho,
                               caso.status, caso.corpo, caso.cabecalhos);
        }
    }
    // Orders are prepared in case order, so pedidos[i] belongs to casos[i]. Judged by the
    // expectations, each starts with status "anterior i".
    const auto pedidos = preparaEnviados(codigos);
    abreTela();
    // The tracking button must be visible on the status-4 list before it is clicked.
    escolhe(4);
    ASSERT_TRUE(frmORC->butRastreioCorreios->isVisible());
    frmORC->butRastreioCorreios->click();

    for (int i = 0; i < int(std::size(casos)); ++i) {
        // "anterior" stands for the order's untouched status, "anterior" plus its index.
        const QString esperado = casos[i].esperado == "anterior"
                                     ? QStringLiteral("anterior %1").arg(i)
                                     : casos[i].esperado;
        EXPECT_EQ(statusNoServidor(pedidos[i]), esperado) << casos[i].codigo;
    }
    // Every request had an answer: no alert.
    EXPECT_TRUE(alertas().isEmpty());
    // One request a code (two for the redirect), with the headers of the original client.
    const QList<QJsonObject> pedidosFeitos = correios->pedidos();
    // Nine requests: eight codes asked once each, plus one for following the redirect. The empty
    // code asks nothing.
    EXPECT_EQ(pedidosFeitos.size(), 9);
    QStringList caminhos;
    for (const QJsonObject& p : pedidosFeitos) {
        caminhos << p["path"].toString();
        const QJsonObject cabecalhos = p["headers"].toObject();
        EXPECT_EQ(cabecalhos["User-Agent"].toString(), "Mozilla/3.0 (compatible; IndyLibrary)");
        EXPECT_EQ(cabecalhos["Accept"].toString(), "text/html, */*");
    }
    // The encoded path reached the service exactly as written.
    EXPECT_TRUE(caminhos.contains(kCaminho + "AA%207%2FBR"));
    // The status window is down.
    ASSERT_NE(frmStatusDFe, nullptr);
    // After the round the status window exists but is hidden.
    EXPECT_FALSE(frmStatusDFe->isVisible());
    // The screen shows the stored lines.
    const int linha = linhaDo(pedidos[0].first, pedidos[0].second);
    EXPECT_EQ(frmORC->cxGrid2->displayText(linha, "KV_CORREIOS_STATUS"),
              "Objeto em trânsito - por favor aguarde - 05/03/2024 14:07:09");
}

// Each case rewrites Param.cfg, prepares the three codes again and runs one round. From the
// request counts, a failure stops the round at its first code. A refused connection or handshake
// makes no request, and an HTTP error or a redirect makes one of the three. Each round raises
// exactly one alert.
TEST_F(Correios, AFailedRequestEndsTheRoundWithOneAlertAndEveryOrderKeepsItsStatus) {
    const QStringList codigos = {"AE100000001BR", "AE100000002BR", "AE100000003BR"};
    struct Caso {
        const char* nome;
        QStringList param; // the CORREIOS settings
        int status;        // the service's answer to every code
        QJsonObject cabecalhos;
        QString alerta; // how it starts, after "Erro / Erro ao rastrear objeto : "
        int pedidos;    // requests the service saw
    };
    const QString servidor = "CORREIOS|SERVIDOR|" + correios->host();
    const QString confia = "CORREIOS|CERTIFICADO_CA|" + correios->certificado();
    const Caso casos[] = {
        {"host down", {"CORREIOS|SERVIDOR|127.0.0.1:1", confia}, 200, {}, "", 0},
        {"TLS refused",
         {servidor, "CORREIOS|CERTIFICADO_CA|" + correios->outroCertificado()},
         200,
         {},
         "",
         0},
        {"HTTP error", {servidor, confia}, 503, {}, "HTTP 503", 1},
        {"redirect away from TLS",
         {servidor, confia},
         302,
         {{"Location", "http://127.0.0.1:1/v1/sro-rastro/X"}},
         "Redirecionamento recusado",
         1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const QString& codigo : codigos)
            correios->responde(kCaminho + codigo, caso.status, "{}", caso.cabecalhos);
        correios->esqueceEPedidos();
        escreveParam(conexao(), caso.param);
        const auto pedidos = preparaEnviados(codigos);
        // The form is opened once, on the first case; later cases reuse it.
        if (!frmORC)
            abreTela();
        escolhe(4);
        frmORC->butRastreioCorreios->click();
        const QStringList recebidos = alertas();
        ASSERT_EQ(recebidos.size(), 1) << recebidos.join(" | ").toStdString();
        EXPECT_TRUE(recebidos[0].startsWith("Erro / Erro ao rastrear objeto : " + caso.alerta))
            << recebidos[0].toStdString();
        for (int i = 0; i < pedidos.size(); ++i)
            EXPECT_EQ(statusNoServidor(pedidos[i]), QStringLiteral("anterior %1").arg(i));
        EXPECT_EQ(correios->pedidos().size(), caso.pedidos);
        ASSERT_NE(frmStatusDFe, nullptr);
        EXPECT_FALSE(frmStatusDFe->isVisible());
    }
}

// A wrong CA and an empty CERTIFICADO_CA setting are both refused. The single-code call returns an
// empty line and raises one alert. The round keeps the stored status, and no request gets past the
// handshake.
TEST_F(Correios, ACertificateThatIsNotTrustedIsRefused) {
    correios->responde(kCaminho + "AB200000001BR", 200,
                       resposta("Objeto postado", "2024-03-05T10:00:00"));
    const auto pedidos = preparaEnviados({"AB200000001BR"});
    abreTela();
    escolhe(4);
    for (const QString& ca : {correios->outroCertificado(), QString()}) {
        escreveParam(conexao(),
                     {"CORREIOS|SERVIDOR|" + correios->host(), "CORREIOS|CERTIFICADO_CA|" + ca});
        EXPECT_EQ(frmORC->RastreiaObjetoCorreios("AB200000001BR"), QString());
        const QStringList recebidos = alertas();
        ASSERT_EQ(recebidos.size(), 1);
        EXPECT_TRUE(recebidos[0].startsWith("Erro / Erro ao rastrear objeto : "))
            << recebidos[0].toStdString();
        frmORC->RastrearObjetosCorreios();
        EXPECT_EQ(statusNoServidor(pedidos[0]), "anterior 0");
        // Drains the round's alerts so the next pass starts with none on screen.
        alertas();
    }
    EXPECT_TRUE(correios->pedidos().isEmpty()); // no request got through the handshake
    // Trusted again, the same request works.
    escreveParam(conexao(), extrasParam());
    EXPECT_EQ(frmORC->RastreiaObjetoCorreios("AB200000001BR"),
              "Objeto postado - 05/03/2024 10:00:00");
}

// The movement window's button tracks one code at a time and reports through an alert with an
// empty caption. The grid is first put on a status-3 order.
TEST_F(Correios, TheHiddenButtonShowsTheLatestEventWithItsUnitAndForecast) {
    correios->responde(kCaminho + "AC300000001BR", 200,
                       resposta("Objeto saiu para entrega", "2024-03-07T08:00:00", "CDD LAPA"));
    correios->responde(kCaminho + "AC300000002BR", 200, kNaoEncontrado);
    correios->responde(kCaminho + "AC300000003BR", 500, "{}");
    correios->responde(kCaminho + "AC300000004BR", 200, "[]");
    abreTela();
    escolhe(6);
    const auto [loja, id] = pedidoNoStatus(3);
    vaiPara(loja, id);
    TfrmMovOrc janela(nullptr, 4);
    const auto rastreia = [&](const char* codigo) {
        janela.dbEdtRastreio->setText(codigo);
        // ExecutaGuardado wraps the click, so a failure ends as a recorded error message and not
        // as an escaping exception.
        ExecutaGuardado([&] { janela.AdvGlowButton1Click(); });
    };
    rastreia("AC300000001BR");
    rastreia("AC300000002BR");
    EXPECT_EQ(alertas(), QStringList({" / Objeto saiu para entrega CDD LAPA PREVISAO : "
                                      "2024-03-08T23:59:59",
                                      " / Objeto nao localizado"}));
    // Failures are not handled there: they reach the default error message.
    const qsizetype avisosAntes = script.records(Kind::Message).size();
    rastreia("AC300000003BR");
    // A "[]" body also ends in an error; only its kind is checked.
    rastreia("AC300000004BR");
    const auto mensagens = script.records(Kind::Message).mid(avisosAntes);
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0].messageKind, MessageKind::Error);
    EXPECT_EQ(mensagens[0].text, "HTTP 500");
    EXPECT_EQ(mensagens[1].messageKind, MessageKind::Error);
    EXPECT_TRUE(frmStatusDFe == nullptr || !frmStatusDFe->isVisible());
    // reject() closes the stack-built window before it goes out of scope.
    janela.reject();
}

// The screen's own converter keeps the fraction: ".250" becomes 250 milliseconds.
TEST_F(Correios, TheScreenReadsJsonDatesByPosition) {
    abreTela();
    const TPartesDataHora p =
        DecodificarDataHora(frmORC->JSONDate_To_Datetime("2024-03-05T14:07:09.250"));
    EXPECT_EQ(QString("%1-%2-%3 %4:%5:%6.%7")
                  .arg(p.ano)
                  .arg(p.mes)
                  .arg(p.dia)
                  .arg(p.hora)
                  .arg(p.minuto)
                  .arg(p.segundo)
                  .arg(p.milissegundo),
              "2024-3-5 14:7:9.250");
}

// LeDataJSON reads fixed positions. The fraction's first three digits are milliseconds, padded on
// the right: ".25" gives 250, ".5" gives 500, ".2501234" gives 250. A trailing "Z" is ignored but
// an offset like "-03:00" is refused. A one-digit hour shifts the positions and fails. So do month
// 13, hour 24, a letter in the year, and 29 February of 2023.
TEST(LeDataJSON, FixedPositionsWithTheFractionAsMilliseconds) {
    const struct {
        const char* texto;
        TPartesDataHora partes;
    } casos[] = {
        {"2024-03-05T14:07:09", {2024, 3, 5, 14, 7, 9, 0}},
        {"2024-03-05T14:07:09.250", {2024, 3, 5, 14, 7, 9, 250}},
        {"2024-03-05T14:07:09.25", {2024, 3, 5, 14, 7, 9, 250}},
        {"2024-03-05T14:07:09.5", {2024, 3, 5, 14, 7, 9, 500}},
        {"2024-03-05T14:07:09.2501234", {2024, 3, 5, 14, 7, 9, 250}},
        {"2024-03-05T14:07:09Z", {2024, 3, 5, 14, 7, 9, 0}},
        {"2024/03/05 14-07-09", {2024, 3, 5, 14, 7, 9, 0}}, // separators not looked at
        {"2024-02-29T00:00:00", {2024, 2, 29, 0, 0, 0, 0}},
    };
    for (const auto& caso : casos) {
        const TPartesDataHora p = DecodificarDataHora(LeDataJSON(caso.texto));
        EXPECT_EQ(std::tie(p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo, p.milissegundo),
                  std::tie(caso.partes.ano, caso.partes.mes, caso.partes.dia, caso.partes.hora,
                           caso.partes.minuto, caso.partes.segundo, caso.partes.milissegundo))
            << caso.texto;
    }
    for (const char* invalida :
         {"", "2024-03-05", "2024-13-05T14:07:09", "2023-02-29T10:00:00", "2024-03-05T24:00:00",
          "abcd-03-05T14:07:09", "2024-03-05T14:07:09-03:00", "2024-03-05T1:07:09"})
        EXPECT_THROW(LeDataJSON(invalida), EConvertError) << invalida;
}

// Without a file the defaults apply. The page address percent-encodes the blank, "?", "=" and "#".
// A configured host is trimmed of blanks and prefixed with https.
TEST(ConfiguracaoCorreios, HostsFromParamCfgWithDefaultsAndEncodedCodes) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("Param.cfg");
    ConfiguracaoCorreios padrao = LeConfiguracaoCorreios(arquivo); // no file
    EXPECT_EQ(padrao.servidor, "proxyapp.correios.com.br");
    EXPECT_EQ(padrao.pagina, "www.linkcorreios.com.br");
    EXPECT_EQ(padrao.certificadoCA, "");
    EXPECT_EQ(EnderecoRastreio(padrao, "AA123456789BR"),
              "https://proxyapp.correios.com.br/v1/sro-rastro/AA123456789BR");
    EXPECT_EQ(EnderecoPaginaRastreio(padrao, "AA 1?x=2#y"),
              "https://www.linkcorreios.com.br/consulta/AA%201%3Fx%3D2%23y");

    IniFile ini(arquivo);
    ini.writeString("CORREIOS", "SERVIDOR", " rastro.interno:8443 ");
    ini.writeString("CORREIOS", "PAGINA", "pagina.interna");
    ini.writeString("CORREIOS", "CERTIFICADO_CA", "/etc/ca.pem");
    ini.save();
    const ConfiguracaoCorreios lida = LeConfiguracaoCorreios(arquivo);
    EXPECT_EQ(EnderecoRastreio(lida, "X"), "https://rastro.interno:8443/v1/sro-rastro/X");
    EXPECT_EQ(EnderecoPaginaRastreio(lida, "X"), "https://pagina.interna/consulta/X");
    EXPECT_EQ(lida.certificadoCA, "/etc/ca.pem");
}

// Worked numbers for a 100-character column. The 19-character date plus " - " leaves 78 for the
// description, so 78 fit whole. At 79 the description is cut to 77 plus "…". When character 76 is
// a blank the cut drops it, giving 76 + 1 + 3 + 19 = 99. A size of 22 leaves no room beside the
// date, and 10 keeps only the date's start.
TEST(LinhaStatusCorreios, ALongDescriptionIsCutWithAMarkAndTheDateStaysWhole) {
    const QString data = QStringLiteral("05/03/2024 14:07:09");
    // 135 characters; the 77 a 100-character column leaves the description end in a blank.
    const QString palavras =
        QStringLiteral("Objeto encaminhado pela Unidade de Tratamento em CAJAMAR - SP para a "
                       "Unidade de Distribuição em CAMPINAS - SP, entrega em até dois dias");
    ASSERT_EQ(palavras[76], u' ');
    const struct {
        const char* nome;
        QString descricao;
        int tamanho;
        QString esperado;
    } casos[] = {
        {"fits: as it is", QStringLiteral("Objeto postado"), 100,
         QStringLiteral("Objeto postado - ") + data},
        {"exactly the size", QString(78, u'a'), 100, QString(78, u'a') + " - " + data},
        {"one more: cut, with the mark", QString(79, u'a'), 100, QString(77, u'a') + "… - " + data},
        {"words: no blank before the mark", palavras, 100,
         QStringLiteral("Objeto encaminhado pela Unidade de Tratamento em CAJAMAR - SP para a "
                        "Unidade… - ") +
             data},
        {"no limit", palavras, 0, palavras + " - " + data},
        {"no room for any description: the date alone", palavras, 22, data},
        {"not even the date: its start", palavras, 10, data.left(10)},
    };
    for (const auto& caso : casos) {
        const QString linha = LinhaStatusNoTamanho(caso.descricao, data, caso.tamanho);
        EXPECT_EQ(linha, caso.esperado) << caso.nome;
        // The size bound is checked only when a limit is given; 0 means none.
        if (caso.tamanho > 0) {
            EXPECT_LE(linha.size(), caso.tamanho) << caso.nome;
        }
    }
    // From the service's answer, in the column's size.
    const QString linha = LinhaStatusCorreios(resposta(palavras, "2024-03-05T14:07:09"), 100);
    // 99, not 100, because the blank before the mark is dropped.
    EXPECT_EQ(linha.size(), 99);
    EXPECT_TRUE(linha.endsWith(QStringLiteral("… - ") + data)) << linha.toStdString();
}

// A ".999" fraction is dropped, not rounded into the seconds. Malformed answers throw
// ERespostaCorreios: not JSON, an array root, "objetos" not an array, a numeric description, no
// dtHrCriado, or no unit. An impossible time instead throws the date reader's EConvertError.
TEST(LinhaStatusCorreios, WhatAnAnswerGives) {
    EXPECT_EQ(LinhaStatusCorreios(resposta("Objeto postado", "2024-03-05T14:07:09.999")),
              "Objeto postado - 05/03/2024 14:07:09");
    EXPECT_EQ(LinhaStatusCorreios(kSemEventos), "");
    EXPECT_TRUE(ObjetoNaoEncontrado(kNaoEncontrado));
    EXPECT_FALSE(ObjetoNaoEncontrado(resposta("Objeto postado", "2024-03-05T14:07:09")));
    for (const QString& ruim :
         {QString("não é JSON"), QString("[]"), QString(R"({"objetos":{}})"),
          QString(R"({"objetos":[{"eventos":[{"descricao":1,"dtHrCriado":"2024-03-05T10:00:00",
            "unidade":{}}]}]})"),
          QString(R"({"objetos":[{"eventos":[{"descricao":"x","unidade":{}}]}]})"), kSemUnidade})
        EXPECT_THROW(LinhaStatusCorreios(ruim), ERespostaCorreios) << ruim.toStdString();
    EXPECT_THROW(LinhaStatusCorreios(resposta("x", "2024-03-05T99:00:00")), EConvertError);
}

} // namespace
