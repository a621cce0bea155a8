// The grid's display masks as Excel number formats: what Excel shows must be what the grid
// shows (grouping without scaling, literal text, a "%" that is only a sign, minutes).
#include "platform/widgets/xlsformat.h"

#include <gtest/gtest.h>

namespace {

// One conversion: the name printed on failure, the grid's mask and the Excel format code expected.
struct Case {
    const char* name;
    const char* mask;
    const char* excel;
};

// Commas only group, once, never dividing. Literal text and "%" are put in double quotes, an inner
// double quote escaped. An empty negative section takes the first with a sign, and an empty zero
// section is dropped.
const Case kNumbers[] = {
    {"no mask is Excel's general form", "", "General"},
    {"money", "#,##0.00", "#,##0.00"},
    {"two commas still group once", "#,,##0.00", "#,##0.00"},
    {"a comma at the end groups instead of dividing", "0,", "#,##0"},
    {"grouping with two forced digits", "#,#00", "#,#00"},
    {"text after the digits", "#,#00 registros", "#,#00\" registros\""},
    {"quoted text in either quote", "0 'un.' \"cx\"", "0\" un. cx\""},
    {"currency before the digits", "R$ #,##0.00", "\"R$ \"#,##0.00"},
    {"percent is a sign, not a scaling", "#,##0.00%", "#,##0.00\"%\""},
    {"optional decimals", "###0.0##", "###0.0##"},
    {"a point without decimals does not show", "0.", "0"},
    {"a double quote inside single quotes", "0 'a\"b'", "0\" a\"\\\"\"b\""},
    {"three sections", "#,##0.00;(#,##0.00);zero", "#,##0.00;\"(\"#,##0.00\")\";\"zero\""},
    {"an empty negative section takes the first with a sign", "0.00;;'nada'",
     "0.00;-0.00;\"nada\""},
    {"an empty zero section is left out", "0.00;-0.00;", "0.00;\"-\"0.00"},
    {"a semicolon inside quotes is text", "0 'a;b'", "0\" a;b\""},
};

// Letters are lowered, n becomes m, zzz becomes 000, am/pm is upper-cased, and c, t, tt and ddddd
// expand to fixed forms.
const Case kDates[] = {
    {"date", "dd/mm/yyyy", "dd/mm/yyyy"},
    {"minutes are n", "dd/mm/yyyy hh:nn", "dd/mm/yyyy hh:mm"},
    {"seconds and milliseconds", "hh:nn:ss.zzz", "hh:mm:ss.000"},
    {"short forms", "d/m/yy h:n:s", "d/m/yy h:m:s"},
    {"letters in either case", "DD/MM/YYYY HH:NN", "dd/mm/yyyy hh:mm"},
    {"month and day names", "dddd, d 'de' mmmm", "dddd\",\" d \"de\" mmmm"},
    {"am and pm", "hh:nn am/pm", "hh:mm AM/PM"},
    {"c is the date and the time", "c", "dd/mm/yyyy hh:mm:ss"},
    {"t and tt are the short and long time", "t|tt", "hh:mm\"|\"hh:mm:ss"},
    {"ddddd is the short date", "ddddd", "dd/mm/yyyy"},
};

TEST(XlsFormat, NumberMasks) {
    // Each number mask goes through excelNumberFormat, and the case name is streamed so a failure
    // names its case.
    for (const Case& c : kNumbers)
        EXPECT_EQ(excelNumberFormat(QString::fromUtf8(c.mask)), QString::fromUtf8(c.excel))
            << c.name;
}

TEST(XlsFormat, DateMasks) {
    // The same check for date masks, through excelDateFormat.
    for (const Case& c : kDates)
        EXPECT_EQ(excelDateFormat(QString::fromUtf8(c.mask)), QString::fromUtf8(c.excel)) << c.name;
}

} // namespace
