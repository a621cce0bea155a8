#pragma once
// Values as the program's screens, grids and reports show them: the display masks of the datasets
// and layouts ("#,##0.00", "##,##0.000", "#,#00 registros", "#,##0.00%") with Brazilian separators
// whatever the machine, and the default text forms of values without a mask.
#include <QString>
#include <QVariant>

// A number under a mask: "0" and "#" digits, "." the decimal place, "," thousands grouping,
// quoted text and any other character (a "%" too: it is a plain sign here, the value is not
// scaled) as they stand; up to three sections separated by ";". Without a mask a number takes
// its shortest form ("129,9"). Dates print as "dd/mm/yyyy", date-times as "dd/mm/yyyy
// hh:nn:ss" (a date-time at midnight as its date), or under a date mask ("dd/mm/yyyy hh:nn").
// A null prints as empty text.
QString FormataValor(const QVariant& valor, const QString& mascara);
