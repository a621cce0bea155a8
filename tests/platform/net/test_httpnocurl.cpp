// A plain http request does not load libcurl: the program's start, which makes one before the
// login, must not pay for loading it and the two dozen libraries it brings.
#include "platform/net/kvhttp.h"
#include "tests/platform/net/zzrawserver.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool curlLoaded() {
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(HttpWithoutCurl, APlainRequestLeavesLibcurlUnloaded) {
    ASSERT_FALSE(curlLoaded()) << "this test program must not link libcurl";
    RawServer server([](int fd, const QByteArray&) {
        SendRaw(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/TServerMethodDM.RESTDWPoolerDB1/GetVersoes");
    req.body = "{}";
    req.compressBody = true;
    req.userName = "usuario";
    req.cancel = std::make_shared<HttpCancel>();
    req.progress = [](qint64, qint64, qint64, qint64) { return true; };
    EXPECT_EQ(HttpExecute(req).body, "ok");
    EXPECT_FALSE(curlLoaded());
}

} // namespace
