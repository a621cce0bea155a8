#include "platform/net/kvcurl.h"

#include "posprinter/util/kvutil_lib.h"

#include <mutex>

namespace {

CurlLibrary load() {
    CurlLibrary c;
    BuscaFuncoes lookUp("libcurl.so.4");
    lookUp("curl_global_init", c.global_init);
    lookUp("curl_easy_init", c.easy_init);
    lookUp("curl_easy_cleanup", c.easy_cleanup);
    lookUp("curl_easy_setopt", c.easy_setopt);
    lookUp("curl_easy_perform", c.easy_perform);
    lookUp("curl_easy_getinfo", c.easy_getinfo);
    lookUp("curl_easy_strerror", c.easy_strerror);
    lookUp("curl_slist_append", c.slist_append);
    lookUp("curl_slist_free_all", c.slist_free_all);
    lookUp("curl_mime_init", c.mime_init);
    lookUp("curl_mime_free", c.mime_free);
    lookUp("curl_mime_addpart", c.mime_addpart);
    lookUp("curl_mime_data", c.mime_data);
    lookUp("curl_mime_filedata", c.mime_filedata);
    lookUp("curl_mime_type", c.mime_type);
    lookUp("curl_mime_encoder", c.mime_encoder);
    lookUp.ExigeTodas(QStringLiteral("A biblioteca de rede %1 não foi encontrada ou está "
                                     "incompleta (faltam: %2). Reinstale o programa."));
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
