/*
 * String routines for receipt text. Replacement finds positions with kvbusca::ocorrencias through
 * matchPositions and rebuilds the text with replaceAt; for a case-insensitive search both texts
 * are upper-cased first. Trimming, line breaking, searching and splitting each work on their own.
 * Positions returned to callers count from 1 with 0 for none, while the helpers use 0-based
 * indexes.
 */
#include "posprinter/util/kvutil_texto.h"

#include "posprinter/util/kvutil_busca.h"

#include <algorithm>
#include <vector>

namespace {

// Changes case one character at a time (a surrogate pair counts as one) and keeps every
// character's length, so positions found in the copy index the original text.
QString casePerCharacter(const QString& s, bool upper) {
    QString out(s.size(), Qt::Uninitialized);
    const QChar* src = s.constData();
    QChar* dst = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = src[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && src[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, src[i + 1]);
            const char32_t mapped = upper ? QChar::toUpper(code) : QChar::toLower(code);
            // When the mapped code point fits in one unit, writing it would shorten the text, so
            // the pair is copied unchanged instead; a pair only changes case when its mapping is
            // also a pair.
            const bool keepsLength = QChar::requiresSurrogates(mapped);
            dst[i] = keepsLength ? QChar(QChar::highSurrogate(mapped)) : c;
            dst[i + 1] = keepsLength ? QChar(QChar::lowSurrogate(mapped)) : src[i + 1];
            ++i;
            continue;
        }
        dst[i] = upper ? c.toUpper() : c.toLower();
    }
    return out;
}

bool hasNoCase(const QString& s) {
    // A pattern that neither mapping changes, such as "123-", is searched as written, sparing the
    // two upper-cased copies.
    return casePerCharacter(s, true) == s && casePerCharacter(s, false) == s;
}

// 0-based indexes of the occurrences, non-overlapping, the first only unless all are asked.
std::vector<qsizetype> matchPositions(const QString& haystack, const QString& needle, bool all) {
    std::vector<qsizetype> positions;
    positions.reserve(32);
    kvbusca::ocorrencias(haystack.constData(), haystack.size(), needle.constData(), needle.size(),
                         false, [&](qsizetype i) {
                             positions.push_back(i);
                             // Returning `all` lets the search go on after each match for every
                             // occurrence, or stops it after the first.
                             return all;
                         });
    return positions;
}

QString replaceAt(const QString& text, const std::vector<qsizetype>& positions,
                  qsizetype patternLength, const QString& replacement) {
    const qsizetype r = replacement.size();
    if (r == patternLength) {
        QString out = text;
        QChar* d = out.data();
        for (qsizetype p : positions)
            std::copy_n(replacement.constData(), r, d + p);
        return out;
    }
    const qsizetype count = static_cast<qsizetype>(positions.size());
    // The exact result size: "a-b-c" with "-" replaced by "--" at positions 1 and 3 gives 5 + (2 -
    // 1) * 2 = 7. The positions must be ascending and must not overlap, as matchPositions returns
    // them.
    QString out(text.size() + (r - patternLength) * count, Qt::Uninitialized);
    QChar* d = out.data();
    const QChar* src = text.constData();
    qsizetype from = 0;
    for (qsizetype p : positions) {
        d = std::copy(src + from, src + p, d);
        d = std::copy_n(replacement.constData(), r, d);
        from = p + patternLength;
    }
    std::copy(src + from, src + text.size(), d);
    return out;
}

bool isBlankOrControl(QChar c) {
    // Every code up to 0x20, so tab, CR, LF and the space all count, but a no-break space does
    // not.
    return c.unicode() <= 0x20;
}

template <typename Pred> QString trimWhile(const QString& text, Pred removable) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && removable(text[b]))
        ++b;
    while (e > b && removable(text[e - 1]))
        --e;
    // When there is nothing to trim, the text itself is returned instead of a copy.
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

// Where the next line of QuebrarLinhas ends (0-based, exclusive, from `start`), never past an
// LF or the end of the text.
qsizetype lineEnd(const QByteArray& t, qsizetype start, int width) {
    const qsizetype rest = t.size() - start;
    const qsizetype lf = t.indexOf('\n', start);
    const qsizetype lfAt = lf < 0 ? rest : lf - start;
    if (width < 1 || lfAt <= width)
        return lfAt;
    qsizetype cut = width;
    // A width break right after "<" or "</" would split a tag: keep two more characters.
    const char* p = t.constData() + start;
    // Example with width 5: "abcd<b>x" has "<" at index 4, so the cut moves to 7 and the line is
    // "abcd<b>"; the move never goes past the next LF.
    if (p[cut - 1] == '<' || (cut >= 2 && p[cut - 2] == '<' && p[cut - 1] == '/'))
        cut = std::min(cut + 2, lfAt);
    return cut;
}

} // namespace

QString TextoNativo(const QString& texto) {
    return texto;
}

QString Aparar(const QString& texto) {
    return trimWhile(texto, isBlankOrControl);
}

QString ApararExceto(const QString& texto, QChar manter) {
    return trimWhile(texto, [manter](QChar c) { return c != manter && isBlankOrControl(c); });
}

QString SubstituirOcorrencias(const QString& texto, const QString& padrao,
                              const QString& substituto, int opcoes) {
    // An empty text gives an empty result, and an empty pattern leaves the text unchanged, before
    // any search.
    if (texto.isEmpty())
        return {};
    if (padrao.isEmpty())
        return texto;
    // Case-insensitive matching runs on upper-cased copies of the text and the pattern;
    // casePerCharacter keeps lengths, so the positions found there index the original text, whose
    // own characters are kept around each match.
    const bool ignoreCase = (opcoes & IgnorarCaixa) && !hasNoCase(padrao);
    const std::vector<qsizetype> positions =
        ignoreCase ? matchPositions(casePerCharacter(texto, true), casePerCharacter(padrao, true),
                                    opcoes & SubstituirTodas)
                   : matchPositions(texto, padrao, opcoes & SubstituirTodas);
    if (positions.empty())
        return texto;
    return replaceAt(texto, positions, padrao.size(), substituto);
}

QString SubstituirSePresente(const QString& texto, const QString& padrao,
                             const QString& substituto) {
    if (padrao.isEmpty() || !texto.contains(padrao))
        return texto;
    return SubstituirOcorrencias(texto, padrao, TextoNativo(substituto), SubstituirTodas);
}

QString TrocarQuebrasDeLinha(const QString& texto, const QString& novaQuebra) {
    if (Aparar(texto).isEmpty())
        return texto;
    QString t = texto;
    // CR LF must go first: replacing lone CRs first would turn each CR LF into two LFs.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    if (novaQuebra != QLatin1String("\n"))
        t.replace(u'\n', novaQuebra);
    return t;
}

QByteArray QuebrarLinhas(const QByteArray& texto, int largura, int maxLinhas, bool preencher) {
    QByteArray t = texto;
    t.replace("\r\n", "\n");
    QByteArray out;
    out.reserve(t.size() + t.size() / std::max(largura, 1) + 1);
    qsizetype start = 0;
    int lines = 0;
    while (start < t.size() && (maxLinhas <= 0 || lines < maxLinhas)) {
        const qsizetype cut = lineEnd(t, start, largura);
        out.append(t.constData() + start, cut);
        if (preencher && cut < largura)
            out.append(largura - cut, ' ');
        out.append('\n');
        ++lines;
        start += cut;
        // Only the LF that ended the line is consumed; a line cut by width leaves no LF to skip,
        // so the next line starts right at the cut.
        if (start < t.size() && t[start] == '\n')
            ++start;
    }
    // An empty text still yields one line, padded to the width when padding is asked.
    if (out.isEmpty()) {
        if (preencher && largura > 0)
            out.append(largura, ' ');
        out.append('\n');
    }
    return out;
}

int ContarOcorrencias(const QString& texto, const QString& sub) {
    int count = 0;
    // The true argument asks for overlapping matches, as the header's "aaa" example needs.
    kvbusca::ocorrencias(texto.constData(), texto.size(), sub.constData(), sub.size(), true,
                         [&](qsizetype) {
                             ++count;
                             return true;
                         });
    return count;
}

qsizetype PosicaoBytesAPartir(const QByteArray& sub, const QByteArray& texto, qsizetype inicio) {
    // The start counts from 1, and values below 1 act as 1. Example: "b" in "abcb" from 3 searches
    // "cb", finds index 1 there, and returns 2 + 1 + 1 = 4.
    const qsizetype from = std::max<qsizetype>(inicio, 1) - 1;
    if (from >= texto.size())
        return 0;
    qsizetype found = 0;
    kvbusca::ocorrencias(texto.constData() + from, texto.size() - from, sub.constData(), sub.size(),
                         false, [&](qsizetype i) {
                             found = from + i + 1;
                             return false;
                         });
    return found;
}

qsizetype UltimaPosicao(const QString& sub, const QString& texto) {
    qsizetype last = 0;
    kvbusca::ocorrencias(texto.constData(), texto.size(), sub.constData(), sub.size(), true,
                         [&](qsizetype i) {
                             // Each match overwrites the one before, so the result is the final
                             // one, 1-based: "aa" in "aaa" gives 2 because matches may overlap.
                             last = i + 1;
                             return true;
                         });
    return last;
}

QString TextoEntreMarcas(const QString& texto, const QString& abre, const QString& fecha,
                         bool incluirMarcas) {
    if (abre.isEmpty() || fecha.isEmpty())
        return {};
    // Only the first opening mark counts, and the closing mark is searched after it: "x[a]y" with
    // "[" and "]" gives "a", or "[a]" with the marks.
    const qsizetype open = texto.indexOf(abre);
    if (open < 0)
        return {};
    const qsizetype inner = open + abre.size();
    const qsizetype close = texto.indexOf(fecha, inner);
    if (close < 0)
        return {};
    return incluirMarcas ? texto.mid(open, close + fecha.size() - open)
                         : texto.mid(inner, close - inner);
}

QChar DetectarSeparador(const QString& texto, const QString& candidatos) {
    const QString lista = candidatos.isEmpty() ? QStringLiteral(";,|") : candidatos;
    // Candidates are tried in their own order, not by where they occur in the text: "a,b;c" with
    // ";,|" gives ";".
    for (QChar c : lista)
        if (texto.contains(c))
            return c;
    return u' ';
}

int DividirTexto(const QString& texto, QChar delimitador, QStringList& lista, QChar aspas) {
    if (texto.isEmpty())
        return 0;
    const qsizetype n = texto.size();
    int count = 0;
    qsizetype i = 0;
    while (true) {
        QString field;
        // A quote is special only as a field's first character; a null aspas turns quoting off.
        if (aspas != QChar() && i < n && texto[i] == aspas) {
            // Quoted: up to the closing quote (a doubled quote is one quote), then anything
            // up to the delimiter still belongs to the field.
            ++i;
            while (i < n) {
                if (texto[i] == aspas) {
                    if (i + 1 < n && texto[i + 1] == aspas) {
                        field += aspas;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += texto[i++];
            }
        }
        // After a quoted part, the delimiter is searched past the closing quote: `"a""b"c,d` with
        // "," gives the fields `a"bc` and "d". With an unclosed quote, the field runs to the
        // text's end.
        const qsizetype end = texto.indexOf(delimitador, i);
        const qsizetype stop = end < 0 ? n : end;
        field += QStringView(texto).mid(i, stop - i);
        lista.append(field);
        ++count;
        // A trailing delimiter still yields a last, empty field: "a," gives two fields.
        if (end < 0)
            return count;
        i = end + 1;
    }
}
