// The receipt printer's stored settings and its settings file beside the executable: every key
// applied, missing or unreadable keys keeping the printer's current values, a missing file,
// and what the keys do to a printed receipt.
#include "test_bobina_apoio.h"

#include "app/library/u_BibliotecaPreenche.h"

#include "tests/posprinter/test_qtprint.h"

#include <functional>

namespace {

// Builds bytes from a spaced hex string. The blanks are dropped before decoding, so "1D 56 00 0A"
// is read as four bytes.
QByteArray Hex(const char* texto) {
    return HexaParaBytes(QString::fromLatin1(texto).remove(u' '));
}

// The printer's settings that the file may change, as text, for comparing whole sets.
QStringList Configuracao(TKvPosPrinter& p) {
    // n writes each value as decimal text, so flags come out as 0 or 1. The list keeps the order
    // of kGuardadas, so EXPECT_EQ compares whole sets and a mismatch names its key.
    const auto n = [](int valor) { return QString::number(valor); };
    return {
        "Porta=" + p.Porta(),
        "LinhasBuffer=" + n(p.LinhasBuffer),
        "LinhasEntreCupons=" + n(p.LinhasEntreCupons),
        "EspacoEntreLinhas=" + n(p.EspacoEntreLinhas),
        "ColunasFonteNormal=" + n(p.ColunasFonteNormal),
        "ControlePorta=" + n(p.ControlePorta),
        "CortaPapel=" + n(p.CortaPapel),
        "TraduzirTags=" + n(p.TraduzirTags()),
        "IgnorarTags=" + n(p.IgnorarTags()),
        "MostrarCodigo=" + n(p.ConfigBarras.MostrarCodigo),
        "LarguraLinha=" + n(p.ConfigBarras.LarguraLinha),
        "Altura=" + n(p.ConfigBarras.Altura),
        "Tipo=" + n(p.ConfigQRCode.Tipo()),
        "LarguraModulo=" + n(p.ConfigQRCode.LarguraModulo()),
        "ErrorLevel=" + n(p.ConfigQRCode.ErrorLevel()),
        "KeyCode1=" + n(p.ConfigLogo.KeyCode1),
        "KeyCode2=" + n(p.ConfigLogo.KeyCode2),
        "FatorX=" + n(p.ConfigLogo.FatorX),
        "FatorY=" + n(p.ConfigLogo.FatorY),
    };
}

// The stored settings of the data module's printer, with the cut the file always turns on.
const QStringList kGuardadas = {
    "Porta=",
    "LinhasBuffer=0",
    "LinhasEntreCupons=0",
    "EspacoEntreLinhas=0",
    "ColunasFonteNormal=48",
    "ControlePorta=0",
    "CortaPapel=1",
    "TraduzirTags=1",
    "IgnorarTags=0",
    "MostrarCodigo=0",
    "LarguraLinha=0",
    "Altura=0",
    "Tipo=2",
    "LarguraModulo=4",
    "ErrorLevel=0",
    "KeyCode1=32",
    "KeyCode2=32",
    "FatorX=1",
    "FatorY=1",
};

// The expected path is the executable's file name with ".ini" appended, resolved through caminho.
// For example, "app" gives "app.ini".
TEST_F(Bobina, SettingsFileIsTheExecutablesNameWithIniBesideIt) {
    EXPECT_EQ(ArquivoConfiguracaoBobina(),
              caminho(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".ini"));
}

// Checks the printer as the data module stores it, then runs configuraKvEscPos with no file. The
// result must be kGuardadas, where CortaPapel has turned from false to 1.
TEST_F(Bobina, StoredSettingsAndAMissingFile) {
    TKvPosPrinter& p = DM->KvPosPrinter1;
    EXPECT_EQ(p.Modelo(), ppEscPosEpson);
    EXPECT_EQ(p.Device().NomeDocumento(), "KvPorPrinterDemo");
    EXPECT_TRUE(p.VerificarImpressora);
    EXPECT_FALSE(p.CortaPapel);
    EXPECT_EQ(p.PaginaDeCodigo, pc850);
    EXPECT_FALSE(p.Ativo());

    // ASSERT stops the test here, rather than reading a settings file left behind by another test.
    ASSERT_FALSE(QFile::exists(ArquivoConfiguracaoBobina()));
    DM->configuraKvEscPos();
    EXPECT_EQ(Configuracao(p), kGuardadas);
    EXPECT_FALSE(QFile::exists(ArquivoConfiguracaoBobina())); // only read, never written

    // Without a port there is nothing to print on: the printer says so, and stays closed.
    imprime(kReceiptOrder);
    // The whole list of error boxes is compared, so a second box would fail the test as well.
    EXPECT_EQ(caixasDeErro(), QStringList{"Porta não definida"});
    EXPECT_FALSE(p.Ativo());
}

// Every key of the file, each with a value the printer does not take as it stands.
const QStringList kTodasAsChaves = {"PosPrinter|Porta|TCP:127.0.0.1:9100",
                                    "PosPrinter|LinhasBuffer|7",
                                    "PosPrinter|LinhasPular|4",
                                    "PosPrinter|EspacoEntreLinhas|300",
                                    "PosPrinter|Colunas|42",
                                    "PosPrinter|ControlePorta|1",
                                    "PosPrinter|TraduzirTags|0",
                                    "PosPrinter|IgnorarTags|-1",
                                    "Barras|HRI|2",
                                    "Barras|Largura|3",
                                    "Barras|Altura|80",
                                    "QRCode|Tipo|5",
                                    "QRCode|LarguraModulo|20",
                                    "QRCode|ErrorLevel|-1",
                                    "Logo|KC1|304",
                                    "Logo|KC2|$31",
                                    "Logo|FatorX|258",
                                    "Logo|FatorY|3"};

// Each value is chosen to show a change. 300 and 304 wrap to 44 and 48 (minus 256), and FatorX 258
// gives 2. $31 is read as hex 49. QRCode values are clamped: 5 to 2, 20 to 16, -1 to 0.
// IgnorarTags -1 and HRI 2 both read as 1.
TEST_F(Bobina, EveryKeyIsAppliedWithinWhatThePrinterTakes) {
    // And what are not keys of the file: the cut stays on, the code page and model as stored.
    configura(kTodasAsChaves + QStringList{"PosPrinter|CortaPapel|0", "PosPrinter|PaginaDeCodigo|6",
                                           "PosPrinter|Modelo|0"});
    // CortaPapel, PaginaDeCodigo and Modelo are not read from the file. So the cut stays 1, and
    // the code page and model keep their stored values.
    DM->configuraKvEscPos();
    TKvPosPrinter& p = DM->KvPosPrinter1;
    // File keys do not match field names. LinhasPular fills LinhasEntreCupons, Colunas fills
    // ColunasFonteNormal, HRI fills MostrarCodigo, Largura fills LarguraLinha, and KC1 and KC2
    // fill KeyCode1 and KeyCode2.
    EXPECT_EQ(Configuracao(p), QStringList({
                                   "Porta=TCP:127.0.0.1:9100",
                                   "LinhasBuffer=7",
                                   "LinhasEntreCupons=4",
                                   "EspacoEntreLinhas=44", // 300 in 8 bits
                                   "ColunasFonteNormal=42",
                                   "ControlePorta=1",
                                   "CortaPapel=1",
                                   "TraduzirTags=0",
                                   "IgnorarTags=1",
                                   "MostrarCodigo=1",
                                   "LarguraLinha=3",
                                   "Altura=80",
                                   "Tipo=2",           // kept within 1..2
                                   "LarguraModulo=16", // 1..16
                                   "ErrorLevel=0",     // 0..3
                                   "KeyCode1=48",      // 304 in 8 bits
                                   "KeyCode2=49",      // hexadecimal, as INI integers may be
                                   "FatorX=2",
                                   "FatorY=3",
                               }));
    EXPECT_EQ(p.PaginaDeCodigo, pc850);
    EXPECT_EQ(p.Modelo(), ppEscPosEpson);
    // Setting a port stores it without opening the printer.
    EXPECT_FALSE(p.Ativo());
}

// The printer is first loaded away from kGuardadas. A case that wrongly fell back to the stored
// defaults then fails, instead of passing by coincidence.
TEST_F(Bobina, MissingOrUnreadableKeysKeepTheCurrentValues) {
    // As a former settings file may have left the printer.
    configura(kTodasAsChaves);
    DM->configuraKvEscPos();
    const QStringList anterior = Configuracao(DM->KvPosPrinter1);

    // Columns of 0 or -5 are refused. In the last case each value fails integer reading: letters,
    // an empty value, a decimal comma, and "0x" with no digits.
    const std::vector<QStringList> casos = {
        {},                       // an empty file
        {"Outra|Porta|COM1"},     // keys of another section
        {"PosPrinter|Colunas|0"}, // no columns at all
        {"PosPrinter|Colunas|-5"},
        {"PosPrinter|Colunas|abc", "PosPrinter|LinhasPular|", "Barras|Altura|1,5",
         "QRCode|Tipo|dois", "Logo|KC1|0x"},
    };
    for (const QStringList& chaves : casos) {
        SCOPED_TRACE(chaves.join(", ").toStdString());
        // Removing the file first keeps keys of an earlier case from being read again.
        QFile::remove(ArquivoConfiguracaoBobina());
        configura(chaves);
        DM->configuraKvEscPos();
        // The printer is not rebuilt between cases. A value wrongly applied by one case stays on
        // the printer and fails every later comparison with anterior.
        EXPECT_EQ(Configuracao(DM->KvPosPrinter1), anterior);
    }
}

// What a key does to the printed receipt of the demo order with three items.
struct CasoChave {
    const char* nome;
    QStringList chaves;
    // Receives the printed bytes and the golden. When confere is null, the loop compares the
    // MarcaMomento result with the whole golden instead.
    std::function<void(const QByteArray& impresso, const QByteArray& golden)> confere;
};

// Each case prints the demo order with its keys to a file and requires that no error box appeared.
// It then runs confere, or falls back to the golden comparison.
TEST_F(Bobina, KeysShapeThePrintedReceipt) {
    const QByteArray golden = LeGolden("test_bobina_pedido.golden");
    ASSERT_FALSE(golden.isEmpty());
    // The receipt ends with these bytes. The feed and cut cases look for them right after
    // "Assinatura".
    const QByteArray corte = Hex("1D 56 00 0A");
    const std::vector<CasoChave> casos = {
        {"barcode text, bar width and height",
         {"Barras|HRI|1", "Barras|Largura|3", "Barras|Altura|80"},
         [](const QByteArray& impresso, const QByteArray&) {
             EXPECT_TRUE(
                 impresso.contains(Hex("1D 77 03 1D 68 50 1D 48 02 1D 6B 49 09") + "{B1000004\n"));
         }},
        {"barcode settings beyond what the printer takes",
         {"Barras|Largura|9", "Barras|Altura|300"},
         [](const QByteArray& impresso, const QByteArray&) {
             // Width 9 and height 300 are beyond what the printer takes. They are held at its
             // limits rather than wrapped to their low 8 bits as the line spacing is.
             EXPECT_TRUE(impresso.contains(Hex("1D 77 04 1D 68 FF 1D 48 00")));
         }},
        {"lines fed before the cut",
         {"PosPrinter|LinhasPular|3"},
         [&corte](const QByteArray& impresso, const QByteArray&) {
             // LinhasPular 3 puts three lines holding a single blank between "Assinatura" and the
             // cut.
             EXPECT_TRUE(impresso.endsWith("Assinatura\n \n \n \n" + corte));
         }},
        {"line spacing, low 8 bits",
         {"PosPrinter|EspacoEntreLinhas|300"},
         [](const QByteArray& impresso, const QByteArray&) {
             // The spacing command follows the reset at the very start and carries 44, the low 8
             // bits of 300 (300 − 256).
             EXPECT_TRUE(impresso.startsWith(Hex("1B 40 1B 33 2C 1B 74 02 0A")));
         }},
        {"a key for the cut does not exist",
         {"PosPrinter|CortaPapel|0"},
         [&corte](const QByteArray& impresso, const QByteArray&) {
             // CortaPapel 0 changes nothing. No lines are fed, and the cut is still sent.
             EXPECT_TRUE(impresso.endsWith("Assinatura\n" + corte));
         }},
        {"printing as lines come in", {"PosPrinter|LinhasBuffer|5"}, nullptr},
        {"opening the port for each send", {"PosPrinter|ControlePorta|1"}, nullptr},
        {"tags printed as written",
         {"PosPrinter|TraduzirTags|0"},
         [](const QByteArray& impresso, const QByteArray&) {
             // Nothing marks the printer as set up, so it is set up in front.
             EXPECT_TRUE(impresso.startsWith(Hex("1B 32 1B 74 02") +
                                             "</zera>\n<n>TOLBRIN VADUVUZU MODAS LTDA</n>\n"));
             // With TraduzirTags 0 the tags reach the paper as text, so the receipt ends with the
             // closing tag and no cut bytes.
             EXPECT_TRUE(impresso.endsWith("\n</corte_total>\n"));
         }},
        {"tags removed",
         {"PosPrinter|IgnorarTags|1"},
         [](const QByteArray& impresso, const QByteArray&) {
             EXPECT_TRUE(
                 impresso.startsWith(Hex("1B 32 1B 74 02") + "\nTOLBRIN VADUVUZU MODAS LTDA\n"));
             // The tags are dropped but their lines stay. The barcode keeps only its number, with
             // blank lines where tag-only lines were.
             EXPECT_TRUE(impresso.contains("\n1000004\n\n\n\nAssinatura\n\n"));
             // Only the five set-up bytes in front may hold ESC. After them, no ESC or GS byte is
             // sent at all.
             EXPECT_FALSE(impresso.mid(5).contains('\x1B'));
             EXPECT_FALSE(impresso.contains('\x1D'));
         }},
    };
    for (const CasoChave& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Removing the file leaves only this case's keys for imprimeNoArquivo to write.
        QFile::remove(ArquivoConfiguracaoBobina());
        const QByteArray impresso = imprimeNoArquivo(kReceiptOrder, caso.chaves);
        EXPECT_TRUE(caixasDeErro().isEmpty());
        if (caso.confere)
            caso.confere(impresso, golden);
        else
            EXPECT_EQ(MarcaMomento(impresso, golden, antes, depois), golden);
        // Back to the stored settings for the next case.
        delete DM;
        // The data module is rebuilt and logged in again because configuraKvEscPos changes the
        // printer in place. Otherwise the next case would print with this case's keys.
        criaDataModule();
        entraComo(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    }
}

// The file's PaginaDeCodigo is ignored. The printer's own pc1252 sets the code page command in the
// first line, and accented letters come out as single bytes rather than UTF-8.
TEST_F(Bobina, CodePageOfThePrinterNotOfTheFile) {
    // A printer set to Windows-1252 (the file cannot choose it).
    DM->KvPosPrinter1.PaginaDeCodigo = pc1252;
    const QList<QByteArray> linhas =
        imprimeNoArquivo(kReceiptOrder, {"PosPrinter|PaginaDeCodigo|2"}).split('\n');
    // Fewer lines stop the test here, before the lines below are indexed past the end.
    ASSERT_GT(linhas.size(), 14);
    EXPECT_EQ(linhas[0], Hex("1B 40 1B 32 1B 74 10")); // ESC t 16
    EXPECT_EQ(linhas[2], "RUA BAR\xC3O DE JAGUARA,1051 CENTRO");
    EXPECT_EQ(linhas[6], Hex("1B 21 08") +
                             "OR\xC7"
                             "AMENTO : 1000004" +
                             Hex("1B 21 00"));
    EXPECT_EQ(linhas[8],
              Hex("1B 21 08") + "9000001 Concei\xE7\xE3o Ara\xFAjo M\xFCller" + Hex("1B 21 00"));
    EXPECT_EQ(linhas[13], "1 JAQ-JEA-CLA JAQUETA JEANS CL\xC1SSICA");
}

// Pads on the left up to largura. Text at or beyond largura comes back whole, and a zero or
// negative width adds nothing. For example, "" with '*' and width 3 gives "***".
TEST(PreencheEsquerda, PadsInFrontAndNeverCuts) {
    const struct {
        const char* texto;
        char caractere;
        int largura;
        const char* esperado;
    } casos[] = {
        {"1", ' ', 10, "         1"},
        {"2,5", ' ', 10, "       2,5"},
        {"1234567890", ' ', 10, "1234567890"},
        {"12345678,25", ' ', 10, "12345678,25"}, // longer: whole, the rest moves right
        {"= 1.234.567,89", ' ', 9, "= 1.234.567,89"},
        {"", '*', 3, "***"},
        {"7", '0', 3, "007"},
        {"abc", ' ', 0, "abc"},
        {"abc", ' ', -4, "abc"},
    };
    // The failure message names the text and width, since several cases share a text.
    for (const auto& caso : casos)
        EXPECT_EQ(PreencheEsquerda(QString::fromLatin1(caso.texto), QLatin1Char(caso.caractere),
                                   caso.largura),
                  QString::fromLatin1(caso.esperado))
            << caso.texto << " " << caso.largura;
}

// Breaks at the last blank within colunas and drops the blanks at the break. A longer word is cut
// at the column, and a line that fits keeps its spacing. Zero columns return the text unbroken,
// and empty text gives one empty line.
TEST(QuebraEmPalavras, BreaksFreeTextAtWordBreaksWithinTheColumns) {
    const struct {
        const char* nome;
        const char* texto;
        int colunas;
        QStringList linhas;
    } casos[] = {
        {"fits: as it is, its own spacing kept",
         "19987654321  1932345678",
         32,
         {"19987654321  1932345678"}},
        {"exactly the columns", "ABCD EFGH", 9, {"ABCD EFGH"}},
        {"broken at the last blank that fits",
         "RUA BARAO DE JAGUARA,1051 CENTRO",
         16,
         {"RUA BARAO DE", "JAGUARA,1051", "CENTRO"}},
        {"a blank right at the column", "ABCD EFGH IJ", 4, {"ABCD", "EFGH", "IJ"}},
        {"the blanks at a break go", "ABC     DEF", 5, {"ABC", "DEF"}},
        {"a word longer than the line is cut where the line ends",
         "ABCDEFGHIJ KL",
         4,
         {"ABCD", "EFGH", "IJ", "KL"}},
        {"blanks in front of a long word", "   ABCDEFG", 4, {"ABCD", "EFG"}},
        {"leading blanks of a line that fits stay", "  AB", 4, {"  AB"}},
        {"trailing blanks of a line that fits stay", "Ana  ", 8, {"Ana  "}},
        {"empty", "", 32, {""}},
        {"no columns: nothing broken", "ABC DEF", 0, {"ABC DEF"}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(QuebraEmPalavras(QString::fromLatin1(caso.texto), caso.colunas), caso.linhas)
            << caso.nome;
    // Letters outside the BMP (two UTF-16 units) are never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // With 2 columns, "A" plus an emoji would need three UTF-16 units, so the break comes before
    // the emoji. Each emoji then fills exactly two units.
    EXPECT_EQ(QuebraEmPalavras(QStringLiteral("A") + emoji + emoji, 2),
              (QStringList{QStringLiteral("A"), emoji, emoji}));
}

} // namespace
