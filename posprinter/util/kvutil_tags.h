#pragma once
// The next tag of the printer tag language ("<n>", "</ce>"...) in a byte string.
#include <QByteArray>
#include <QString>

// The first tag at or after position `inicio` (from 1): from the last "<" before the first
// ">" that follows the first "<", so "ab<<e>x" gives "<e>" at 4. The tag comes back in `tag`
// with its ASCII letters lower-cased; the result is its position, 0 (and an empty tag) when
// there is none.
qsizetype AcharProximaTag(const QByteArray& texto, qsizetype inicio, QByteArray& tag);

// Where AcharProximaTag finds the next tag, from the 0-based index `de`, without copying it: the
// 0-based index of its "<" and the index just past its ">"; both -1 when there is none.
struct TKvPosicaoTag {
    qsizetype inicio = -1;
    qsizetype fim = -1;
};
TKvPosicaoTag AcharPosicaoProximaTag(const QByteArray& texto, qsizetype de);

// The text without every tag AcharProximaTag finds.
QString RemoverTags(const QString& texto);
