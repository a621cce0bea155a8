#pragma once
// Which requests the program sends itself, without libcurl: plain http to a host and port
// with nothing about it that libcurl would treat specially. Everything else (https, other
// schemes, user names in the address, redirects to follow, a proxy from the environment that
// applies to the host) keeps going through libcurl.
#include <QByteArray>

#include <optional>

#include "platform/net/kvhttp.h"

struct PlainHttpTarget {
    QByteArray host;       // a name or an address, without the brackets of an IPv6 one
    quint16 port = 80;     //
    QByteArray hostHeader; // "host[:port]", the port when not 80
    QByteArray target;     // the path with its query, "/" at least
};

// The target of a request the program's own transport can send, or nothing when the request
// is libcurl's.
std::optional<PlainHttpTarget> PlainHttpTargetOf(const HttpRequest& request);

// Whether the proxy settings of the environment (http_proxy, all_proxy and their upper-case
// forms, with no_proxy) may send a request to `host` through a proxy.
bool ProxyMayApply(QByteArrayView host);
