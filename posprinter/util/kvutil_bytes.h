#pragma once
// Bits, bytes and hexadecimal for printer command strings.
#include <QByteArray>
#include <QString>

// The byte of the integer's low 8 bits.
char CaractereDoByte(int valor);

// Bit 0 is the least significant; bits outside 0..31 are never set.
bool TestarBit(quint32 valor, int bit);
void LigarBit(quint32& variavel, int bit);

// `largura` "0"/"1" characters, least significant bit last; 0 or less gives all "0".
QString InteiroParaBinario(qint64 valor, int largura);
// Each "1" adds two to the power of its distance from the right end; other characters add
// nothing.
qint64 BinarioParaInteiro(const QString& texto);

// `bytes` bytes, least significant first: 300 with 2 gives 2C 01. Only the value's low bytes
// are kept; a negative value is taken in two's complement.
QByteArray InteiroParaBytesLE(qint64 valor, int bytes);

// Trimmed text read two hexadecimal digits a byte (an odd last digit is ignored); a pair that
// is not hexadecimal raises EConvertError.
QByteArray HexaParaBytes(const QString& texto);
// The same without raising: false and an empty result instead.
bool TentarHexaParaBytes(const QString& texto, QByteArray& bytes);
// Two upper-case hexadecimal digits a byte.
QString BytesParaHexa(const QByteArray& bytes);

// Each byte combined by exclusive or with the key, repeated; a byte equal to its key byte is
// kept, so no byte becomes zero. An empty text or key returns the text.
QByteArray CifrarXOR(const QByteArray& texto, const QByteArray& chave);
