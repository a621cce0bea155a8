/*
 * Checks conversion between text and the printers' code pages: 437, 850, 852, 860, Windows-1252,
 * the system ANSI page and UTF-8. Each page is checked both ways and against the C library's
 * iconv. The tests fix the fallbacks: a letter a page lacks becomes its base letter, typographic
 * punctuation becomes plain, and anything else becomes "?". Also covered are lenient UTF-8
 * reading, accent removal to ASCII of the same length, and the bracketed names used to log control
 * bytes.
 */
#include "posprinter/util/kvutil_codepage.h"

#include <QList>

#include <iconv.h>

#include <gtest/gtest.h>

namespace {

// Twenty-two Portuguese accented letters, eleven capitals then eleven small; every page case holds
// one byte per letter, except UTF-8.
const QString kAcentos = QStringLiteral("ÁÉÍÓÚÂÊÔÃÕÇáéíóúâêôãõç");

// The page number as the conversion functions take it; 0 means the system ANSI page, as in the
// first case.
struct PaginaCase {
    const char* name;
    int pagina;
    QByteArray bytes; // kAcentos in the page
    QString volta;    // those bytes read back from the page
};

// Letters a page lacks print as their base letter, as Windows' best fit does.
const PaginaCase kPaginas[] = {
    {"ansi_0", 0, QByteArray::fromHex("C1C9CDD3DAC2CAD4C3D5C7E1E9EDF3FAE2EAF4E3F5E7"), kAcentos},
    {"windows_1252", 1252, QByteArray::fromHex("C1C9CDD3DAC2CAD4C3D5C7E1E9EDF3FAE2EAF4E3F5E7"),
     kAcentos},
    {"cp850_has_them_all", 850, QByteArray::fromHex("B590D6E0E9B6D2E2C7E580A082A1A2A3838893C6E487"),
     kAcentos},
    {"cp860_portuguese", 860, QByteArray::fromHex("86908B9F968F898C8E9980A082A1A2A3838893849487"),
     kAcentos},
    {"cp437_best_fit", 437, QByteArray::fromHex("4190494F5541454F414F80A082A1A2A3838893616F87"),
     QStringLiteral("AÉIOUAEOAOÇáéíóúâêôaoç")},
    {"cp852_best_fit", 852, QByteArray::fromHex("B590D6E0E9B645E2414F80A082A1A2A3836593616F87"),
     QStringLiteral("ÁÉÍÓÚÂEÔAOÇáéíóúâeôaoç")},
    {"utf8", 65001, kAcentos.toUtf8(), kAcentos},
};

TEST(PaginaCodigo, EveryPageWritesAndReadsThePortugueseAccents) {
    for (const PaginaCase& c : kPaginas) {
        EXPECT_EQ(TextoParaPaginaCodigo(kAcentos, c.pagina).toHex(' '), c.bytes.toHex(' '))
            << c.name;
        EXPECT_EQ(PaginaCodigoParaTexto(c.bytes, c.pagina), c.volta) << c.name;
    }
}

// ConverterPaginaCodigo takes the target page second and the source page third. From ANSI bytes it
// must give the same bytes as converting the text directly.
TEST(PaginaCodigo, PrinterPathFromAnsiBytesToThePrinterPage) {
    const QByteArray ansi = TextoParaAnsi(kAcentos);
    for (const PaginaCase& c : kPaginas)
        EXPECT_EQ(ConverterPaginaCodigo(ansi, c.pagina, kPaginaCodigoAnsiSistema).toHex(' '),
                  c.bytes.toHex(' '))
            << c.name;
    // Page 0 as the source: ANSI bytes converted to 850.
    EXPECT_EQ(ConverterPaginaCodigo(QByteArray::fromHex("80A0"), 0, 850), QByteArray("\xC7\xE1"));
}

// On both ANSI pages the five undefined bytes survive a trip through text and back, and a
// byte-to-byte conversion.
TEST(PaginaCodigo, TheFiveUndefinedAnsiBytesSurviveTheAnsiPages) {
    const QByteArray cinco = QByteArray::fromHex("818D8F909D");
    for (int pagina : {kPaginaCodigoAnsiSistema, kPaginaCodigoWindows1252}) {
        EXPECT_EQ(TextoParaPaginaCodigo(PaginaCodigoParaTexto(cinco, pagina), pagina), cinco);
        EXPECT_EQ(ConverterPaginaCodigo(cinco, pagina, kPaginaCodigoAnsiSistema), cinco);
    }
    EXPECT_EQ(TextoParaAnsi(ConverterParaAnsi(AnsiParaTexto(cinco))), cinco);
}

// Product names pasted from other programs bring typographic punctuation: a page without it
// prints the plain form, not "?"; a page with it keeps it.
TEST(PaginaCodigo, TypographicPunctuationPrintsPlainWhereThePageLacksIt) {
    const QString texto = QString::fromUtf8("“Sofá” ‘Luxo’ – 2m — novo… •ok „x‚");
    // Plain quotes, hyphens, three dots and an asterisk, with á kept as the same byte on all four
    // DOS pages.
    const QByteArray plano = "\"Sof\xA0\" 'Luxo' - 2m - novo... *ok \"x'";
    const struct {
        int pagina;
        QByteArray bytes;
    } cases[] = {
        {850, plano},
        {437, plano},
        {860, plano},
        {852, plano},
        {kPaginaCodigoWindows1252,
         QByteArray::fromHex("93 53 6F 66 E1 94 20 91 4C 75 78 6F 92 20 96 20"
                             "32 6D 20 97 20 6E 6F 76 6F 85 20 95 6F 6B 20"
                             "84 78 82")},
        {kPaginaCodigoUTF8, texto.toUtf8()},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TextoParaPaginaCodigo(texto, k.pagina).toHex(' '), k.bytes.toHex(' '))
            << k.pagina;
    // RemoverAcentos applies the same punctuation fallback and also strips the accent from á.
    EXPECT_EQ(RemoverAcentos(texto), QStringLiteral("\"Sofa\" 'Luxo' - 2m - novo... *ok \"x'"));
}

// Each character that cannot be written, a surrogate pair included, becomes one "?". A page number
// the code does not know gives no bytes at all.
TEST(PaginaCodigo, WhatAPageCannotHoldBecomesTheSubstitute) {
    struct {
        const char* name;
        QString texto;
        int pagina;
        QByteArray bytes;
    } cases[] = {
        {"euro_not_in_437", QStringLiteral("1€"), 437, "1?"},
        {"emoji_is_one_substitute", QStringLiteral("a😀b"), 850, "a?b"},
        {"lone_surrogate", QString(QChar(0xD800)) + u'x', 860, "?x"},
        {"nested_decomposition_fits", QStringLiteral("ǖ"), 850, "\x81"}, // ü in 850
        {"box_drawing_is_on_437", QStringLiteral("═"), 437, "\xCD"},
        {"empty", QString(), 437, ""},
        {"unknown_page_gives_nothing", QStringLiteral("abc"), 12345, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextoParaPaginaCodigo(c.texto, c.pagina).toHex(' '), c.bytes.toHex(' '))
            << c.name;
}

// 44000 characters plus €: one byte each, so nothing is cut off. Only the final € becomes "?" in
// 850, and the rest reads back exactly.
TEST(PaginaCodigo, LongTextsConvertWhole) {
    const QString longo = kAcentos.repeated(2000) + QStringLiteral("€");
    const QByteArray bytes = TextoParaPaginaCodigo(longo, 850);
    ASSERT_EQ(bytes.size(), longo.size());
    EXPECT_EQ(bytes.back(), '?');
    EXPECT_EQ(PaginaCodigoParaTexto(bytes.chopped(1), 850), kAcentos.repeated(2000));
}

// What the C library's iconv makes of one character (empty when it cannot) or of one byte
// (empty when the page leaves it undefined): the printers' pages must agree with it on
// every character and every byte, however the conversion is done.
QByteArray IconvEscreve(char16_t c, int pagina) {
    // Converts one UTF-16 unit, two bytes little-endian, to the "CP" page named by the number;
    // eight output bytes leave room for any single character.
    iconv_t cd = iconv_open(("CP" + QByteArray::number(pagina)).constData(), "UTF-16LE");
    char entrada[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char saida[8];
    char* in = entrada;
    char* out = saida;
    size_t inLeft = sizeof entrada;
    size_t outLeft = sizeof saida;
    // iconv returns (size_t)-1 when it cannot convert; that case gives an empty result, which
    // callers read as "no byte for this character".
    const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? QByteArray(saida, out - saida) : QByteArray();
}

QString IconvLe(char byte, int pagina) {
    // Reads one byte in the page back as UTF-16, with room for up to four units; the result length
    // in units is the bytes written divided by two.
    iconv_t cd = iconv_open("UTF-16LE", ("CP" + QByteArray::number(pagina)).constData());
    char16_t saida[4];
    char* in = &byte;
    char* out = reinterpret_cast<char*>(saida);
    size_t inLeft = 1;
    size_t outLeft = sizeof saida;
    const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? QString::fromUtf16(saida, (out - reinterpret_cast<char*>(saida)) / 2) : QString();
}

// Covers every BMP character from U+0001 up, so the whole single-byte table is compared, however
// it is implemented.
TEST(PaginaCodigo, SingleBytePagesAgreeWithIconvOnEveryCharacterAndByte) {
    for (const int pagina : {437, 850, 852, 860}) {
        QString todos;
        QByteArray esperado;
        for (char32_t c = 1; c < 0x10000; ++c) {
            const char16_t u = static_cast<char16_t>(c);
            // A surrogate alone is not a character iconv can write.
            if (QChar::isSurrogate(u))
                continue;
            const QByteArray iconv = IconvEscreve(u, pagina);
            if (iconv.isEmpty())
                continue; // a best fit or the substitute: the other tests tell which
            todos += QChar(u);
            esperado += iconv;
        }
        // The whole collected string goes through one call, so any conversion that cut or dropped
        // a character would misalign the bytes and fail the comparison.
        EXPECT_EQ(TextoParaPaginaCodigo(todos, pagina), esperado) << pagina;
        for (int b = 0; b < 256; ++b) {
            // A byte iconv leaves undefined must read as U+FFFD.
            const QString lido = IconvLe(static_cast<char>(b), pagina);
            EXPECT_EQ(PaginaCodigoParaTexto(QByteArray(1, static_cast<char>(b)), pagina),
                      lido.isEmpty() ? QString(QChar(0xFFFD)) : lido)
                << pagina << " byte " << b;
        }
    }
}

// Input with no valid multi-byte sequence reads as ANSI, as "ação" and "abÃ" show. Otherwise each
// invalid byte becomes one "?" and the valid letters around it are kept.
TEST(PaginaCodigo, Utf8ReadingReplacesOnlyTheBadBytes) {
    struct {
        const char* name;
        QByteArray bytes;
        QString texto;
    } cases[] = {
        {"valid_utf8", "a\xC3\xA7\xC3\xA3o", QStringLiteral("ação")},
        {"ansi_bytes_are_not_utf8", "a\xE7\xE3o", QStringLiteral("ação")},
        {"one_bad_byte_becomes_a_question_mark", "\xC3\xA7\xE7", QStringLiteral("ç?")},
        {"letters_around_a_bad_byte_kept", "S\xC3\xA3o Paulo \xFF S\xC3\xA3o",
         QStringLiteral("São Paulo ? São")},
        {"overlong_form_is_bad", "\xC3\xA7\xC0\xAF", QStringLiteral("ç??")},
        {"truncated_sequence", "ab\xC3", QStringLiteral("abÃ")},
        {"bom_is_kept", "\xEF\xBB\xBFx", QString(QChar(0xFEFF)) + u'x'},
        {"empty", "", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UTF8ParaTexto(c.bytes), c.texto) << c.name;
        // BytesParaTexto with true gives the same result as UTF8ParaTexto; with false, as in the
        // next line, it reads the bytes as ANSI.
        EXPECT_EQ(BytesParaTexto(c.bytes, true), c.texto) << c.name;
    }
    EXPECT_EQ(BytesParaTexto("\xC3\xA7", false), QStringLiteral("Ã§"));
    EXPECT_EQ(TextoParaUTF8(QStringLiteral("ç€")), QByteArray("\xC3\xA7\xE2\x82\xAC"));
}

// Returns text, not bytes: characters the ANSI page holds stay, letters fall back to their base
// form, and anything else becomes "?".
TEST(PaginaCodigo, ConverterParaAnsiKeepsWhatThePageHas) {
    EXPECT_EQ(ConverterParaAnsi(QStringLiteral("Ação – €5")), QStringLiteral("Ação – €5"));
    EXPECT_EQ(ConverterParaAnsi(QStringLiteral("Łódź ő 😀")), QStringLiteral("?ódz o ?"));
}

// LetraSemAcento leaves bytes below 192 unchanged and maps each of the 64 bytes from 192 to 255
// through this string.
TEST(SemAcento, LetraSemAcentoTable) {
    const QByteArray esperado = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
    for (int b = 0; b < 256; ++b) {
        const unsigned char plano = LetraSemAcento(static_cast<unsigned char>(b));
        if (b < 192)
            EXPECT_EQ(plano, b) << b;
        else
            EXPECT_EQ(plano, static_cast<unsigned char>(esperado[b - 192])) << b;
    }
}

// Every character becomes exactly one character, so the text keeps its length; the test checks
// that on every case.
TEST(SemAcento, RemoverAcentosGivesPrintableAsciiOfTheSameLength) {
    struct {
        const char* name;
        QString texto;
        QString esperado;
    } cases[] = {
        {"ordinal_sign_reads_as_its_letter", QStringLiteral("Ação Nº 5"),
         QStringLiteral("Acao No 5")},
        {"signs_that_read_as_a_letter", QStringLiteral("Nº 1ª via 25°C §2 €3 m² m³ x¹"),
         QStringLiteral("No 1a via 25oC S2 E3 m2 m3 x1")},
        {"tab_becomes_blank", QStringLiteral("a\tb"), QStringLiteral("a b")},
        {"lf_cr_bs_stay", QStringLiteral("a\nb\rc\bd"), QStringLiteral("a\nb\rc\bd")},
        {"other_controls_blank",
         QString::fromLatin1("\x1B"
                             "E\x7F"),
         QStringLiteral(" E ")},
        {"all_portuguese_capitals", kAcentos, QStringLiteral("AEIOUAEOAOCaeiouaeoaoc")},
        {"symbols", QStringLiteral("Ø×÷ßø"), QStringLiteral("0x/B0")},
        {"off_page_letter_fits", QStringLiteral("ő"), QStringLiteral("o")},
        {"other_high_bytes_blank", QStringLiteral("¤¦¨¬¯±µ¶·¸¼½¾¿"),
         QStringLiteral("              ")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        const QString r = RemoverAcentos(c.texto);
        EXPECT_EQ(r, c.esperado) << c.name;
        EXPECT_EQ(r.size(), c.texto.size()) << c.name;
    }
}

// Printable ASCII stays as it is, a named control byte becomes its name in brackets, and any other
// byte becomes its decimal value in brackets.
TEST(Traduzir, ControlBytesAreNamedOrNumbered) {
    struct {
        const char* name;
        QByteArray bytes;
        QString esperado;
    } cases[] = {
        {"esc_j_lf", QByteArray::fromHex("1B4A0A"), QStringLiteral("[ESC]J[LF]")},
        {"bell_by_number", QByteArray::fromHex("07"), QStringLiteral("[7]")},
        {"high_byte_by_number", QByteArray::fromHex("C8"), QStringLiteral("[200]")},
        {"wak", QByteArray::fromHex("11"), QStringLiteral("[WAK]")},
        {"nul_and_gs", QByteArray::fromHex("001D56"), QStringLiteral("[NUL][GS]V")},
        {"del_and_eot_by_number", QByteArray::fromHex("7F04"), QStringLiteral("[127][4]")},
        {"printable_as_is", "Total: R$ 10,00", QStringLiteral("Total: R$ 10,00")},
        {"cr_lf_tab_ff", QByteArray::fromHex("0D0A090C"), QStringLiteral("[CR][LF][TAB][FF]")},
        {"empty", "", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraduzirNaoImprimiveis(c.bytes), c.esperado) << c.name;
}

TEST(Traduzir, EveryByteHasOneReadableForm) {
    // Names for exactly these sixteen bytes, numbers for the other unprintable ones.
    const QList<int> nomeados = {0, 1, 2, 3, 5, 6, 8, 9, 10, 12, 13, 17, 21, 27, 28, 29};
    // Checks all 256 bytes. Named bytes are checked only for the bracketed form starting with a
    // letter, not for the exact name.
    for (int b = 0; b < 256; ++b) {
        const QString r = TraduzirNaoImprimiveis(QByteArray(1, static_cast<char>(b)));
        if (b >= 32 && b <= 126)
            EXPECT_EQ(r, QString(QChar(b))) << b;
        else if (nomeados.contains(b))
            EXPECT_TRUE(r.startsWith(u'[') && r.endsWith(u']') && r[1].isLetter()) << b;
        else
            EXPECT_EQ(r, u'[' + QString::number(b) + u']') << b;
    }
}

} // namespace
