// How the screens, grids and reports write values: the datasets' masks with Brazilian separators,
// the "%" of a mask as a plain sign, and the default forms of values without a mask.
#include "app/library/u_Formatacao.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TEST(FormataValor, MasksAndDefaultFormsAsTheReportsAndGridsShowThem) {
    // The mask's thousands and decimal marks come out as "." and ",". "#,#00" forces two digits,
    // so 7 becomes 07. "%" is a plain sign, so 42.8571 gives 42,86% and is not multiplied by 100.
    // 2.675 must round to 2,68 even though the double is slightly below 2.675. A midnight
    // date-time drops its time, and "nn" is minutes.
    const struct {
        const char* caso;
        QVariant valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {"quantity total", 3.0, "##,##0.000", "3,000"},
        {"empty total", 0.0, "##,##0.00", "0,00"},
        {"thousands", 33332.8, "##,##0.00", "33.332,80"},
        {"half away from zero", 2.675, "##,##0.00", "2,68"},
        {"count", qint64(1234), "##,##0", "1.234"},
        {"records with two digits at least", qint64(7), "#,#00 registros", "07 registros"},
        {"many records", qint64(1234), "#,#00 registros", "1.234 registros"},
        {"percentage sign only", 42.8571, "#,##0.00%", "42,86%"},
        {"double comma groups once", 1234.5, "#,,##0.00", "1.234,50"},
        {"currency symbol", 99.9, "R$ #,##0.00", "R$ 99,90"},
        {"negative", -1.5, "#,##0.00", "-1,50"},
        {"no mask", 59.9, "", "59,9"},
        {"whole number without mask", 10.0, "", "10"},
        {"integer without mask", qlonglong(42), "", "42"},
        {"short integer under a mask", QVariant::fromValue(short(1234)), "##,##0", "1.234"},
        {"null under a mask", QVariant(), "#,##0.00", ""},
        {"date", QDate(2024, 3, 12), "", "12/03/2024"},
        {"date-time", QDateTime(QDate(2024, 3, 12), QTime(23, 59)), "", "12/03/2024 23:59:00"},
        {"date-time at midnight", QDateTime(QDate(2024, 3, 13), QTime(0, 0)), "", "13/03/2024"},
        {"date-time mask", QDateTime(QDate(2024, 3, 13), QTime(8, 5)), "dd/mm/yyyy hh:nn",
         "13/03/2024 08:05"},
        {"text", QStringLiteral("Ligação"), "", "Ligação"},
    };
    // Each mask is read as UTF-8, so accented text and the real sign keep their characters.
    for (const auto& c : casos)
        EXPECT_EQ(FormataValor(c.valor, QString::fromUtf8(c.mascara)),
                  QString::fromUtf8(c.esperado))
            << c.caso;
}

} // namespace
