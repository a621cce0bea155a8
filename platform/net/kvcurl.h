#pragma once
// libcurl's functions, looked up when the program first needs them. libcurl brings two dozen
// libraries of its own (TLS, Kerberos, LDAP, SSH...): linked to the program, the system loader
// would map and bind them all before main, the biggest part of the start-up time spent there.
// Plain http requests (the middleware's) go without it (kvhttpplain.h); it loads with the
// first HTTPS request.
#include <curl/curl.h>

struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_mime_init) mime_init = nullptr;
    decltype(&::curl_mime_free) mime_free = nullptr;
    decltype(&::curl_mime_addpart) mime_addpart = nullptr;
    decltype(&::curl_mime_data) mime_data = nullptr;
    decltype(&::curl_mime_filedata) mime_filedata = nullptr;
    decltype(&::curl_mime_type) mime_type = nullptr;
    decltype(&::curl_mime_encoder) mime_encoder = nullptr;
};

// The library's functions, loaded and initialised once by the first call from any thread.
// Throws Exception, in Portuguese, when libcurl is missing or lacks a function.
const CurlLibrary& Curl();
