#pragma once
// The reader's conversions of a field's text: dates and times as the layouts write them, the
// places of each numeric field type, and the quick paths for the plain decimals and whole
// numbers nearly every value is.
#include "nfe/reader/kvleitor.h"

#include <QString>
#include <QStringView>

#include <limits>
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
std::optional<double> NumeroSimples(QStringView valor);

// The digits of the value as a whole number; 0 when there are none or too many.
template <typename T> T InteiroDosDigitos(QStringView valor) {
    qint64 n = 0;
    bool algum = false;
    for (QChar c : valor) {
        if (c < u'0' || c > u'9')
            continue;
        algum = true;
        if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, c.unicode() - u'0', &n))
            return 0;
    }
    if (!algum || n > std::numeric_limits<T>::max())
        return 0;
    return static_cast<T>(n);
}

} // namespace ValoresDoLeitor
