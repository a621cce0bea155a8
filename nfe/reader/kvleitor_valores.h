#pragma once
// The reader's conversions of a field's text: dates and times as the layouts write them, the
// places of each numeric field type, and the quick paths for the plain decimals and whole
// numbers nearly every value is.
#include "nfe/reader/kvleitor.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace ValoresDoLeitor {

// Delphi's Copy: characters from the 1-based position, as many as there are.
QString Copiar(const QString& texto, qsizetype posicao, qsizetype quantos);
// The whole number of those characters (TextoParaInteiro).
int Parte(const QString& valor, qsizetype posicao, qsizetype quantos);
// A date whose year, month and day stand at those 1-based positions.
TDateTime LerData(const QString& v, int pAno, int pMes, int pDia, int tamanhoAno = 4);
// "AAAA-MM-DDThh:mm:ss" or "DD/MM/AAAA hh:mm:ss", the seconds optional.
TDateTime LerDataHora(const QString& v);
// "AAAAMMDDhhmmss".
TDateTime LerDataHoraCFe(const QString& v);
// The decimal places of a numeric field type; 0 for the others.
int CasasDoTipo(TpcnTipoCampo tipo);
std::optional<Currency> MoedaSimples(QStringView valor);
// Whether the text is a number as a field holds one: an optional sign, digits and, with
// decimal, one "." or "," among or after them; at least one digit. Anything else (a second
// separator, a letter, a blank inside) is a malformed number, not a number to guess at.
bool NumeroBemEscrito(QStringView valor, bool decimal);
std::optional<double> NumeroSimples(QStringView valor);

} // namespace ValoresDoLeitor
