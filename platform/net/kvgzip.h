#pragma once
// gzip streams (RFC 1952) for HTTP bodies in both directions.
#include <QByteArray>
#include <QByteArrayView>

#include "posprinter/kvexception.h"

class EGzip : public Exception {
public:
    using Exception::Exception;
};

// level 1 (fastest) to 9 (smallest).
QByteArray GzipCompress(QByteArrayView data, int level = 6);
// Throws EGzip on a damaged or truncated stream.
QByteArray GzipDecompress(QByteArrayView data);
