#pragma once
// gzip streams (RFC 1952) for HTTP request and answer bodies; reading them back is
// DescompactarBytes' work (libcurl unpacks the answers the program receives).
#include <QByteArray>
#include <QByteArrayView>

#include "posprinter/util/kvexception.h"

class EGzip : public Exception {
public:
    using Exception::Exception;
};

// level 1 (fastest) to 9 (smallest).
QByteArray GzipCompress(QByteArrayView data, int level = 6);
