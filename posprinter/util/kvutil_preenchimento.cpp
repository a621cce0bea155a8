/*
 * Pads, cuts, centres and justifies text to a fixed width, for QString and QByteArray alike
 * through two shared templates. Padding and centring give at most `largura` characters: a longer
 * text keeps its first characters, and a width of zero or less gives empty text.
 */
#include "posprinter/util/kvutil_preenchimento.h"

#include "posprinter/util/kvutil_texto.h"

namespace {

// A text that is too long keeps its left part; otherwise the pad goes after it.
template <typename Str, typename Ch> Str padRight(const Str& text, qsizetype width, Ch pad) {
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.left(width);
    Str out = text;
    out.append(Str(width - text.size(), pad));
    return out;
}

// The pad goes in front, but a text that is too long is still cut at its right end.
template <typename Str, typename Ch> Str padLeft(const Str& text, qsizetype width, Ch pad) {
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.left(width);
    Str out(width - text.size(), pad);
    out.append(text);
    return out;
}

} // namespace

qsizetype ComprimentoTexto(const QString& texto) {
    return texto.size();
}

QString TextoEsquerda(const QString& texto, qsizetype n) {
    return n <= 0 ? QString() : texto.left(n);
}

QString Espacos(qsizetype n) {
    return n <= 0 ? QString() : QString(n, u' ');
}

QString CompletarDireita(const QString& texto, qsizetype largura, QChar preenchimento) {
    return padRight(texto, largura, preenchimento);
}

QString CompletarEsquerda(const QString& texto, qsizetype largura, QChar preenchimento) {
    return padLeft(texto, largura, preenchimento);
}

QByteArray CompletarDireitaBytes(const QByteArray& texto, qsizetype largura, char preenchimento) {
    return padRight(texto, largura, preenchimento);
}

QByteArray CompletarEsquerdaBytes(const QByteArray& texto, qsizetype largura, char preenchimento) {
    return padLeft(texto, largura, preenchimento);
}

QByteArray CentralizarBytes(const QByteArray& texto, qsizetype largura, char preenchimento) {
    if (texto.size() >= largura)
        return largura <= 0 ? QByteArray() : texto.left(largura);
    // The odd pad character goes to the right: "ab" in 7 gets two in front and three behind.
    const qsizetype left = (largura - texto.size()) / 2;
    return CompletarDireitaBytes(QByteArray(left, preenchimento) + texto, largura, preenchimento);
}

QString CompletarZeros(const QString& texto, qsizetype largura) {
    return CompletarEsquerda(Aparar(texto), largura, u'0');
}

QString InteiroComZeros(qint64 valor, qsizetype largura) {
    return CompletarZeros(QString::number(valor), largura);
}

QString RemoverZerosEsquerda(const QString& texto) {
    qsizetype i = 0;
    // Stops before the last character so it is kept: "000" gives "0" and "0070" gives "70".
    while (i + 1 < texto.size() && texto[i] == u'0')
        ++i;
    return texto.mid(i);
}

QString JustificarTexto(const QString& texto, qsizetype largura, QChar separador,
                        QChar preenchimento, bool aparar) {
    // Cut first, so the justified result never exceeds largura.
    QString line = TextoEsquerda(texto, largura);
    if (aparar && line.contains(separador))
        // A separator that is also the pad character is part of the layout and stays.
        line = separador == preenchimento ? ApararExceto(line, separador) : Aparar(line);
    const qsizetype separators = line.count(separador);
    if (separators == 0)
        return CompletarDireita(line, largura, preenchimento);

    // Separators are located before any padding is written, so pad characters equal to the
    // separator are never taken for one.
    const qsizetype fill = largura - (line.size() - separators);
    // The line is never longer than largura, so fill is at least the separator count, and each
    // separator becomes at least one pad character.
    const qsizetype run = fill / separators;
    const qsizetype longer = fill - run * separators; // the last `longer` runs get one more
    QString out;
    out.reserve(largura);
    qsizetype index = 0;
    for (QChar c : std::as_const(line)) {
        if (c != separador) {
            out.append(c);
            continue;
        }
        // Separators are numbered from the right, so the rightmost ones take the remainder. For
        // example, "A B C" in 10 gives fill 7, run 3 and longer 1, which makes "A   B    C".
        const qsizetype fromRight = separators - index++;
        out.resize(out.size() + run + (fromRight <= longer ? 1 : 0), preenchimento);
    }
    return out;
}
