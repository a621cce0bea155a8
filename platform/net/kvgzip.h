#pragma once
// gzip streams (RFC 1952) for HTTP request and answer bodies: packing a request's body whole,
// and unpacking an answer's body piece by piece as it arrives. Reading a whole stream back is
// DescompactarBytes' work.
#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

#include "posprinter/util/kvexception.h"

class EGzip : public Exception {
public:
    using Exception::Exception;
};

// level 1 (fastest) to 9 (smallest).
QByteArray GzipCompress(QByteArrayView data, int level = 6);

// Unpacks one gzip (or zlib) stream given in pieces of any size.
class GzipInflater {
public:
    // Takes the unpacked bytes; returning false stops the unpacking.
    using Output = std::function<bool(const char* data, qsizetype size)>;

    GzipInflater();
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Unpacks the next piece into `out`; false when `out` refused. Bytes after the stream's
    // end are ignored. Throws EGzip on a corrupt stream.
    bool feed(QByteArrayView data, const Output& out);
    // The stream's end has been read (a stream cut short has not).
    bool finished() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
