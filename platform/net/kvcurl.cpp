#include "platform/net/kvcurl.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_lib.h"

#include <QStringList>

#include <mutex>

namespace {

constexpr char kLibrary[] = "libcurl.so.4";

template <class F> void lookUp(const char* name, F& function, QStringList& missing) {
    if (!CarregarFuncaoBiblioteca(kLibrary, name, function))
        missing << QString::fromLatin1(name);
}

CurlLibrary load() {
    CurlLibrary c;
    QStringList missing;
    lookUp("curl_global_init", c.global_init, missing);
    lookUp("curl_easy_init", c.easy_init, missing);
    lookUp("curl_easy_cleanup", c.easy_cleanup, missing);
    lookUp("curl_easy_setopt", c.easy_setopt, missing);
    lookUp("curl_easy_perform", c.easy_perform, missing);
    lookUp("curl_easy_getinfo", c.easy_getinfo, missing);
    lookUp("curl_easy_strerror", c.easy_strerror, missing);
    lookUp("curl_slist_append", c.slist_append, missing);
    lookUp("curl_slist_free_all", c.slist_free_all, missing);
    lookUp("curl_mime_init", c.mime_init, missing);
    lookUp("curl_mime_free", c.mime_free, missing);
    lookUp("curl_mime_addpart", c.mime_addpart, missing);
    lookUp("curl_mime_data", c.mime_data, missing);
    lookUp("curl_mime_filedata", c.mime_filedata, missing);
    lookUp("curl_mime_type", c.mime_type, missing);
    lookUp("curl_mime_encoder", c.mime_encoder, missing);
    if (!missing.isEmpty())
        throw Exception(QStringLiteral("A biblioteca de rede %1 não foi encontrada ou está "
                                       "incompleta (faltam: %2). Reinstale o programa.")
                            .arg(QLatin1String(kLibrary), missing.join(QStringLiteral(", "))));
    // Not thread-safe by libcurl's rules, hence here, once, before any handle exists.
    c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
}

} // namespace

const CurlLibrary& Curl() {
    // A failed load is tried again by the next call (std::call_once does when the call throws).
    static std::once_flag once;
    static CurlLibrary library;
    std::call_once(once, [] { library = load(); });
    return library;
}
