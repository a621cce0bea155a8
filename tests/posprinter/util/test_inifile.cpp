/*
 * Checks IniFile reading, editing and saving. Text or bytes are parsed into sections and keys,
 * reads look up sections and keys without regard to case, and writes change lines in place. Save
 * writes the file back with its own line endings and encoding, throws Exception on failure and
 * keeps the old file whole. The readAll and writeAll helpers put exact bytes on disk and read them
 * back, so saved output is compared byte for byte.
 */
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvinifile.h"
#include "tests/common/discocheio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(IniFile, ReadsWithWindowsRules) {
    IniFile ini;
    ini.setText("; comment\n[Conexao]\n  ip =  10.0.0.1  \nIP=second\nporta=abc\n[Empresa]\n"
                "EMPRESA=Loja \"A\"\nhex=$1F\n");
    EXPECT_EQ(ini.readString("CONEXAO", "IP", "x"), "10.0.0.1"); // case-insensitive, first wins
    EXPECT_EQ(ini.readString("conexao", "missing", "def"), "def");
    EXPECT_EQ(ini.readString("nosection", "IP", "def"), "def");
    // porta holds abc, not a number, so the default 7 comes back.
    EXPECT_EQ(ini.readInteger("conexao", "porta", 7), 7);
    // The $ prefix reads as hexadecimal, so $1F is 31.
    EXPECT_EQ(ini.readInteger("empresa", "hex", 0), 31);
    EXPECT_EQ(ini.readString("empresa", "EMPRESA", ""), "Loja \"A\""); // no unquoting
    // Section names keep the case they were written with.
    EXPECT_EQ(ini.sections(), QStringList({"Conexao", "Empresa"}));
    // A section read whole gives each key once, with the value readString gives it.
    using Par = QPair<QString, QString>;
    // ip keeps the spelling and value of its first line, and the later IP=second is not listed.
    EXPECT_EQ(ini.sectionValues("CONEXAO"), QList<Par>({{"ip", "10.0.0.1"}, {"porta", "abc"}}));
    EXPECT_TRUE(ini.sectionValues("nosection").isEmpty());
}

TEST(IniFile, MalformedLinesAreIgnored) {
    IniFile ini;
    // Stray lines do not stop the parse: k still reads under [S], and [] opens a section with an
    // empty name that holds x.
    ini.setText("garbage before any section\n[broken\n=novalue\n[S]\nnoequals\nk=v\n[]\nx=1");
    EXPECT_EQ(ini.readString("S", "k", ""), "v");
    EXPECT_EQ(ini.readString("S", "noequals", "d"), "d");
    EXPECT_EQ(ini.readString("", "x", ""), "1");
}

TEST(IniFile, WritesKeepOtherLinesAndCreateSections) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Param.cfg");
    writeAll(path, "[CONEXAO]\r\n; keep me\r\nIP=old\r\n\r\n[EMPRESA]\r\nEMPRESA=X\r\n");
    IniFile ini(path);
    // The key matches IP without regard to case, and the saved line takes this call's spelling,
    // ip=new, in the old line's place.
    ini.writeString("conexao", "ip", "new");
    // A new key in an existing section goes after that section's last key, ahead of the blank line
    // before [EMPRESA].
    ini.writeString("CONEXAO", "BASE", "b");
    // A missing section is appended after a blank line, with the file's CRLF endings.
    ini.writeString("OUTRA", "K", "v");
    ini.save();
    EXPECT_EQ(readAll(path), QByteArray("[CONEXAO]\r\n; keep me\r\nip=new\r\nBASE=b\r\n\r\n"
                                        "[EMPRESA]\r\nEMPRESA=X\r\n\r\n[OUTRA]\r\nK=v\r\n"));
}

TEST(IniFile, EncodingIsKeptAndMissingFileIsEmpty) {
    QTemporaryDir dir;
    const QString ansi = dir.filePath("a.ini");
    writeAll(ansi, "[E]\r\nEMPRESA=Confec\xE7\xF5"
                   "es\r\n");
    // The file holds Windows-1252 bytes, not UTF-8; they read as the accented text and save back
    // as the same bytes.
    IniFile a(ansi);
    EXPECT_EQ(a.readString("E", "EMPRESA", ""), QString::fromUtf8("Confecções"));
    a.save();
    EXPECT_EQ(readAll(ansi), QByteArray("[E]\r\nEMPRESA=Confec\xE7\xF5"
                                        "es\r\n"));

    const QString utf8 = dir.filePath("u.ini");
    writeAll(utf8, QString::fromUtf8("[E]\nEMPRESA=Confecções\n").toUtf8());
    EXPECT_EQ(IniFile(utf8).readString("E", "EMPRESA", ""), QString::fromUtf8("Confecções"));

    // A path with no file behind it gives an empty IniFile instead of throwing.
    IniFile missing(dir.filePath("none.ini"));
    EXPECT_TRUE(missing.sections().isEmpty());
}

TEST(IniFile, BytesReadAsTheFileIs) {
    struct Case {
        const char* shows;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Windows-1252", "[E]\r\nEMPRESA=Confec\xE7\xF5"
                         "es\r\n"},
        {"UTF-8", QString::fromUtf8("[E]\nEMPRESA=Confecções\n").toUtf8()},
        {"UTF-8 after a byte-order mark",
         "\xEF\xBB\xBF" + QString::fromUtf8("[E]\nEMPRESA=Confecções\n").toUtf8()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("e.ini");
        writeAll(path, c.bytes);
        IniFile fromBytes;
        fromBytes.setBytes(c.bytes);
        // Bytes given directly split into the same lines as the same bytes loaded from a file, for
        // each encoding, the UTF-8 byte-order mark included.
        EXPECT_EQ(fromBytes.lines(), IniFile(path).lines()) << c.shows;
        EXPECT_EQ(fromBytes.readString("E", "EMPRESA", ""), QString::fromUtf8("Confecções"))
            << c.shows;
    }
}

TEST(IniFile, SaveToUnwritablePlaceThrows) {
    // The parent folders do not exist, so save throws Exception.
    IniFile ini(QDir::tempPath() + "/no/such/dir/x.ini");
    ini.writeString("S", "K", "V");
    EXPECT_THROW(ini.save(), Exception);
}

TEST(IniFile, AFailedSaveReportsItAndKeepsTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Param.cfg");
    const QByteArray antigo = "[CONEXAO]\r\nIP=MTI3LjAuMC4x\r\n";
    writeAll(path, antigo);
    IniFile ini(path);
    ini.writeString("CONEXAO", "BASE", QString(4000, u'x'));
    {
        // While this object lives the save is expected to fail; it goes out of scope at the
        // closing brace, before the later save.
        const DiscoCheio disco(1024);
        try {
            ini.save();
            ADD_FAILURE() << "a save on a full disk reported success";
        } catch (const Exception& erro) {
            EXPECT_TRUE(erro.message().startsWith("Não foi possível gravar " + path + ": "))
                << erro.message().toStdString();
        }
    }
    // The failed save leaves the earlier bytes intact rather than a partial write.
    EXPECT_EQ(readAll(path), antigo);
    // Nothing left behind beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Param.cfg"});
    // With room again, the same save goes through whole.
    ini.save();
    EXPECT_EQ(IniFile(path).readString("CONEXAO", "BASE", ""), QString(4000, u'x'));
}

TEST(IniFile, ASaveGivesTheFileTheModeAskedOrKeepsItsOwn) {
    QTemporaryDir dir;
    const auto dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Drops the User flags, which Qt reports for the current user's access, so only the owner,
    // group and other bits are compared.
    const auto modo = [](const QString& path) {
        return QFile(path).permissions() &
               ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    struct Caso {
        const char* nome;
        std::optional<QFileDevice::Permissions> antes; // none: the file does not exist yet
        std::optional<QFileDevice::Permissions> pedido;
        QFileDevice::Permissions depois;
    };
    const auto leitura = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const Caso casos[] = {
        {"a new file with the mode asked", std::nullopt, dono, dono},
        {"a readable file narrowed to its owner", dono | leitura, dono, dono},
        {"no mode asked keeps the file's own", dono | QFileDevice::ReadGroup, std::nullopt,
         dono | QFileDevice::ReadGroup},
    };
    for (const Caso& caso : casos) {
        const QString path = dir.filePath(QString::fromLatin1(caso.nome) + ".ini");
        if (caso.antes) {
            writeAll(path, "[S]\r\nK=1\r\n");
            ASSERT_TRUE(QFile::setPermissions(path, *caso.antes));
        }
        IniFile ini(path);
        ini.writeString("S", "K", "2");
        // An empty optional asks for no mode, so the file keeps the one it had.
        ini.save(caso.pedido);
        EXPECT_EQ(modo(path), caso.depois) << caso.nome;
        EXPECT_EQ(IniFile(path).readString("S", "K", ""), "2") << caso.nome;
    }
}

} // namespace
