#pragma once
// Text replacement, line breaks, search and splitting for receipts and DANFE texts.
// Positions count from 1 and 0 means "not found", as callers written for the printer
// routines expect; widths and lengths count 16-bit characters.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// Options of SubstituirOcorrencias, combined with "|".
enum OpcaoSubstituicao : int {
    SubstituirTodas = 1, // every occurrence; otherwise only the first
    IgnorarCaixa = 2,    // compare without regard to case
};

// The single point where a text of the library becomes the program's native string: every
// message, caption and exception text of the printing and NF-e units passes through it.
QString TextoNativo(const QString& texto);

// The text without the characters up to blank (controls and blanks) at both ends.
QString Aparar(const QString& texto);
// The same, stopping at `manter` (a blank or control that belongs to the text's layout).
QString ApararExceto(const QString& texto, QChar manter);

QString SubstituirOcorrencias(const QString& texto, const QString& padrao,
                              const QString& substituto, int opcoes);
// Every occurrence (case-sensitive) replaced by the native text of the replacement.
QString SubstituirSePresente(const QString& texto, const QString& padrao,
                             const QString& substituto);
// CR LF and lone CR become LF, then LF becomes the given line break.
QString TrocarQuebrasDeLinha(const QString& texto, const QString& novaQuebra);
// Lines of at most the width (more only to keep a "<" or "</" with the rest of its tag),
// each ended by LF; a width below 1 breaks only at the text's own line breaks. At most
// maxLinhas lines (0 = no limit); with preencher each line is padded with blanks to the width.
QByteArray QuebrarLinhas(const QByteArray& texto, int largura, int maxLinhas = 0,
                         bool preencher = false);

// Overlapping occurrences count: "aaa" holds "aa" twice.
int ContarOcorrencias(const QString& texto, const QString& sub);
qsizetype PosicaoBytesAPartir(const QByteArray& sub, const QByteArray& texto, qsizetype inicio);
qsizetype UltimaPosicao(const QString& sub, const QString& texto);
QString TextoEntreMarcas(const QString& texto, const QString& abre, const QString& fecha,
                         bool incluirMarcas = false);
// The first candidate (";,|" when none are given) present in the text; a blank otherwise.
QChar DetectarSeparador(const QString& texto, const QString& candidatos = QString());
// Appends the fields of the text to the list and returns how many; only the delimiter
// separates, and the quote character encloses fields that hold it (doubled inside: one quote).
int DividirTexto(const QString& texto, QChar delimitador, QStringList& lista, QChar aspas = u'"');
