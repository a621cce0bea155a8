/*
 * Checks the TDateTime helpers, where a moment is a double counting days from 30/12/1899, with the
 * time of day as its fraction. The tests cover encoding and decoding parts, weekdays, conversion
 * to and from QDateTime, formatting by masks and regional settings, and reading text back into a
 * TDateTime. sample builds the fixed moment the formatting tests use, and at builds other moments
 * from their parts.
 */
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_erros.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 05/03/2024 07:08:09.045, a Tuesday.
TDateTime sample() {
    return CodificarData(2024, 3, 5) + CodificarHora(7, 8, 9, 45);
}

TEST(Calendario, DayCountsFrom30December1899) {
    EXPECT_EQ(CodificarData(1899, 12, 30), 0);
    // 30/12/1899 is 0 and 31/12 is 1, so 1/1/1900 is 2; earlier dates go negative, down to -693593
    // for year 1.
    EXPECT_EQ(CodificarData(1900, 1, 1), 2);
    EXPECT_EQ(CodificarData(2024, 3, 5), 45356);
    EXPECT_EQ(CodificarData(1, 1, 1), -693593);
    EXPECT_EQ(CodificarData(9999, 12, 31), 2958465);
    EXPECT_DOUBLE_EQ(CodificarHora(12, 0), 0.5);
    EXPECT_DOUBLE_EQ(CodificarHora(6, 0, 0, 0), 0.25);
    // 2023 is not a leap year, and year 0 and hour 24 are out of range, so each of these throws
    // EConvertError.
    EXPECT_THROW(CodificarData(2023, 2, 29), EConvertError);
    EXPECT_THROW(CodificarData(0, 1, 1), EConvertError);
    EXPECT_THROW(CodificarHora(24, 0), EConvertError);
    EXPECT_NO_THROW(CodificarData(2024, 2, 29));
    EXPECT_TRUE(AnoBissexto(2000));
    // A century year is a leap year only when divisible by 400, so 2000 is one and 1900 is not.
    EXPECT_FALSE(AnoBissexto(1900));
    EXPECT_EQ(DiasNoMes(2024, 2), 29);
    EXPECT_EQ(DiasNoMes(2024, 13), 0);
}

TEST(Calendario, DecodesToTheMillisecond) {
    const TPartesDataHora p = DecodificarDataHora(sample());
    EXPECT_EQ(p.ano, 2024);
    EXPECT_EQ(p.mes, 3);
    EXPECT_EQ(p.dia, 5);
    EXPECT_EQ(p.hora, 7);
    EXPECT_EQ(p.minuto, 8);
    EXPECT_EQ(p.segundo, 9);
    EXPECT_EQ(p.milissegundo, 45);
    // Days are numbered from Sunday as 1: Tuesday is 3, and day 0, a Saturday, is 7.
    EXPECT_EQ(DiaDaSemana(sample()), 3);
    EXPECT_EQ(DiaDaSemana(0), 7);

    // Before day 0 the fraction still counts forward from midnight.
    const TPartesDataHora before = DecodificarDataHora(-1.25);
    // -1.25 is day -1, which is 29/12/1899, plus a quarter day from its midnight, so 06:00 rather
    // than 18:00 of the 28th.
    EXPECT_EQ(before.dia, 29);
    EXPECT_EQ(before.hora, 6);
    TDateTime back = 0;
    // Encoding those parts gives -1.25 back, so the rule for negative days holds both ways.
    ASSERT_TRUE(TentarCodificarDataHora(before, back));
    EXPECT_DOUBLE_EQ(back, -1.25);

    // Half a millisecond before midnight rounds into the next day.
    const TPartesDataHora carry = DecodificarDataHora(45000.99999999999);
    // 0.99999999999 of a day is 86399999.999 ms, which rounds to a whole day, so day 45000,
    // 15/03/2023, carries to 16/03 at 00:00.
    EXPECT_EQ(carry.dia, 16);
    EXPECT_EQ(carry.hora, 0);

    // Out of range or not a number reads as day 0 instead of garbage.
    EXPECT_EQ(DecodificarDataHora(std::nan("")).ano, 1899);
    EXPECT_EQ(DecodificarDataHora(1e12).ano, 1899);
}

TEST(Calendario, QDateTimeBothWays) {
    const QDateTime q(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    EXPECT_DOUBLE_EQ(DataHoraDeQDateTime(q), sample());
    EXPECT_EQ(QDateTimeDeDataHora(sample()), q);
    // A null QDateTime gives 0.
    EXPECT_EQ(DataHoraDeQDateTime(QDateTime()), 0);
    // The machine's clock, read between two readings of Qt's (a millisecond either way for
    // the day fraction's rounding).
    const TDateTime before = DataHoraDeQDateTime(QDateTime::currentDateTime());
    const TDateTime now = DataHoraAtual();
    const TDateTime after = DataHoraDeQDateTime(QDateTime::currentDateTime());
    constexpr double kMs = 1.0 / 86400000;
    EXPECT_GE(now, before - kMs);
    EXPECT_LE(now, after + kMs);
}

// Reference values from a Delphi-compatible FormatDateTime with Brazilian settings.
TEST(FormatarDataHoraComMascara, MaskTokens) {
    struct Case {
        const char* mask;
        const char* expected;
    } cases[] = {
        {"DD/MM/YYYY hh:nn:ss", "05/03/2024 07:08:09"},
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"yyyymmddhhnnss", "20240305070809"},
        {"ddmmyyyy_hhmmzz", "05032024_0708045"},
        {"hh:mm", "07:08"},
        {"h:n:s.z", "7:8:9.45"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
        {"dd-mm-yyyy", "05-03-2024"},
        {"dddd", "terça-feira"},
        {"ddd", "ter"},
        {"mmmm", "março"},
        {"mmm", "mar"},
        {"c", "05/03/2024 07:08:09"},
        {"t", "07:08"},
        {"tt", "07:08:09"},
        {"ddddd", "05/03/2024"},
        {"dddddd", "terça-feira, 5 de março de 2024"},
        {"hh:nn am/pm", "07:08 am"},
        {"h a/p", "7 a"},
        {"yyyy 'de' mmmm", "2024 de março"},
        {"zz", "045"},
        {"y", "24"},
        {"yyy", "2024"},
        {"hh dd mm", "07 05 03"},
        {"hh\"x\"mm", "07x08"},
        {"HH:MM", "07:08"},
        {"hhnnss", "070809"},
        {"'unclosed", "unclosed"},
        {"[x]", "[x]"},
    };
    const TFormatoRegional& f = FormatoRegionalAtual();
    // Note the rules the cases rely on: mm right after an hour token means minutes, zz and zzz
    // give three milliseconds digits while z leaves them unpadded, and y gives two year digits
    // while yyy gives four. Quoted text and brackets pass through as written, and an unclosed
    // quote runs to the end.
    for (const Case& c : cases)
        EXPECT_EQ(FormatarDataHoraComMascara(sample(), c.mask, f), QString::fromUtf8(c.expected))
            << c.mask;
}

TEST(FormatarDataHoraComMascara, EdgesOfTheDayAndTheCalendar) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    // With no time fraction the c token prints the date alone.
    EXPECT_EQ(FormatarDataHoraComMascara(CodificarData(2024, 3, 5), "c", f), "05/03/2024");
    EXPECT_EQ(FormatarDataHoraComMascara(0, "dd/mm/yyyy hh:nn:ss", f), "30/12/1899 00:00:00");
    EXPECT_EQ(FormatarDataHoraComMascara(-1.25, "dd/mm/yyyy hh:nn", f), "29/12/1899 06:00");
    // This is the same carry as in decoding; with one digit fewer, 0.9999999 of a day is
    // 86399991.36 ms, so the time is 23:59:59.991.
    EXPECT_EQ(FormatarDataHoraComMascara(45000.99999999999, "dd/mm/yyyy hh:nn:ss.zzz", f),
              "16/03/2023 00:00:00.000");
    EXPECT_EQ(FormatarDataHoraComMascara(45000.9999999, "dd/mm/yyyy hh:nn:ss.zzz", f),
              "15/03/2023 23:59:59.991");
    // In 12-hour masks 15:04 prints as 03, and both midnight and noon print as 12, told apart by
    // AM and PM.
    EXPECT_EQ(FormatarDataHoraComMascara(CodificarHora(15, 4), "hh:nn ampm", f), "03:04 PM");
    EXPECT_EQ(FormatarDataHoraComMascara(CodificarHora(0, 4), "hh AM/PM", f), "12 AM");
    EXPECT_EQ(FormatarDataHoraComMascara(CodificarHora(12, 4), "hh AM/PM", f), "12 PM");

    // A settings record whose formats name each other cannot recurse forever.
    TFormatoRegional loop = CopiarFormatoRegional();
    // The short date format now names ddddd, the token that expands to it, so expansion stops and
    // gives empty text.
    loop.formatoDataCurta = "ddddd";
    EXPECT_EQ(FormatarDataHoraComMascara(sample(), "ddddd", loop), "");
    // The / in a mask prints as the settings' date separator.
    loop.separadorData = u'-';
    EXPECT_EQ(FormatarDataHoraComMascara(sample(), "dd/mm", loop), "05-03");
}

TEST(FormatarDataHora, FixedSeparatorsAndDefaults) {
    EXPECT_EQ(FormatarDataHora(sample()), "05/03/2024 07:08:09");
    EXPECT_EQ(FormatarDataHora(sample(), "hh:nn"), "07:08");
    EXPECT_EQ(FormatarData(sample()), "05/03/2024");
    // FormatarData drops the time, so a mask with hours still shows 00:00.
    EXPECT_EQ(FormatarData(sample(), "dd/mm/yyyy hh:nn"), "05/03/2024 00:00");
    EXPECT_EQ(FormatarData(0), "30/12/1899");
    EXPECT_EQ(DataHoraCompacta(sample()), "20240305070809");
}

TEST(TrocarSeparadoresDataHora, UnifiesSeparators) {
    // The text is trimmed, then each '-', '.' and '/' becomes the date separator and each ':' the
    // time separator, so the time 10.30 turns into 10/30.
    EXPECT_EQ(TrocarSeparadoresDataHora(" 2024-01-15 10.30 ", u'/', u':'), "2024/01/15 10/30");
    EXPECT_EQ(TrocarSeparadoresDataHora("15.01/2024 10:30", u'-', u'.'), "15-01-2024 10.30");
    EXPECT_EQ(TrocarSeparadoresDataHora("15/01/2024", u'/', u':'), "15/01/2024");
}

TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0) {
    return CodificarDataHora({y, m, d, h, n, s, z});
}

// Without a format the text is read as day/month/year. A missing year means the current one, and
// digits after a comma are milliseconds, so ,5 is 5 ms. Outer spaces and a trailing separator are
// allowed, and AM/PM may come before or after the time.
TEST(TextoParaDataHora, ReadsDatesAndTimes) {
    const int year = DecodificarDataHora(DataHoraAtual()).ano;
    struct Case {
        const char* text;
        const char* format;
        TDateTime expected;
    } cases[] = {
        {"15/01/2024", "", at(2024, 1, 15)},
        {"15/01/2024 10:30", "", at(2024, 1, 15, 10, 30)},
        {"15/01/2024 10:30:15", "", at(2024, 1, 15, 10, 30, 15)},
        {"1/2/24", "", at(2024, 2, 1)},
        {"15/01", "", at(year, 1, 15)},
        {"10:30", "", CodificarHora(10, 30)},
        {"15/01/2024 10:30:00,5", "", at(2024, 1, 15, 10, 30, 0, 5)},
        {"15/01/2024/", "", at(2024, 1, 15)},
        {" 15/01/2024 ", "", at(2024, 1, 15)},
        {"15/01/2024 3:00 PM", "", at(2024, 1, 15, 15)},
        {"15/01/2024 pm 3:00", "", at(2024, 1, 15, 15)},
        {"15/01/2024 12:00 AM", "", at(2024, 1, 15, 0)},
        {"15/01/2024 10", "", at(2024, 1, 15, 10)},
        {"15-01-2024", "", at(2024, 1, 15)},
        {"15.01.2024 10:30", "", at(2024, 1, 15, 10, 30)},
        {"2024-01-15 10:30:00", "YYYY-MM-DD hh:nn:ss", at(2024, 1, 15, 10, 30)},
        {"2024/01/15", "yyyy-mm-dd", at(2024, 1, 15)},
        {"24-01-15", "yyyy-mm-dd", at(2024, 1, 15)},
        {"01/15/2024", "mm/dd/yyyy", at(2024, 1, 15)},
        {"0", "", 0},
        {"", "", 0},
        {"29/12/1899 06:00", "", -1.25},
    };
    // A format fixes the order of day, month and year, but its separators and year width need not
    // match the text, so 24-01-15 reads as 2024.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextoParaDataHora(c.text, c.format), c.expected)
            << c.text << " as " << c.format;
}

TEST(TextoParaDataHora, TwoDigitYearsFollowTheCenturyWindow) {
    const int year = DecodificarDataHora(DataHoraAtual()).ano;
    // Years fall within the 100 years starting 50 before the current one. With a current year of
    // 2025, base is 1975: 24 would give 1924, which is below base, so it reads as 2024, while 75
    // stays 1975.
    const int base = year - 50;
    for (int yy : {0, 24, 49, 50, 75, 99}) {
        int expected = base / 100 * 100 + yy;
        if (expected < base)
            expected += 100;
        EXPECT_EQ(
            DecodificarDataHora(TextoParaDataHora(QString("1/1/%1").arg(yy, 2, 10, QChar(u'0'))))
                .ano,
            expected)
            << yy;
    }
}

TEST(TextoParaDataHora, RejectsWhatIsNoDate) {
    // Impossible dates or hours, trailing text, an extra field after the seconds, a five-digit
    // year, an empty field, 13 PM, an ISO T and blank text all throw, though empty text gives 0.
    for (const char* bad :
         {"31/02/2024", "15/01/2024 25:00", "15/01/2024 10:30xyz", "x", "15/01/2024 10:30:00/03:00",
          "15/01/20240", "15//2024", "15/01/2024 13:00 PM", "2024-01-15T10:30:00", " "}) {
        EXPECT_THROW(TextoParaDataHora(bad), EConvertError) << bad;
    }
    try {
        TextoParaDataHora("x");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("'x' não é uma data e hora válida"));
    }
}

TEST(TextoCompactoParaDataHora, FourteenDigits) {
    // The compact form is yyyymmddhhnnss: eight digits give the date alone, and a field that is
    // not digits, like xx here, reads as 0 hours.
    EXPECT_DOUBLE_EQ(TextoCompactoParaDataHora("20240305070809"), at(2024, 3, 5, 7, 8, 9));
    EXPECT_DOUBLE_EQ(TextoCompactoParaDataHora(" 20240305 "), at(2024, 3, 5));
    EXPECT_DOUBLE_EQ(TextoCompactoParaDataHora("20240305xx0809"), at(2024, 3, 5, 0, 8, 9));
    // An impossible date or too few digits gives 0 instead of throwing.
    EXPECT_EQ(TextoCompactoParaDataHora("20240230070809"), 0);
    EXPECT_EQ(TextoCompactoParaDataHora("2024"), 0);
    EXPECT_EQ(TextoCompactoParaDataHora(""), 0);
    EXPECT_EQ(TextoCompactoParaDataHora(DataHoraCompacta(sample())), at(2024, 3, 5, 7, 8, 9));
}

} // namespace
