#pragma once
// What the HTTP tests share about requests that fail.
#include "platform/net/kvhttp.h"

#include <gtest/gtest.h>

// The failure a request raises (a test failure when it raises none).
inline EHttp FailureOf(const HttpRequest& req) {
    try {
        HttpExecute(req);
    } catch (const EHttp& e) {
        return e;
    }
    ADD_FAILURE() << "no failure for " << req.url.toStdString();
    return EHttp({}, {}, 0);
}
