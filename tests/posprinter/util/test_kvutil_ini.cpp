/*
 * Tests the folder helpers and the INI loader: adding a trailing separator, redirecting the
 * program folder, guessing whether a source is INI text, XML or a file name, decoding \xNN
 * escapes, and loading INI text or a file into an IniFile. CarregarIni uses those guesses to
 * decide what its source is. When the source is neither, it raises Exception with a Portuguese
 * message.
 */
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ini.h"
#include "posprinter/util/kvutil_pasta.h"

#include "tests/posprinter/test_qtprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Blank input gives an empty string, not a lone separator, and an existing slash or backslash is
// kept rather than doubled.
TEST(Pastas, TrailingSeparator) {
    EXPECT_EQ(PastaComBarra(""), "");
    EXPECT_EQ(PastaComBarra("   "), "");
    EXPECT_EQ(PastaComBarra(" /opt/zz "), "/opt/zz/");
    EXPECT_EQ(PastaComBarra("/opt/zz/"), "/opt/zz/");
    EXPECT_EQ(PastaComBarra("C:\\Zarazorede\\"), "C:\\Zarazorede\\");
}

// Passing an empty QString restores the default, so the test resets it at the end and no later
// test sees the temporary folder.
TEST(Pastas, ProgramFolderCanBePointedElsewhere) {
    const QString real = PastaDoPrograma();
    EXPECT_EQ(real, QCoreApplication::applicationDirPath() + "/");
    QTemporaryDir dir;
    DefinirPastaDoPrograma(dir.path());
    EXPECT_EQ(PastaDoPrograma(), dir.path() + "/");
    DefinirPastaDoPrograma(QString());
    EXPECT_EQ(PastaDoPrograma(), real);
}

// INI text needs a section header followed by a key line. A file name may have at most 254
// characters, and 255 is rejected.
TEST(Ini, RecognisesKindsOfSource) {
    EXPECT_TRUE(PareceIni("[S]\nk=v"));
    EXPECT_FALSE(PareceIni("[S]"));
    EXPECT_TRUE(PareceXML("<a/>"));
    EXPECT_FALSE(PareceXML("a > b"));
    EXPECT_TRUE(PareceNomeArquivo("/tmp/x.ini"));
    EXPECT_FALSE(PareceNomeArquivo(""));
    EXPECT_FALSE(PareceNomeArquivo("<a>"));
    EXPECT_FALSE(PareceNomeArquivo("[S]k=v"));
    EXPECT_TRUE(PareceNomeArquivo(QString(254, u'a')));
    EXPECT_FALSE(PareceNomeArquivo(QString(255, u'a')));
}

// Decoding is one left-to-right pass, so a decoded backslash never opens a new escape. A malformed
// escape is copied as it is, and the scan goes on right after its backslash. Text outside escapes
// goes through the ANSI page, so a two-byte UTF-8 character becomes one byte.
TEST(Ini, HexEscapesDecodeInOnePass) {
    struct Case {
        const char* shows;
        const char* text;
        QByteArray expected;
    } cases[] = {
        {"escape", "a\\x41b", "aAb"},
        {"either case", "\\x1b\\x1B", "\x1B\x1B"},
        {"control byte", "\\x00", QByteArray("\0", 1)},
        {"high byte", "\\xE7", "\xE7"},
        {"not hexadecimal", "\\xG1", "\\xG1"},
        {"too short at the end", "ab\\x4", "ab\\x4"},
        {"a bad escape does not hide the next one", "\\x\\x41", "\\xA"},
        {"a decoded backslash starts no new escape", "\\x5Cx41", "\\x41"},
        {"no escapes", "plain", "plain"},
        {"text goes through the ANSI page", "\xC3\xA7", "\xE7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodificarEscapesHexa(QString::fromUtf8(c.text)), c.expected) << c.shows;
}

// Section and key names match regardless of case, and values are unescaped, so \x7C is read back
// as "|".
TEST(Ini, LoadsIniText) {
    IniFile ini;
    CarregarIni("[Impressora]\nPorta=COM1\nSeparador=\\x7C\nNome=Caf\\xE9", ini);
    EXPECT_EQ(ini.readString("IMPRESSORA", "porta", ""), "COM1");
    EXPECT_EQ(ini.readString("Impressora", "Separador", ""), "|");
    EXPECT_EQ(ini.readString("Impressora", "Nome", ""), QString::fromUtf8("Café"));
}

// Junk lines, an unclosed header and a key line with no valid header before it are skipped. CRLF
// parses like LF, and "[]=" yields a section with an empty name.
TEST(Ini, MalformedIniTextLoadsWhatItCan) {
    IniFile ini;
    CarregarIni("lixo\n[S\n=x\n[S]\r\nk=v\r\n[]=\n", ini);
    EXPECT_EQ(ini.readString("S", "k", "d"), "v");
    EXPECT_EQ(ini.sections(), QStringList({"S", ""}));
}

// Loading replaces the text set earlier with setText, and the single-byte accented characters in
// the file come back as "Confecções".
TEST(Ini, LoadsAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("impressora.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Impressora]\r\nModelo=Epson\r\nLoja=Confec\xE7\xF5"
            "es\r\n");
    f.close();
    IniFile ini;
    ini.setText("[Velho]\nx=1");
    CarregarIni(path, ini);
    EXPECT_EQ(ini.readString("Impressora", "Modelo", ""), "Epson");
    EXPECT_EQ(ini.readString("Impressora", "Loja", ""), QString::fromUtf8("Confecções"));
    EXPECT_FALSE(ini.sectionExists("Velho"));
    EXPECT_TRUE(ini.fileName().isEmpty()); // the lines are loaded, the object stays in memory
}

// The lambda returns the exception message, or a marker when nothing is thrown. A missing path and
// a folder both get the not-found message with the path inserted.
TEST(Ini, ReportsBadSources) {
    IniFile ini;
    auto message = [&](const QString& source) {
        try {
            CarregarIni(source, ini);
        } catch (const Exception& e) {
            return e.message();
        }
        return QStringLiteral("no exception");
    };
    EXPECT_EQ(message(""), QString::fromUtf8("String INI informada não é válida."));
    EXPECT_EQ(message("<xml>"), QString::fromUtf8("String INI informada não é válida."));
    EXPECT_EQ(message(QString(300, u'a')), QString::fromUtf8("String INI informada não é válida."));
    QTemporaryDir dir;
    const QString missing = dir.filePath("nada.ini");
    EXPECT_EQ(message(missing), QString::fromUtf8("Arquivo: %1 não encontrado.").arg(missing));
    EXPECT_EQ(message(dir.path()),
              QString::fromUtf8("Arquivo: %1 não encontrado.").arg(dir.path()));
}

} // namespace
