/*
 * Turns a QVariant into display text. Numbers go to the printing library's mask formatting after
 * each unquoted "%" is quoted. Dates and date-times go through the regional date formatting with a
 * default mask by type, times are placed on a fixed date first, and any other type uses its own
 * text form.
 */
#include "app/library/u_Formatacao.h"

#include "platform/report/rpformat.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_regional.h"

#include <QDate>
#include <QDateTime>

namespace {

// The printing library reads "%" as "scale by 100"; the datasets' masks mean the sign alone,
// so every "%" outside quotes is quoted.
QString PercentualLiteral(const QString& mascara) {
    QString resultado;
    QChar aspa;
    for (const QChar c : mascara) {
        // Inside quotes, characters are copied until the same quote closes them.
        if (!aspa.isNull()) {
            if (c == aspa)
                aspa = QChar();
        } else if (c == u'\'' || c == u'"') {
            aspa = c;
        } else if (c == u'%') {
            // "#,##0.00%" becomes "#,##0.00'%'".
            resultado += QStringLiteral("'%'");
            continue;
        }
        resultado += c;
    }
    return resultado;
}

QString FormataNumero(double valor, const QString& mascara) {
    if (mascara.isEmpty())
        return FormatarNumeroGeral(valor, FormatoRegionalAtual());
    return FormatarNumeroComMascara(valor, PercentualLiteral(mascara), FormatoRegionalAtual());
}

QString FormataDataHora(const QDateTime& valor, const QString& mascara) {
    QString efetiva = mascara;
    if (efetiva.isEmpty()) {
        // A time of exactly midnight prints the date only.
        efetiva = valor.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                              : QStringLiteral("dd/mm/yyyy hh:nn:ss");
    }
    return FormatarDataHoraComMascara(DataHoraDeQDateTime(valor), efetiva, FormatoRegionalAtual());
}

} // namespace

QString FormataValor(const QVariant& valor, const QString& mascara) {
    // Checked first, so a null number prints as empty text before any type switch.
    if (isNumericValue(valor))
        return valor.isNull() ? QString() : FormataNumero(valor.toDouble(), mascara);
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::QDate:
        // A date becomes midnight, so without a mask it takes the date-only form.
        return FormataDataHora(QDateTime(valor.toDate(), QTime(0, 0)), mascara);
    case QMetaType::QDateTime:
        return FormataDataHora(valor.toDateTime(), mascara);
    case QMetaType::QTime:
        // A time alone is put on 1899-12-30; the default mask prints only the time.
        return FormatarDataHoraComMascara(
            DataHoraDeQDateTime(QDateTime(QDate(1899, 12, 30), valor.toTime())),
            mascara.isEmpty() ? QStringLiteral("hh:nn:ss") : mascara, FormatoRegionalAtual());
    default:
        // Any other type takes QVariant's own text.
        return valor.toString();
    }
}
