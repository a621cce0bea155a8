#pragma once
// Decompression of gzip, zlib or zip data, told apart by their leading bytes.
#include "posprinter/util/kvexception.h"

#include <QByteArray>
#include <QIODevice>

// Data in none of the three formats, or damaged data.
class EKvDescompactar : public Exception {
public:
    using Exception::Exception;
};

// The decompressed bytes: a gzip stream (its members joined), a zlib stream, or the first
// file of a zip archive.
QByteArray DescompactarBytes(const QByteArray& dados);
// DescompactarBytes over the rest of a stream.
QByteArray DescompactarStream(QIODevice& stream);
