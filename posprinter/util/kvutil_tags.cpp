#include "posprinter/util/kvutil_tags.h"

namespace {

struct TagSpan {
    qsizetype begin = -1; // 0-based index of "<", -1 for none
    qsizetype end = -1;   // index just past ">"
};

// Works on QString and QByteArray alike: both have indexOf and lastIndexOf of a character.
template <typename Str> TagSpan findTag(const Str& text, qsizetype from) {
    const qsizetype open = text.indexOf('<', from);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf('>', open + 1);
    if (close < 0)
        return {};
    // A "<" between the two starts the tag instead: "<<e>" holds "<e>".
    return {text.lastIndexOf('<', close - 1), close + 1};
}

} // namespace

TKvPosicaoTag AcharPosicaoProximaTag(const QByteArray& texto, qsizetype de) {
    const TagSpan span = findTag(texto, std::max<qsizetype>(de, 0));
    return {span.begin, span.end};
}

qsizetype AcharProximaTag(const QByteArray& texto, qsizetype inicio, QByteArray& tag) {
    tag.clear();
    const TagSpan span = findTag(texto, std::max<qsizetype>(inicio, 1) - 1);
    if (span.begin < 0)
        return 0;
    tag = texto.mid(span.begin, span.end - span.begin);
    for (char& c : tag)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return span.begin + 1;
}

QString RemoverTags(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    qsizetype from = 0;
    for (TagSpan span = findTag(texto, 0); span.begin >= 0; span = findTag(texto, from)) {
        out.append(QStringView(texto).mid(from, span.begin - from));
        from = span.end;
    }
    out.append(QStringView(texto).mid(from));
    return out;
}
