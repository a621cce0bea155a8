#include "app/library/u_BibliotecaPreenche.h"

#include "posprinter/util/kvutil_preenchimento.h"

namespace {

bool Branco(QChar c) {
    return c == u' ';
}

// Where the first line of `texto` ends: at the last blank within the columns that has a
// character of the text before it; else (one word longer than the line) before the word when
// blanks stand in front of it, at the columns when none do.
qsizetype FimDaLinha(const QString& texto, int colunas) {
    qsizetype primeiro = 0;
    while (primeiro < texto.size() && Branco(texto[primeiro]))
        ++primeiro;
    for (qsizetype i = colunas; i > primeiro; --i)
        if (Branco(texto[i]))
            return i;
    return primeiro > 0 ? primeiro : colunas;
}

} // namespace

QString PreencheEsquerda(const QString& texto, QChar caractere, int largura) {
    // The printing library's padding cuts a longer text; a receipt column never may.
    if (texto.size() >= largura)
        return texto;
    return CompletarEsquerda(texto, largura, caractere);
}

QStringList QuebraEmPalavras(const QString& texto, int colunas) {
    if (colunas < 1)
        return {texto};
    QStringList linhas;
    QString resto = texto;
    while (resto.size() > colunas) {
        qsizetype fim = FimDaLinha(resto, colunas);
        // A character that UTF-16 writes in two units is never split.
        if (resto[fim - 1].isHighSurrogate())
            fim += fim > 1 ? -1 : 1;
        QString linha = resto.left(fim);
        while (!linha.isEmpty() && Branco(linha.back()))
            linha.chop(1);
        if (!linha.isEmpty()) // blanks in front of a word longer than the line
            linhas << linha;
        qsizetype inicio = fim;
        while (inicio < resto.size() && Branco(resto[inicio]))
            ++inicio;
        resto = resto.mid(inicio);
    }
    if (!resto.isEmpty() || linhas.isEmpty())
        linhas << resto;
    return linhas;
}
