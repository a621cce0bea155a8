#include "platform/net/kvhttpurl.h"

#include <QList>

#include <arpa/inet.h>
#include <cstdlib>

namespace {

constexpr QByteArrayView kScheme = "http://";

bool isTokenChar(char c) {
    // Allowed characters are letters, digits and these signs; a space, colon or slash makes the
    // text no token.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A header value goes on its line as it stands: no line breaks or NULs in it.
bool isFieldValue(QByteArrayView text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool isVisibleAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

bool isAddress(int family, QByteArrayView text) {
    unsigned char buffer[16];
    return inet_pton(family, text.toByteArray().constData(), buffer) == 1;
}

bool isHostName(QByteArrayView host) {
    const bool allowed = std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_';
    });
    if (!allowed || host.isEmpty())
        return false;
    // Digits and dots alone are an address, and libcurl reads the short forms ("127.1").
    const bool numeric = std::all_of(host.begin(), host.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return !numeric || isAddress(AF_INET, host);
}

std::optional<quint16> portOf(QByteArrayView text) {
    // At most five digits, so toInt cannot overflow; "0" and "65536" are refused by the range
    // check.
    if (text.isEmpty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int port = text.toByteArray().toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// "host[:port]" or "[address][:port]" into the target; false for anything else.
bool readAuthority(QByteArrayView authority, PlainHttpTarget& target) {
    QByteArrayView portText;
    bool hasPort = false;
    if (authority.startsWith('[')) {
        // "[::1]:8080" gives host "::1" without brackets and port 8080.
        const qsizetype close = authority.indexOf(']');
        if (close < 0 || !isAddress(AF_INET6, authority.sliced(1, close - 1)))
            return false;
        target.host = authority.sliced(1, close - 1).toByteArray();
        const QByteArrayView rest = authority.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return false;
        hasPort = !rest.isEmpty();
        portText = hasPort ? rest.sliced(1) : QByteArrayView();
    } else {
        // The split is at the first colon, so an unbracketed "::1" leaves an empty host that
        // isHostName refuses.
        const qsizetype colon = authority.indexOf(':');
        hasPort = colon >= 0;
        target.host = (hasPort ? authority.first(colon) : authority).toByteArray();
        portText = hasPort ? authority.sliced(colon + 1) : QByteArrayView();
        if (!isHostName(target.host))
            return false;
    }
    if (hasPort) {
        const std::optional<quint16> port = portOf(portText);
        if (!port)
            return false;
        // Without a port, target.port keeps the value PlainHttpTarget starts with.
        target.port = *port;
    }
    const QByteArray shown = authority.startsWith('[') ? '[' + target.host + ']' : target.host;
    // Port 80 is left out of the Host header: "example.com:80" gives "example.com", while
    // "[::1]:8080" stays "[::1]:8080".
    target.hostHeader = target.port == 80 ? shown : shown + ':' + QByteArray::number(target.port);
    return true;
}

// libcurl resolves "." and ".." segments itself: such paths stay its own.
bool hasDotSegment(QByteArrayView path) {
    // Only the part before the query is checked: "/a/../b" is refused and "/a?x=.." is kept.
    const QByteArrayView beforeQuery =
        path.first(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    for (const QByteArray& segment : beforeQuery.toByteArray().split('/'))
        if (segment == "." || segment == "..")
            return true;
    return false;
}

std::optional<PlainHttpTarget> targetOfUrl(const QString& url) {
    if (!isVisibleAscii(url))
        return std::nullopt;
    const QByteArray text = url.toLatin1();
    if (!text.startsWith(kScheme) && !text.toLower().startsWith(kScheme))
        return std::nullopt;
    QByteArrayView rest = QByteArrayView(text).sliced(kScheme.size());
    // The fragment is dropped and never sent.
    const qsizetype fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest = rest.first(fragment);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '?')
        ++end;
    const QByteArrayView authority = rest.first(end);
    PlainHttpTarget target;
    // User info before an '@' is refused.
    if (authority.contains('@') || !readAuthority(authority, target))
        return std::nullopt;
    const QByteArrayView path = rest.sliced(end);
    if (hasDotSegment(path))
        return std::nullopt;
    target.target = path.startsWith('/') ? path.toByteArray() : '/' + path.toByteArray();
    return target;
}

// Headers that change how the request is framed are libcurl's to handle.
bool framesTheRequest(const QByteArray& name, const QByteArray& value) {
    for (const char* framing : {"Content-Length", "Transfer-Encoding", "Connection"})
        if (name.compare(framing, Qt::CaseInsensitive) == 0)
            return true;
    // An Expect with an empty value only removes a header, so it is allowed.
    return name.compare("Expect", Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty();
}

bool headersAreSendable(const HttpRequest& request) {
    // For example, "GET" passes, while "GET X" or an empty method is refused.
    if (!isToken(request.method))
        return false;
    return std::all_of(request.headers.begin(), request.headers.end(), [](const auto& h) {
        return isToken(h.first) && isFieldValue(h.second) && !framesTheRequest(h.first, h.second);
    });
}

QByteArray environment(const char* name) {
    const char* value = std::getenv(name);
    // The value is trimmed, so an unset variable and a blank one count the same.
    return value ? QByteArray(value).trimmed() : QByteArray();
}

QByteArray firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QByteArray value = environment(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// A no_proxy entry ("example.com", ".example.com", an address) that names the host.
bool entryNames(QByteArray entry, QByteArrayView host) {
    // Both "example.com" and ".example.com" match "example.com" and "a.example.com", but not
    // "myexample.com", since a dot must come before the entry.
    if (entry.startsWith('.'))
        entry.remove(0, 1);
    if (entry.startsWith('[') && entry.endsWith(']'))
        entry = entry.mid(1, entry.size() - 2);
    if (entry.isEmpty())
        return false;
    const QByteArray lowerHost = host.toByteArray().toLower();
    entry = entry.toLower();
    return lowerHost == entry || lowerHost.endsWith('.' + entry);
}

bool noProxyNames(QByteArrayView host) {
    const QByteArray list = firstSet({"no_proxy", "NO_PROXY"});
    // "*" counts only as the whole list.
    if (list == "*")
        return true;
    for (QByteArray entry : list.split(',')) {
        entry = entry.trimmed();
        // Address ranges ("10.0.0.0/8") are left to libcurl to judge.
        if (!entry.contains('/') && entryNames(entry, host))
            return true;
    }
    return false;
}

} // namespace

bool ProxyMayApply(QByteArrayView host) {
    // libcurl reads only the lower-case http_proxy (the upper-case one can come from a web
    // request's headers in a CGI program); either counts here, as libcurl then decides.
    const QByteArray proxy = firstSet({"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    return !proxy.isEmpty() && !noProxyNames(host);
}

std::optional<PlainHttpTarget> PlainHttpTargetOf(const HttpRequest& request) {
    // Redirects are checked first, before anything is parsed.
    if (request.followRedirects || !headersAreSendable(request))
        return std::nullopt;
    std::optional<PlainHttpTarget> target = targetOfUrl(request.url);
    if (!target || ProxyMayApply(target->host))
        return std::nullopt;
    return target;
}
