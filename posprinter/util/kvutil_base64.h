#pragma once
// Base64 with the RFC 4648 alphabet and "=" padding, as the connection settings file and the
// printer's image settings store it. Decoding never fails: a character outside the alphabet
// counts as zero, and a partial final group yields the whole bytes it completes.
#include <QByteArray>

QByteArray Base64Codifica(const QByteArray& bytes);
QByteArray Base64Decodifica(const QByteArray& text);
