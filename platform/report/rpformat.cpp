/*
 * Turns report values into text with comma decimals, dot thousands and day-first dates.
 * defaultReportFormat picks the treatment by value type, and a picture format applies only to
 * numbers. The slot holds the function that reports call.
 */
#include "platform/report/rpformat.h"

#include "posprinter/util/kvutil_variante.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

// Inserts a dot every three digits from the right, so 1234567 becomes 1.234.567.
QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

// Decimals are the 0 or # signs after the first dot, and a comma before that dot turns on
// grouping. For example, 1234.565 with #,##0.00 has 2 decimals; the product prints as 123456.5,
// rounds to 123457 and gives 1.234,57.
QString formatNumber(double value, const QString& format) {
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1;
             i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#'));
             ++i)
            ++decimals;
    const bool grouping = format.left(dot < 0 ? format.size() : dot).contains(QLatin1Char(','));
    // Round the decimal value the reader sees: scale, round half away from zero on the
    // shortest decimal text of the scaled value.
    const double scaled =
        std::round(QString::number(value * std::pow(10.0, decimals), 'g', 15).toDouble());
    const bool negative = scaled < 0;
    QString digits = QString::number(std::fabs(scaled), 'f', 0);
    // Padding keeps a digit before the comma, so 5 with two decimals becomes 005, printed as 0,05.
    while (digits.size() <= decimals)
        digits.prepend(QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - decimals);
    const QString fracPart = digits.right(decimals);
    if (grouping)
        intPart = groupThousands(intPart);
    QString text = intPart;
    if (decimals > 0)
        text += QLatin1Char(',') + fracPart;
    if (negative && scaled != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Floating values print with up to 15 significant digits and a comma; other numbers use QVariant's
// text.
QString plainNumber(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        QString s = QString::number(v.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return v.toString();
}

} // namespace

bool isNumericValue(const QVariant& value) {
    return VarianteNumerica(value);
}

QString defaultReportFormat(const QVariant& value, const QString& format) {
    // An empty value prints as a formatted zero only when it counts as numeric and has a format.
    if (!value.isValid() || value.isNull())
        return isNumericValue(value) && !format.isEmpty() ? formatNumber(0, format) : QString();
    if (isNumericValue(value))
        return format.isEmpty() ? plainNumber(value) : formatNumber(value.toDouble(), format);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

namespace {
// The default is set on first use. reportFormatter returns a reference to this slot, and an empty
// function passed to setReportFormatter restores the default.
ReportFormatter& formatterSlot() {
    static ReportFormatter f = defaultReportFormat;
    return f;
}
} // namespace

void setReportFormatter(ReportFormatter formatter) {
    formatterSlot() = formatter ? std::move(formatter) : ReportFormatter(defaultReportFormat);
}

const ReportFormatter& reportFormatter() {
    return formatterSlot();
}
