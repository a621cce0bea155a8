#pragma once
// Postal tracking: the tracking service's JSON answer for one code, read down to its latest
// event, and the addresses of the service and of the tracking web page. The hosts are
// installation settings, section "CORREIOS" of Param.cfg (plain text, never written by the
// program):
//   SERVIDOR        host of the JSON tracking service, with ":port" when not 443
//                   (default proxyapp.correios.com.br)
//   PAGINA          host of the tracking web page (default www.linkcorreios.com.br)
//   CERTIFICADO_CA  a CA bundle to trust instead of the system's, for a service whose
//                   certificate comes from a private authority
// Only the paths are fixed: "/v1/sro-rastro/" and "/consulta/", each followed by the code.
// Requests go over HTTPS only (TLS 1.2 or newer, certificate and host verified), with the
// code percent-encoded.
#include "posprinter/util/kvdatetime.h"
#include "posprinter/util/kvexception.h"

#include "platform/net/kvhttp.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// The tracking request got no usable answer: no connection, a TLS failure, an HTTP error
// status, a redirect away from HTTPS.
class ECorreios : public Exception {
public:
    using Exception::Exception;
};

// The answer is not the JSON the service sends: not JSON, or a member missing or of another
// kind.
class ERespostaCorreios : public Exception {
public:
    using Exception::Exception;
};

struct ConfiguracaoCorreios {
    QString servidor;
    QString pagina;
    QString certificadoCA;
};

// The settings of the file; a missing file or key gives the defaults.
ConfiguracaoCorreios LeConfiguracaoCorreios(const QString& arquivo);
// The settings of the Param.cfg beside the executable.
ConfiguracaoCorreios ConfiguracaoCorreiosAtual();

// "https://<SERVIDOR>/v1/sro-rastro/<code>" and "https://<PAGINA>/consulta/<code>", the code
// percent-encoded.
QString EnderecoRastreio(const ConfiguracaoCorreios& configuracao, const QString& objeto);
QString EnderecoPaginaRastreio(const ConfiguracaoCorreios& configuracao, const QString& objeto);

// One GET of the tracking service for the code, following redirects only to HTTPS
// addresses; the answer's text. ECorreios when no 2xx answer came. Asked on the interface
// thread, the request runs off it as the middleware's calls do (windows painting, input
// blocked, the wait window with "Cancelar"): ERemoteGivenUp when the user gives it up, or
// when `desistencia` is cancelled.
QString ConsultaCorreios(const ConfiguracaoCorreios& configuracao, const QString& objeto,
                         std::shared_ptr<HttpCancel> desistencia = nullptr);

// Whether the answer says the service does not know the code.
bool ObjetoNaoEncontrado(const QString& resposta);

// The parts of an answer the program reads: the first tracked object, its latest event and
// that event's postal unit.
struct UltimoEvento {
    QJsonObject objeto;
    QJsonObject evento;
    QJsonObject unidade;
};
// The root must be an object, "objetos" an array whose first element is an object, its
// "eventos" an array whose first element is an object, and that event's "unidade" an object;
// ERespostaCorreios otherwise.
UltimoEvento LeUltimoEvento(const QString& resposta);
// A text member of a JSON object; ERespostaCorreios when it is missing or not text.
QString TextoJSON(const QJsonObject& objeto, const QString& nome);

// "yyyy-mm-ddThh:nn:ss[.fff]" read by position (year 1-4, month 6-7, day 9-10, hour 12-13,
// minute 15-16, second 18-19, the fraction's first three digits from 21); the separators are
// not looked at. A part that is not a number, or a date or time that does not exist, raises
// EConvertError.
TDateTime LeDataJSON(const QString& JSONDate);

// The status line stored for an order: the latest event's description, " - " and its time as
// "dd/mm/yyyy hh:nn:ss" (the time left out at midnight); empty when the object has no event
// yet (an empty "eventos"). Within `tamanho` characters (the column's size; 0 for no limit)
// the time always stays whole: a description too long for the rest is cut and ends in "…".
// Raises like LeUltimoEvento and LeDataJSON.
QString LinhaStatusCorreios(const QString& resposta, int tamanho = 0);

// The description, " - " and the time in at most `tamanho` characters, as above; a time that
// leaves no room for its separator and a character of the description stands alone (cut at
// the end when even it is longer).
QString LinhaStatusNoTamanho(const QString& descricao, const QString& quando, int tamanho);
