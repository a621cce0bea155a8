/*
 * Character tests on ASCII digits and letters are combined into whole-text checks and filters. The
 * filters share keepOnly, which copies the characters a predicate accepts in their order. The
 * checks share allOf, which holds for an empty text, so only EhSoDigitos and EhBase64 reject an
 * empty text explicitly.
 */
#include "posprinter/util/kvutil_testes.h"

#include "posprinter/util/kvutil_texto.h"

#include <algorithm>
#include <bitset>

namespace {

template <typename Pred> QString keepOnly(const QString& text, Pred keep) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (keep(c))
            out.append(c);
    return out;
}

template <typename Pred> bool allOf(QStringView text, Pred pred) {
    return std::all_of(text.begin(), text.end(), pred);
}

} // namespace

bool TextoVazio(const QString& texto) {
    return texto.isEmpty();
}

bool TextoPreenchido(const QString& texto) {
    return !TextoVazio(texto);
}

QString TextoOuAlternativo(const QString& texto, const QString& alternativo, bool aparar) {
    // Only the emptiness test uses the trimmed text; a text that passes comes back untrimmed, so "
    // a " is returned as "  a ".
    return TextoVazio(aparar ? Aparar(texto) : texto) ? alternativo : texto;
}

bool EhZero(double valor) {
    // An exact comparison: a tiny nonzero value such as 1e-300 does not count as zero.
    return valor == 0.0;
}

bool DiferenteDeZero(double valor) {
    return !EhZero(valor);
}

bool InteiroEhZero(qint64 valor) {
    return valor == 0;
}

bool EhDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool EhLetra(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool EhLetraOuDigito(QChar c) {
    return EhLetra(c) || EhDigito(c);
}

bool EhDigitoHexa(QChar c) {
    return EhDigito(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool EhDigitoBinario(QChar c) {
    return c == u'0' || c == u'1';
}

bool EhCaractereBase64(QChar c) {
    return EhLetraOuDigito(c) || c == u'+' || c == u'/';
}

bool EhSoDigitos(const QString& texto) {
    return !texto.isEmpty() && allOf(texto, EhDigito);
}

bool EhAlfanumerico(const QString& texto) {
    return allOf(texto, EhLetraOuDigito);
}

bool EhHexa(const QString& texto) {
    return allOf(texto, EhDigitoHexa);
}

bool EhBinario(const QString& texto) {
    return allOf(texto, EhDigitoBinario);
}

bool EhBase64(const QString& texto) {
    const qsizetype n = texto.size();
    // Example "QQ==": length 4, the loop strips two "=" leaving a body of 2, so the padding count
    // of 2 passes and "QQ" is checked; "Q===" has three "=" and "====" four, and both are
    // rejected.
    if (n == 0 || n % 4 != 0)
        return false;
    qsizetype body = n;
    while (body > 0 && texto[body - 1] == u'=')
        --body;
    return n - body <= 2 && allOf(QStringView(texto).left(body), EhCaractereBase64);
}

QString SomenteDigitos(const QString& texto) {
    return keepOnly(texto, EhDigito);
}

QString SomenteLetrasEDigitos(const QString& texto) {
    return keepOnly(texto, EhLetraOuDigito);
}

QString SomenteCaracteres(const QString& texto, const QString& conjunto) {
    // One bit per code from 0 to 255; characters of the set above 255 are dropped here, and the
    // test below rejects such characters of the text before it indexes the bitset.
    std::bitset<256> set;
    for (QChar c : conjunto)
        if (c.unicode() < 256)
            set.set(c.unicode());
    return keepOnly(texto, [&](QChar c) { return c.unicode() < 256 && set.test(c.unicode()); });
}
