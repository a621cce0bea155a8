/*
 * Exercises the file and log helpers inside a temporary folder. It covers whole-file writes and
 * appends with an optional CRLF, folder creation only on request, failures raised as EKvArquivo,
 * and what happens while another descriptor holds an exclusive flock on the file. It also covers
 * log lines that render control bytes readably and dated log stamps. The fixture owns a
 * QTemporaryDir, so every path lives under a fresh folder that is removed after each test. A
 * derived fixture seeds files with distinct modification times to check masked listings and their
 * sort orders, and a hand-built byte image checks that VersaoInfoArquivo reads a Windows file
 * version and returns an empty string for anything else.
 */
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray ler(const QString& arquivo) {
    QFile f(arquivo);
    // Returns a marker instead of an empty array when the file cannot be opened, so a missing file
    // never compares equal to expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ArquivosELog : public ::testing::Test {
protected:
    QString caminho(const QString& nome) const { return dir_.filePath(nome); }
    void criar(const QString& nome, const QByteArray& dados) const {
        QFile f(caminho(nome));
        // An ASSERT inside a void helper only returns from the helper; the calling test keeps
        // running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    QTemporaryDir dir_;
};

// Another writer holding the file, as a second program writing the same log would.
class OutroEscritor {
public:
    // Opening write-only without O_CREAT needs the file to exist already; the exclusive flock
    // lasts until the destructor closes the descriptor.
    explicit OutroEscritor(const QString& arquivo)
        : fd_(::open(QFile::encodeName(arquivo).constData(), O_WRONLY)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~OutroEscritor() { ::close(fd_); }

private:
    int fd_;
};

TEST_F(ArquivosELog, EscreverArquivoReplacesAppendsAndBreaksLines) {
    const QString f = caminho(QStringLiteral("a.txt"));
    // As the three calls below show, the first flag chooses append over replace and the last one
    // adds a CRLF; the middle flag stays false here.
    EscreverArquivo(f, "um", false, false, false);
    EXPECT_EQ(ler(f), QByteArray("um"));
    EscreverArquivo(f, "dois", true, false, true);
    EXPECT_EQ(ler(f), QByteArray("umdois\r\n"));
    EscreverArquivo(f, "3", false, false, true);
    EXPECT_EQ(ler(f), QByteArray("3\r\n"));
    // GravarArquivo writes raw bytes, including a NUL, and adds no line ending.
    GravarArquivo(f, QByteArray("\x00\xFF", 2));
    EXPECT_EQ(ler(f), QByteArray("\x00\xFF", 2));
}

TEST_F(ArquivosELog, EmptyBytesLeaveAnExistingFileAlone) {
    const QString f = caminho(QStringLiteral("a.txt"));
    criar(QStringLiteral("a.txt"), "guardado");
    // Empty bytes leave an existing file untouched, even with the CRLF flag set.
    EscreverArquivo(f, QByteArray(), false, false, true);
    GravarArquivo(f, QByteArray());
    EXPECT_EQ(ler(f), QByteArray("guardado"));

    const QString novo = caminho(QStringLiteral("novo.txt"));
    // For a file that does not exist, EscreverArquivo still creates it, holding only the line
    // break.
    EscreverArquivo(novo, QByteArray(), false, false, true);
    EXPECT_EQ(ler(novo), QByteArray("\r\n"));
    const QString vazio = caminho(QStringLiteral("vazio.txt"));
    // With empty bytes, GravarArquivo creates an empty file where there was none.
    GravarArquivo(vazio, QByteArray());
    EXPECT_EQ(ler(vazio), QByteArray());
}

TEST_F(ArquivosELog, FoldersAreCreatedOnlyWhenAsked) {
    const QString fundo = caminho(QStringLiteral("x/y/z/a.txt"));
    // Without the folder flag the deep path throws, and no part of the folder chain is left
    // behind.
    EXPECT_THROW(EscreverArquivo(fundo, "a", false, false, false), EKvArquivo);
    EXPECT_FALSE(QDir(caminho(QStringLiteral("x"))).exists());
    // The third argument asks GravarArquivo to create x/y/z first.
    GravarArquivo(fundo, "a", true);
    EXPECT_EQ(ler(fundo), QByteArray("a"));
}

TEST_F(ArquivosELog, FailuresReachTheCaller) {
    EscreverArquivo(QString(), "nada", true, true, true); // an empty name is no failure
    try {
        // Writing to a directory path fails, and the exception's message names the path.
        GravarArquivo(dir_.path(), "a"); // a folder
        FAIL() << "no exception";
    } catch (const EKvArquivo& e) {
        EXPECT_TRUE(e.message().contains(dir_.path())) << e.message().toStdString();
    }
}

TEST_F(ArquivosELog, AWriterHoldingTheFileShutsOthersOutWithoutLosingItsContent) {
    const QString f = caminho(QStringLiteral("log.txt"));
    criar(QStringLiteral("log.txt"), "linha 1\r\n");
    {
        OutroEscritor outro(f);
        // The other writer's exclusive lock makes the replacing write throw, and the check below
        // shows the file was not truncated before that failure.
        EXPECT_THROW(GravarArquivo(f, "substituto"), EKvArquivo);
        AnexarLinhaLog(f, "perdida");                 // swallowed
        EXPECT_EQ(ler(f), QByteArray("linha 1\r\n")); // not truncated by the loser
    }
    // Closing the other descriptor released its lock, so this append succeeds, and the swallowed
    // line never appears.
    AnexarLinhaLog(f, "linha 2");
    EXPECT_EQ(ler(f), QByteArray("linha 1\r\nlinha 2\r\n"));
}

TEST_F(ArquivosELog, AnexarLinhaLogWritesControlBytesReadably) {
    const QString f = caminho(QStringLiteral("pos.log"));
    struct {
        const char* name;
        QByteArray linha;
        bool traduzir;
        QByteArray gravado;
    } cases[] = {
        {"esc_commands", QByteArray::fromHex("1B401B4A0A"), true, "[ESC]@[ESC]J[LF]"},
        {"gs_cut_and_numbers", QByteArray::fromHex("1D5641070C8E"), true, "[GS]VA[7][FF][142]"},
        {"accented_byte_by_number", "a\xE7", true, "a[231]"},
        {"untranslated_bytes_as_they_are", QByteArray::fromHex("1B400A"), false,
         QByteArray::fromHex("1B400A")},
    };
    // Every case appends to the same log, so the expected content accumulates and each case also
    // checks every earlier line.
    QByteArray esperado;
    // With translation on, control bytes become bracketed names and other unprintable or high
    // bytes become their decimal value in brackets; with it off, the bytes go in unchanged. Each
    // line ends in CRLF.
    for (const auto& c : cases) {
        AnexarLinhaLog(f, c.linha, c.traduzir);
        esperado += c.gravado + "\r\n";
        EXPECT_EQ(ler(f), esperado) << c.name;
    }
    AnexarLinhaLog(f, QByteArray(), true); // an empty line adds nothing
    EXPECT_EQ(ler(f), esperado);
}

TEST(LinhaLog, StampsTheMomentAsDayMonthAndTimeToTheMillisecond) {
    // The stamp is two dashes, then day/month, then hour:minute:second:millisecond with
    // three-digit milliseconds, then the separator and the text; no year appears.
    const TDateTime momento =
        DataHoraDeQDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    const QByteArray comandos = TextoParaAnsi(TraduzirNaoImprimiveis(QByteArray::fromHex("1B40")));
    EXPECT_EQ(LinhaLogDatada(comandos, " - ", momento),
              QByteArray("-- 05/03 14:07:09:045 - [ESC]@"));
    EXPECT_EQ(LinhaLogDatada("Ativar", " ", momento), QByteArray("-- 05/03 14:07:09:045 Ativar"));
    // Without a moment the current time is used, so only the shape of the line can be checked.
    const QByteArray agora = LinhaLogDatada("x", " ");
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^-- \d\d/\d\d \d\d:\d\d:\d\d:\d{3} x$)"))
                    .match(QString::fromLatin1(agora))
                    .hasMatch())
        << agora.constData();
}

TEST_F(ArquivosELog, AnexarLinhaLogNeverRaises) {
    AnexarLinhaLog(QString(), "x");
    // A missing folder is not created for a log even when translation is requested, and the failed
    // write is swallowed.
    AnexarLinhaLog(caminho(QStringLiteral("falta/pasta/log.txt")), "x", true);
    EXPECT_FALSE(QDir(caminho(QStringLiteral("falta"))).exists()); // no folder for a log
    // A directory given as the log path fails silently too.
    AnexarLinhaLog(dir_.path(), "x");
}

class ListarArquivosPorMascara : public ArquivosELog {
protected:
    // The minute offsets order the files c, A, b, .oculto, sem_ponto, which differs from
    // alphabetical order, so a time sort can be told apart from a name sort.
    void SetUp() override {
        // Names, and last-write times in an order that differs from the names'.
        const QDateTime base(QDate(2024, 3, 5), QTime(10, 0));
        const std::pair<const char*, int> arquivos[] = {
            {"b.log", 3}, {"A.log", 2}, {"c.log", 1}, {".oculto.log", 4}, {"sem_ponto", 5}};
        for (const auto& [nome, minutos] : arquivos) {
            criar(nome, "x");
            QFile f(caminho(nome));
            // setFileTime needs an open file; ReadWrite keeps the byte that criar wrote.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                f.setFileTime(base.addSecs(minutos * 60), QFileDevice::FileModificationTime));
        }
        // A folder whose name matches *.log checks that listings include directories as well as
        // files.
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("d.log")));
    }
    // The trailing slash lets masks and expected full paths be built by plain concatenation.
    QString pasta() const { return dir_.path() + u'/'; }
};

TEST_F(ListarArquivosPorMascara, ListsAndSortsTheEntriesThatMatch) {
    const QString mascara = pasta() + QStringLiteral("*.log");
    struct {
        const char* name;
        bool comPasta;
        int ordem;
        int direcao;
        QStringList esperado;
    } cases[] = {
        {"by_name_ignoring_case",
         false,
         kOrdemPorNome,
         1,
         {".oculto.log", "A.log", "b.log", "c.log", "d.log"}},
        {"by_name_descending",
         false,
         kOrdemPorNome,
         kOrdemDescendente,
         {"d.log", "c.log", "b.log", "A.log", ".oculto.log"}},
        {"by_time", false, kOrdemPorData, 1, {"c.log", "A.log", "b.log", ".oculto.log"}},
        {"by_time_descending_with_folder",
         true,
         kOrdemPorData,
         kOrdemDescendente,
         {pasta() + ".oculto.log", pasta() + "b.log", pasta() + "A.log", pasta() + "c.log"}},
    };
    for (const auto& c : cases) {
        // The list starts with a stale entry, which shows that ListarArquivos replaces the list
        // rather than appending to it.
        QStringList lista{QStringLiteral("velho")};
        ListarArquivos(mascara, lista, c.comPasta, c.ordem, c.direcao);
        // The folder's modification time comes from its creation, not from the seeded times, so
        // its place in a time sort cannot be predicted; it is removed before comparing.
        if (c.ordem == kOrdemPorData)
            lista.removeAll(c.comPasta ? pasta() + "d.log" : QStringLiteral("d.log")); // folder
        EXPECT_EQ(lista, c.esperado) << c.name;
    }
}

TEST_F(ListarArquivosPorMascara, SystemOrderHoldsTheSameEntriesAndTheWindowsStarDotStarMatchesAll) {
    QStringList lista;
    // System order is whatever the directory yields, so the test sorts before comparing; *.* also
    // matches sem_ponto, which has no dot, as on Windows.
    ListarArquivos(pasta() + QStringLiteral("*.*"), lista, false, kOrdemDoSistema);
    lista.sort(Qt::CaseInsensitive);
    EXPECT_EQ(lista, (QStringList{".oculto.log", "A.log", "b.log", "c.log", "d.log", "sem_ponto"}));
    // A mask with no match leaves the list empty, even though it held the earlier results.
    ListarArquivos(pasta() + QStringLiteral("*.txt"), lista, true);
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(ListarArquivosPorMascara, ExisteArquivoMascara) {
    // ? stands for exactly one character, so this mask matches the single-letter names.
    EXPECT_TRUE(ExisteArquivoMascara(pasta() + QStringLiteral("?.log")));
    EXPECT_TRUE(ExisteArquivoMascara(pasta() + QStringLiteral("sem_ponto")));
    EXPECT_FALSE(ExisteArquivoMascara(pasta() + QStringLiteral("*.txt")));
    // A mask inside a missing folder gives false rather than an error.
    EXPECT_FALSE(ExisteArquivoMascara(pasta() + QStringLiteral("falta/*")));
}

// The smallest stand-in for a Windows program with a version resource: the "MZ" mark and a
// VS_VERSIONINFO block holding the fixed file information.
QByteArray programaWindows(quint16 a, quint16 b, quint16 c, quint16 d) {
    // Only the MZ mark and zero bytes precede the version block, and 40 zero bytes follow it.
    QByteArray pe = "MZ" + QByteArray(62, '\0');
    const auto dword = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            pe.append(static_cast<char>(v >> (8 * i)));
    };
    pe.append(QByteArray::fromHex("5C033400")); // wLength, wValueLength
    pe.append(QByteArray::fromHex("0000"));     // wType
    // Following each ASCII byte with a zero writes the key in UTF-16LE.
    for (const char ch : QByteArrayLiteral("VS_VERSION_INFO"))
        pe.append(ch).append('\0');
    pe.append(QByteArray(2, '\0')); // the key's terminator
    pe.append(QByteArray(2, '\0')); // padding to 32 bits
    // This is the fixed-info signature; the test below zeroes it to check that a block without it
    // yields no version.
    dword(0xFEEF04BD);
    dword(0x00010000);
    // Each 32-bit word packs two 16-bit parts, the first one in the high half, so (1, 2, 3, 65535)
    // reads back as 1.2.3.65535.
    dword(quint32(a) << 16 | b);
    dword(quint32(c) << 16 | d);
    dword(0x00090008); // product version, which is not the file version
    dword(0x00070006);
    return pe + QByteArray(40, '\0');
}

TEST_F(ArquivosELog, VersaoInfoArquivoReadsTheFileVersion) {
    criar(QStringLiteral("vendor.dll"), programaWindows(1, 2, 3, 65535));
    EXPECT_EQ(VersaoInfoArquivo(caminho(QStringLiteral("vendor.dll"))),
              QStringLiteral("1.2.3.65535"));
    QByteArray semAssinatura = programaWindows(1, 2, 3, 4);
    // The signature is stored little-endian, hence the reversed byte pattern.
    semAssinatura.replace(QByteArray::fromHex("BD04EFFE"), QByteArray(4, '\0'));
    criar(QStringLiteral("sem.dll"), semAssinatura);
    EXPECT_EQ(VersaoInfoArquivo(caminho(QStringLiteral("sem.dll"))), QString());
    // Dropping the first two bytes removes the MZ mark and leaves the version block intact.
    criar(QStringLiteral("texto.dll"), programaWindows(1, 2, 3, 4).mid(2)); // not "MZ"
    EXPECT_EQ(VersaoInfoArquivo(caminho(QStringLiteral("texto.dll"))), QString());
    // The running test program is an ELF file, so it has no MZ mark.
    EXPECT_EQ(VersaoInfoArquivo(QCoreApplication::applicationFilePath()), QString()); // ELF
    // A missing file gives an empty string rather than an exception.
    EXPECT_EQ(VersaoInfoArquivo(caminho(QStringLiteral("falta.dll"))), QString());
}

} // namespace
