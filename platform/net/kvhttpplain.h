#pragma once
// The program's own transport for plain http requests (kvhttpurl.h says which ones): POSIX
// sockets, one connection per request, closed after it. It behaves for its callers as libcurl
// does: the same answers, the same failures with the same codes, progress, cancelling and
// time limits.
#include "platform/net/kvhttp.h"
#include "platform/net/kvhttpurl.h"

HttpResponse PlainHttpExecute(const HttpRequest& request, const PlainHttpTarget& target);
