#pragma once
// How report values become text. The application plugs in the printing library's Delphi-style
// masks; the default below covers the common cases with Brazilian separators.
#include <QString>
#include <QVariant>

#include <functional>

// (value, display format) -> text. An empty format asks for the value's default text form.
using ReportFormatter = std::function<QString(const QVariant& value, const QString& format)>;

// The formatter every report uses unless it has its own; setting an empty function restores
// the default.
void setReportFormatter(ReportFormatter formatter);
const ReportFormatter& reportFormatter();

// Whether the value holds one of the number types the formatters format as numbers (the
// integer types and floating point; a null of those types too).
bool isNumericValue(const QVariant& value);

// The default: numbers with a numeric mask ("##,##0.00", "0.000", ",0.00": the digits after "."
// give the decimals, a "," asks for thousands grouping) use "," as decimal and "." as thousands
// separator, rounding the decimal value half away from zero; numbers without a format print in
// their shortest form with a decimal comma; dates print as "DD/MM/YYYY", date-times as
// "DD/MM/YYYY hh:nn:ss" (a date-time at midnight as a date), times as "hh:nn:ss"; anything
// else as its text.
QString defaultReportFormat(const QVariant& value, const QString& format);
