// The connection settings file: Base64 over ANSI bytes, missing keys, the company name.
#include "app/library/u_Biblioteca.h"
#include "posprinter/util/kvexception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ParamCfg : public ::testing::Test {
protected:
    QString file() const { return dir.filePath("Param.cfg"); }
    // Writes the bytes exactly as given, so the line endings, comments and key case reach the
    // reader untouched; a failed open ends only this helper, through ASSERT_TRUE.
    void writeRaw(const QByteArray& text) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A failed open is recorded as a test failure, and the helper still returns whatever readAll
    // gives.
    QByteArray readRaw() {
        QFile f(file());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

// Base64 turns every 3 bytes into 4 signs and pads a shorter tail with '=', so 1 byte gives 2
// signs plus "==", and 2 bytes give 3 signs plus "=".
TEST_F(ParamCfg, ValuesAreStoredAsBase64OfTheirAnsiBytesInOrder) {
    ConnectionSettings s;
    s.ip = "a";                      // one character: two padding signs
    s.base = "ab";                   // two characters: one
    s.usuario = QStringLiteral("ç"); // one ANSI byte, not two UTF-8 bytes
    s.senha = "";
    GravarParamCfg(file(), s);
    EXPECT_EQ(readRaw(), "[CONEXAO]\r\nIP=YQ==\r\nBASE=YWI=\r\nUSUARIO=5w==\r\nSENHA=\r\n");
    const ConnectionSettings back = LerParamCfg(file());
    EXPECT_EQ(back.ip, "a");
    EXPECT_EQ(back.base, "ab");
    EXPECT_EQ(back.usuario, QStringLiteral("ç"));
    EXPECT_EQ(back.senha, "");
}

TEST_F(ParamCfg, AnyStandardBase64IsReadAndTheCompanyIsPlainText) {
    // The lower-case section and key, the comment line and the section before it show that reading
    // ignores case and unrelated lines; the two adjacent literals join into one value.
    writeRaw("; escrito à mão\r\n[REGISTRO]\r\nEMPRESA=Tolbrin Vaduvuzu Modas\r\n"
             "[conexao]\r\nip=MTI3LjAuMC4x\r\nBASE=fC9kYWRvcy9kZW1vLmZkYg==\r\n"
             "USUARIO=em"
             "FyYXpvcmVkZQ==\r\nSENHA=MTIzNDU2\r\n");
    const ConnectionSettings s = LerParamCfg(file());
    EXPECT_EQ(s.ip, "127.0.0.1");
    EXPECT_EQ(s.base, "|/dados/demo.fdb");
    EXPECT_EQ(s.usuario, "zarazorede");
    EXPECT_EQ(s.senha, "123456");
    EXPECT_EQ(s.empresa, "Tolbrin Vaduvuzu Modas");

    // Writing keeps the comment and the company section.
    ConnectionSettings changed = s;
    changed.ip = "servidor";
    GravarParamCfg(file(), changed);
    const QByteArray text = readRaw();
    EXPECT_TRUE(text.contains("EMPRESA=Tolbrin Vaduvuzu Modas"));
    EXPECT_TRUE(text.startsWith("; escrito"));
    EXPECT_EQ(LerParamCfg(file()).ip, "servidor");
}

// The four signs outside the alphabet count as zero, giving 24 zero bits, that is three zero
// bytes.
TEST_F(ParamCfg, MissingFileOrKeysReadAsEmptyAndBadBase64NeverFails) {
    ConnectionSettings s = LerParamCfg(file());
    EXPECT_TRUE(s.ip.isEmpty() && s.base.isEmpty() && s.usuario.isEmpty() && s.senha.isEmpty() &&
                s.empresa.isEmpty());
    writeRaw("[CONEXAO]\nIP=YQ\nBASE=!!!!\n");
    s = LerParamCfg(file());
    EXPECT_EQ(s.ip, "a");                    // missing padding
    EXPECT_EQ(s.base, QString(3, QChar(0))); // characters outside the alphabet count as zero
    EXPECT_TRUE(s.usuario.isEmpty());
    // The port is a constant of the type, not something read from the file.
    EXPECT_EQ(ConnectionSettings::kPort, 7002);
}

TEST_F(ParamCfg, TheFileIsForItsOwnerOnly) {
    const auto soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    // Created so.
    GravarParamCfg(file(), ConnectionSettings());
    // Masking with both groups of bits leaves only the read and write permissions, so any extra
    // group or other bit makes the comparison fail.
    EXPECT_EQ(QFile(file()).permissions() & (soDono | outros), soDono);
    // A file others could read (written by an older version, or by hand) is narrowed when
    // the program writes it.
    ASSERT_TRUE(
        QFile::setPermissions(file(), soDono | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ConnectionSettings s;
    s.senha = "segredo";
    GravarParamCfg(file(), s);
    EXPECT_EQ(QFile(file()).permissions() & (soDono | outros), soDono);
    EXPECT_EQ(LerParamCfg(file()).senha, "segredo");
}

// The folders in the path do not exist, so the write cannot open its file and must throw rather
// than fail silently.
TEST_F(ParamCfg, AFolderThatCannotBeWrittenRaises) {
    EXPECT_THROW(GravarParamCfg(dir.filePath("nao/existe/Param.cfg"), ConnectionSettings()),
                 Exception);
}

} // namespace
