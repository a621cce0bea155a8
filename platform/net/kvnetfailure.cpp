/*
 * Chooses the sentence that tells staff why a network call failed, from the libcurl result code
 * and the address called, and joins it with the technical text. The address is first reduced to
 * "host:port". An address that fails to parse or has no host takes the invalid-address sentence
 * whatever the code. The remaining codes are tried in groups: TLS failures, then connections
 * dropped midway, then single codes, with a general sentence for all others.
 */
#include "platform/net/kvnetfailure.h"

#include <QUrl>

#include <curl/curl.h>

namespace {

// "host:port", or the host alone when the address names no port.
QString serverOf(const QString& url) {
    const QUrl parsed(url);
    const int port = parsed.port();
    return port > 0 ? QStringLiteral("%1:%2").arg(parsed.host()).arg(port) : parsed.host();
}

bool isTlsFailure(int code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return true;
    default:
        return false;
    }
}

bool isDroppedConnection(int code) {
    switch (code) {
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

} // namespace

QString netFailureAdvice(int curlCode, const QString& url) {
    const QString server = serverOf(url);
    // An empty server wins over every code: even a timeout on an address QUrl can't parse gets the
    // invalid-address sentence.
    if (curlCode == CURLE_URL_MALFORMAT || curlCode == CURLE_UNSUPPORTED_PROTOCOL ||
        server.isEmpty()) {
        // Only blank input gets the "no address" sentence; any other text is quoted back exactly
        // as given, untrimmed.
        if (url.trimmed().isEmpty())
            return QStringLiteral(
                "Nenhum endereço foi informado. Verifique o endereço configurado.");
        return QStringLiteral("O endereço \"%1\" não é válido. Verifique o endereço configurado.")
            .arg(url);
    }
    if (isTlsFailure(curlCode)) {
        return QStringLiteral("A conexão segura com %1 não pôde ser estabelecida. Verifique a data "
                              "e a hora do computador e o certificado do servidor.")
            .arg(server);
    }
    if (isDroppedConnection(curlCode)) {
        return QStringLiteral("A conexão com %1 caiu no meio da comunicação. Verifique a rede e "
                              "tente novamente.")
            .arg(server);
    }
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor %1 não foi encontrado na rede. Verifique o nome do "
                              "servidor nas configurações e a conexão do computador com a rede.")
            .arg(server);
    // The proxy sentence names no server, since server is only the host of the address called.
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("O servidor intermediário da rede (proxy) não foi encontrado. "
                              "Verifique a configuração de rede do computador.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("O servidor %1 não aceitou a conexão. Verifique se ele está ligado "
                              "e se o endereço e a porta estão corretos.")
            .arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor %1 não respondeu a tempo. Verifique se ele está ligado "
                              "e a conexão com a rede, e tente novamente.")
            .arg(server);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor %1 não oferece conexão segura. Verifique o servidor e a "
                              "porta configurados.")
            .arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor %1 recusou o usuário ou a senha. Verifique a conta "
                              "configurada.")
            .arg(server);
    // A cancel, a body refused by its sink, and a write failure all read as an interrupted
    // transfer rather than as a network fault.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
        return QStringLiteral("A transferência de %1 foi interrompida.").arg(server);
    default:
        return QStringLiteral("A comunicação com %1 falhou. Verifique a conexão com a rede e "
                              "tente novamente.")
            .arg(server);
    }
}

QString netFailureText(const QString& advice, const QString& technical) {
    // An empty technical text leaves the advice alone, with no "Detalhe técnico" line after it.
    if (technical.isEmpty())
        return advice;
    return advice + QStringLiteral("\nDetalhe técnico: ") + technical;
}
