#pragma once
// Padding, centring, zero filling and the justification of receipt and DANFE lines.
// A text longer than the width is cut to its first width characters.
#include <QByteArray>
#include <QChar>
#include <QString>

qsizetype ComprimentoTexto(const QString& texto);
QString TextoEsquerda(const QString& texto, qsizetype n);
QString Espacos(qsizetype n);

QString CompletarDireita(const QString& texto, qsizetype largura, QChar preenchimento = u' ');
QString CompletarEsquerda(const QString& texto, qsizetype largura, QChar preenchimento = u' ');
QByteArray CompletarDireitaBytes(const QByteArray& texto, qsizetype largura,
                                 char preenchimento = ' ');
QByteArray CompletarEsquerdaBytes(const QByteArray& texto, qsizetype largura,
                                  char preenchimento = ' ');
// Half the missing width (rounded down) in front, the rest behind.
QByteArray CentralizarBytes(const QByteArray& texto, qsizetype largura, char preenchimento = ' ');

QString CompletarZeros(const QString& texto, qsizetype largura);
QString InteiroComZeros(qint64 valor, qsizetype largura);
// "000" gives "0": the last character always stays.
QString RemoverZerosEsquerda(const QString& texto);

// Fits one line to exactly the width: the separators mark where the pad characters go, the
// runs as even as possible with the longer ones at the right. A line without separators is
// padded on the right.
QString JustificarTexto(const QString& texto, qsizetype largura, QChar separador = u'|',
                        QChar preenchimento = u' ', bool aparar = false);
