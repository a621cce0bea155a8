// Checks the leak suppressions of scripts/sanitize (scripts/lsan.supp) on one system library
// the program uses (the argument names it): what the library keeps for itself stays hidden,
// while an object of ours forgotten there, or a block we forget in a callback the library
// runs, is reported. Each library is opened by name, as the program opens libcurl and libcups.
// Runs under AddressSanitizer with the LSAN_OPTIONS of scripts/sanitize; exits 0 when both
// hold, at every optimisation level.
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace {

template <typename Function> Function symbol(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* found = handle ? dlsym(handle, name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "%s: %s not found\n", library, name);
        std::_Exit(2);
    }
    return reinterpret_cast<Function>(found);
}

// A block is forgotten through a volatile pointer, so the compiler keeps its allocation.
void* volatile kept = nullptr;
void forget(void* block) {
    kept = block;
    kept = nullptr;
}

// A file for libcurl to read by a file:// URL: no server is needed to run its callbacks.
const char* const kUrl = "file:///proc/self/cmdline";
using WriteCallback = size_t (*)(char*, size_t, size_t, void*);

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t forgetfulWrite(char*, size_t size, size_t count, void*) {
    forget(std::malloc(64));
    return size * count;
}

// libcurl's option numbers (curl/curl.h).
constexpr int kCurlUrl = 10002;
constexpr int kCurlWriteFunction = 20011;

void* curlHandle() {
    using GlobalInit = int (*)(long);
    using EasyInit = void* (*)();
    static const bool initialised =
        symbol<GlobalInit>("libcurl.so.4", "curl_global_init")(3 /* CURL_GLOBAL_ALL */) == 0;
    (void)initialised;
    return symbol<EasyInit>("libcurl.so.4", "curl_easy_init")();
}

void curlTransfer(WriteCallback write) {
    using SetOpt = int (*)(void*, int, ...);
    using Perform = int (*)(void*);
    using Cleanup = void (*)(void*);
    void* curl = curlHandle();
    const auto setopt = symbol<SetOpt>("libcurl.so.4", "curl_easy_setopt");
    setopt(curl, kCurlUrl, kUrl);
    setopt(curl, kCurlWriteFunction, write);
    symbol<Perform>("libcurl.so.4", "curl_easy_perform")(curl);
    symbol<Cleanup>("libcurl.so.4", "curl_easy_cleanup")(curl);
}

void useCurl() {
    curlTransfer(discard);
}
void forgetCurlHandle() {
    forget(curlHandle());
}
void forgetInCurlCallback() {
    curlTransfer(forgetfulWrite);
}

struct CupsOption {
    char* name;
    char* value;
};
using CupsAddOption = int (*)(const char*, const char*, int, CupsOption**);

void useCups() {
    using FreeOptions = void (*)(int, CupsOption*);
    using Server = const char* (*)();
    symbol<Server>("libcups.so.2", "cupsServer")();
    CupsOption* options = nullptr;
    const int count =
        symbol<CupsAddOption>("libcups.so.2", "cupsAddOption")("copies", "1", 0, &options);
    symbol<FreeOptions>("libcups.so.2", "cupsFreeOptions")(count, options);
}
void forgetCupsOptions() {
    CupsOption* options = nullptr;
    symbol<CupsAddOption>("libcups.so.2", "cupsAddOption")("copies", "1", 0, &options);
    forget(options);
}

using SslMethod = const void* (*)();
using SslCtxNew = void* (*)(const void*);

void* sslContext() {
    return symbol<SslCtxNew>("libssl.so.3", "SSL_CTX_new")(
        symbol<SslMethod>("libssl.so.3", "TLS_client_method")());
}
void useSsl() {
    using CtxFree = void (*)(void*);
    symbol<CtxFree>("libssl.so.3", "SSL_CTX_free")(sslContext());
}
void forgetSslContext() {
    forget(sslContext());
}

void useCrypto() {
    using DigestNew = void* (*)();
    using DigestFree = void (*)(void*);
    symbol<DigestFree>("libcrypto.so.3",
                       "EVP_MD_CTX_free")(symbol<DigestNew>("libcrypto.so.3", "EVP_MD_CTX_new")());
}
void forgetDigest() {
    using DigestNew = void* (*)();
    forget(symbol<DigestNew>("libcrypto.so.3", "EVP_MD_CTX_new")());
}

void useGnutls() {
    using Init = int (*)();
    symbol<Init>("libgnutls.so.30", "gnutls_global_init")();
}
void forgetGnutlsCredentials() {
    using Allocate = int (*)(void**);
    void* credentials = nullptr;
    symbol<Allocate>("libgnutls.so.30", "gnutls_certificate_allocate_credentials")(&credentials);
    forget(credentials);
}

void useP11Kit() {
    using UriNew = void* (*)();
    using UriFree = void (*)(void*);
    symbol<UriFree>("libp11-kit.so.0",
                    "p11_kit_uri_free")(symbol<UriNew>("libp11-kit.so.0", "p11_kit_uri_new")());
}
void forgetP11KitUri() {
    using UriNew = void* (*)();
    forget(symbol<UriNew>("libp11-kit.so.0", "p11_kit_uri_new")());
}

using FcPatternCreate = void* (*)();
void useFontconfig() {
    using PatternDestroy = void (*)(void*);
    symbol<PatternDestroy>("libfontconfig.so.1", "FcPatternDestroy")(
        symbol<FcPatternCreate>("libfontconfig.so.1", "FcPatternCreate")());
}
void forgetFontconfigPattern() {
    forget(symbol<FcPatternCreate>("libfontconfig.so.1", "FcPatternCreate")());
}

using DbusMethodCall = void* (*)(const char*, const char*, const char*, const char*);
void* dbusMessage() {
    return symbol<DbusMethodCall>("libdbus-1.so.3", "dbus_message_new_method_call")(
        "org.bluez", "/", "org.freedesktop.DBus.Introspectable", "Introspect");
}
void useDbus() {
    using Unref = void (*)(void*);
    symbol<Unref>("libdbus-1.so.3", "dbus_message_unref")(dbusMessage());
}
void forgetDbusMessage() {
    forget(dbusMessage());
}

// glib runs callbacks of its main loop, as it runs Qt's event dispatcher.
using GSourceFunc = int (*)(void*);
int forgetfulIdle(void*) {
    forget(std::malloc(64));
    return 0; // G_SOURCE_REMOVE
}
int quietIdle(void*) {
    return 0;
}
void runIdle(GSourceFunc callback) {
    using IdleAdd = unsigned (*)(GSourceFunc, void*);
    using Iteration = int (*)(void*, int);
    symbol<IdleAdd>("libglib-2.0.so.0", "g_idle_add")(callback, nullptr);
    symbol<Iteration>("libglib-2.0.so.0", "g_main_context_iteration")(nullptr, 0);
}
void useGlib() {
    runIdle(quietIdle);
}
void forgetInGlibCallback() {
    runIdle(forgetfulIdle);
}

struct Case {
    std::string_view name;
    void (*use)();
    void (*forget)();
};

// The object is forgotten on a thread of its own, ended before the check: a copy of its pointer
// left in a register or a dead stack slot (where unoptimised or inlined code leaves one, and
// where the check's own frames then lie) would keep it reachable. The check does not look at
// the stack of a thread that has ended.
void forgetOnAnEndedThread(void (*forget)()) {
    std::thread(forget).join();
}
const Case kCases[] = {
    {"curl", useCurl, forgetCurlHandle},     {"curl-callback", useCurl, forgetInCurlCallback},
    {"cups", useCups, forgetCupsOptions},    {"ssl", useSsl, forgetSslContext},
    {"crypto", useCrypto, forgetDigest},     {"gnutls", useGnutls, forgetGnutlsCredentials},
    {"p11-kit", useP11Kit, forgetP11KitUri}, {"fontconfig", useFontconfig, forgetFontconfigPattern},
    {"dbus", useDbus, forgetDbusMessage},    {"glib-callback", useGlib, forgetInGlibCallback},
};

} // namespace

int main(int argc, char** argv) {
    const std::string_view wanted = argc > 1 ? argv[1] : "";
    for (const Case& c : kCases) {
        if (c.name != wanted)
            continue;
        c.use();
        if (__lsan_do_recoverable_leak_check() != 0) {
            std::fprintf(stderr, "%s: what the library keeps for itself is reported\n", argv[1]);
            return 1;
        }
        forgetOnAnEndedThread(c.forget);
        if (__lsan_do_recoverable_leak_check() == 0) {
            std::fprintf(stderr, "%s: the forgotten object is not reported\n", argv[1]);
            return 1;
        }
        std::printf("%s: only the forgotten object is reported\n", argv[1]);
        std::fflush(stdout);
        // The check at exit would report that object once more and fail the run.
        _exit(0);
    }
    std::fprintf(stderr, "usage: leak_probe <library case>\n");
    return 2;
}
