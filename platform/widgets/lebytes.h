/*
 * Writes unsigned integers of one to eight bytes, and doubles by their raw bit pattern, into a
 * QByteArray in little-endian order whatever the host's byte order.
 */
#pragma once
// Little-endian fields appended to, or patched into, a byte string (binary file formats).
#include <QByteArray>
#include <QtEndian>

#include <cstring>

inline void appendU8(QByteArray& out, quint8 value) {
    out.append(char(value));
}

inline void appendU16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void appendU64(QByteArray& out, quint64 value) {
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

inline void appendF64(QByteArray& out, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU64(out, bits);
}

// Overwrites four bytes in place, as for a size known only after later fields are written; the
// array does not grow, so `at` plus four must lie within `out`.
inline void putU32(QByteArray& out, qsizetype at, quint32 value) {
    qToLittleEndian(value, out.data() + at);
}
