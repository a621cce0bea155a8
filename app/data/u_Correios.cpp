/*
 * Reads the tracking settings from an ini section, falling back to defaults. It builds HTTPS
 * addresses that end in the percent-encoded code and fetches the answer, following redirects by
 * hand and refusing any that leave HTTPS. It then walks the JSON down to the first object's first
 * event and its unit, and builds a status line that fits a column. A failed request raises
 * ECorreios, an answer of the wrong shape raises ERespostaCorreios, and a malformed date raises
 * EConvertError.
 */
#include "app/data/u_Correios.h"

#include "app/library/u_BibliotecaSistema.h"
#include "platform/data/kvremotewait.h"
#include "platform/net/kvhttp.h"
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_erros.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

const QString kSecao = QStringLiteral("CORREIOS");
const QString kServidorPadrao = QStringLiteral("proxyapp.correios.com.br");
const QString kPaginaPadrao = QStringLiteral("www.linkcorreios.com.br");
const QString kCaminhoRastreio = QStringLiteral("/v1/sro-rastro/");
const QString kCaminhoPagina = QStringLiteral("/consulta/");
const QString kNaoEncontrado =
    QStringLiteral("Objeto não encontrado na base de dados dos Correios");

constexpr int kRedirecionamentos = 5;
constexpr int kTempoLimiteMs = 30000;

// The value is trimmed, so a key holding only blanks counts as absent and gives the default.
QString leChave(const IniFile& ini, const char* chave, const QString& padrao) {
    const QString valor = ini.readString(kSecao, QString::fromLatin1(chave), QString()).trimmed();
    return valor.isEmpty() ? padrao : valor;
}

// Only the code is percent-encoded, so a host with ":port" passes through as it is. A code "AB 1"
// ends the address as "AB%201".
QString endereco(const QString& host, const QString& caminho, const QString& objeto) {
    return QStringLiteral("https://") + host + caminho +
           QString::fromLatin1(QUrl::toPercentEncoding(objeto));
}

// Only these statuses are followed; 304 and every other 3xx fall through to the 2xx check and
// raise.
bool redireciona(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The next address of a redirect, which must stay on HTTPS.
QString destinoDoRedirecionamento(const QString& atual, const QByteArray& local) {
    const QUrl destino = QUrl(atual).resolved(QUrl::fromEncoded(local));
    if (destino.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        throw ECorreios(QStringLiteral("Redirecionamento recusado para um endereço sem TLS: ") +
                        destino.toString());
    }
    return QString::fromLatin1(destino.toEncoded());
}

// Digits `tamanho` characters from `posicao` (counted from 1) read as an integer.
int parteNumerica(const QString& texto, int posicao, int tamanho) {
    // Positions count from 1, hence the -1. ASCII is required because QChar::isDigit also accepts
    // digits of other scripts, and a sign is rejected even though toInt would read one.
    const QString parte = texto.mid(posicao - 1, tamanho);
    bool ok = !parte.isEmpty();
    for (const QChar c : parte)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(parte));
    return parte.toInt();
}

QJsonObject primeiroObjeto(const QJsonValue& lista, const char* nome) {
    const QJsonArray itens = lista.toArray();
    // toArray on a value that is not an array gives an empty array, so the isArray test is what
    // tells "not an array" apart from "empty".
    if (!lista.isArray() || itens.isEmpty() || !itens.first().isObject()) {
        throw ERespostaCorreios(
            QStringLiteral("Resposta do rastreio sem \"%1\"").arg(QLatin1String(nome)));
    }
    return itens.first().toObject();
}

// The first tracked object of the answer.
QJsonObject objetoRastreado(const QString& resposta) {
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(resposta.toUtf8(), &erro);
    // A root that is an array, or a parse failure, both end here.
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        throw ERespostaCorreios(QStringLiteral("Resposta do rastreio não é um objeto JSON"));
    return primeiroObjeto(documento.object().value(QLatin1String("objetos")), "objetos");
}

} // namespace

ConfiguracaoCorreios LeConfiguracaoCorreios(const QString& arquivo) {
    const IniFile ini(arquivo);
    return {leChave(ini, "SERVIDOR", kServidorPadrao), leChave(ini, "PAGINA", kPaginaPadrao),
            leChave(ini, "CERTIFICADO_CA", QString())};
}

ConfiguracaoCorreios ConfiguracaoCorreiosAtual() {
    return LeConfiguracaoCorreios(ArquivoParametros());
}

QString EnderecoRastreio(const ConfiguracaoCorreios& configuracao, const QString& objeto) {
    return endereco(configuracao.servidor, kCaminhoRastreio, objeto);
}

QString EnderecoPaginaRastreio(const ConfiguracaoCorreios& configuracao, const QString& objeto) {
    return endereco(configuracao.pagina, kCaminhoPagina, objeto);
}

QString ConsultaCorreios(const ConfiguracaoCorreios& configuracao, const QString& objeto,
                         std::shared_ptr<HttpCancel> desistencia) {
    HttpRequest pedido;
    pedido.cancel = std::move(desistencia);
    pedido.url = EnderecoRastreio(configuracao, objeto);
    pedido.headers = {{"Accept", "text/html, */*"},
                      {"User-Agent", "Mozilla/3.0 (compatible; IndyLibrary)"},
                      {"Content-Type", "application/x-www-form-urlencoded"}};
    pedido.caFile = configuracao.certificadoCA;
    pedido.timeoutMs = kTempoLimiteMs;
    // Redirects are followed here, so that none leads away from HTTPS.
    pedido.followRedirects = false;
    // saltos counts the redirects already followed. Once five have been followed, a sixth redirect
    // status reaches the 2xx test and raises as "HTTP 30x".
    for (int saltos = 0;; ++saltos) {
        HttpResponse resposta;
        // Only EHttp is turned into ECorreios; any other exception, such as the give-up on
        // cancelling, passes through unchanged.
        try {
            resposta = ExecuteRemoteRequest(pedido);
        } catch (const EHttp& erro) {
            throw ECorreios(erro.message());
        }
        if (redireciona(resposta.status) && !resposta.header("Location").isEmpty() &&
            saltos < kRedirecionamentos) {
            // The new address is resolved against the current one, so relative redirects work, and
            // a target off HTTPS throws.
            pedido.url = destinoDoRedirecionamento(pedido.url, resposta.header("Location"));
            continue;
        }
        if (resposta.status < 200 || resposta.status > 299)
            throw ECorreios(QStringLiteral("HTTP %1").arg(resposta.status));
        // The body is decoded as UTF-8 whatever charset the answer names.
        return QString::fromUtf8(resposta.body);
    }
}

bool ObjetoNaoEncontrado(const QString& resposta) {
    // A plain text search, done without parsing, so it works on an answer of any shape.
    return resposta.contains(kNaoEncontrado);
}

UltimoEvento LeUltimoEvento(const QString& resposta) {
    UltimoEvento ultimo;
    ultimo.objeto = objetoRastreado(resposta);
    // The first element of "eventos" is taken as the latest event.
    ultimo.evento = primeiroObjeto(ultimo.objeto.value(QLatin1String("eventos")), "eventos");
    const QJsonValue unidade = ultimo.evento.value(QLatin1String("unidade"));
    if (!unidade.isObject())
        throw ERespostaCorreios(QStringLiteral("Resposta do rastreio sem \"unidade\""));
    ultimo.unidade = unidade.toObject();
    return ultimo;
}

QString TextoJSON(const QJsonObject& objeto, const QString& nome) {
    const QJsonValue valor = objeto.value(nome);
    if (!valor.isString())
        throw ERespostaCorreios(QStringLiteral("Resposta do rastreio sem \"%1\"").arg(nome));
    return valor.toString();
}

TDateTime LeDataJSON(const QString& JSONDate) {
    TPartesDataHora partes;
    partes.ano = parteNumerica(JSONDate, 1, 4);
    partes.mes = parteNumerica(JSONDate, 6, 2);
    partes.dia = parteNumerica(JSONDate, 9, 2);
    partes.hora = parteNumerica(JSONDate, 12, 2);
    partes.minuto = parteNumerica(JSONDate, 15, 2);
    partes.segundo = parteNumerica(JSONDate, 18, 2);
    // The fraction's digits, as many as there are up to three: ".5" is half a second.
    const int digitos = int(JSONDate.mid(20, 3).size());
    if (digitos > 0) {
        partes.milissegundo = parteNumerica(JSONDate, 21, digitos);
        for (int i = digitos; i < 3; ++i)
            partes.milissegundo *= 10;
    }
    TDateTime resultado = 0;
    // A date or time that does not exist, such as month 13, fails here even when every part is
    // numeric.
    if (!TentarCodificarDataHora(partes, resultado))
        throw EConvertError(QStringLiteral("Data inválida: %1").arg(JSONDate));
    return resultado;
}

QString LinhaStatusNoTamanho(const QString& descricao, const QString& quando, int tamanho) {
    const QString separador = QStringLiteral(" - ");
    const QString inteira = descricao + separador + quando;
    // A size of 0 or below means no limit.
    if (tamanho <= 0 || inteira.size() <= tamanho)
        return inteira;
    // espaco is the room for the description plus the mark. With tamanho 30, a 19-character time
    // and the 3-character separator, espaco is 8: seven description characters and "…".
    const qsizetype espaco = tamanho - separador.size() - quando.size();
    // Below 2 there is no room for one character and the mark, so only the time is shown, cut to
    // the size.
    if (espaco < 2)
        return quando.left(tamanho);
    // The description up to its last character that leaves room for the mark, a pair of
    // UTF-16 units kept together, and no blank left before the mark.
    QString cortada = descricao.left(espaco - 1);
    // Dropping a lone high surrogate keeps a pair from being split by the cut.
    if (!cortada.isEmpty() && cortada.back().isHighSurrogate())
        cortada.chop(1);
    // Trailing blanks are removed so that "…" follows the text directly.
    while (!cortada.isEmpty() && cortada.back() == u' ')
        cortada.chop(1);
    return cortada + QStringLiteral("…") + separador + quando;
}

QString LinhaStatusCorreios(const QString& resposta, int tamanho) {
    // An object the service knows but that has no event yet has no status either.
    const QJsonValue eventos = objetoRastreado(resposta).value(QLatin1String("eventos"));
    if (eventos.isArray() && eventos.toArray().isEmpty())
        return QString();
    const UltimoEvento ultimo = LeUltimoEvento(resposta);
    // The creation time is read by position through LeDataJSON, then formatted with mask "c" in
    // the current regional format.
    const TDateTime quando = LeDataJSON(TextoJSON(ultimo.evento, QStringLiteral("dtHrCriado")));
    return LinhaStatusNoTamanho(
        TextoJSON(ultimo.evento, QStringLiteral("descricao")),
        FormatarDataHoraComMascara(quando, QStringLiteral("c"), FormatoRegionalAtual()), tamanho);
}
