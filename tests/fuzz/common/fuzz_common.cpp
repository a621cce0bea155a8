#include "tests/fuzz/common/fuzz_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// In memory where the system offers it: thousands of inputs a second create and remove files,
// and a disk that discards freed blocks at once makes each removal wait for it.
QString ModeloDaPastaDeRascunho() {
    const QFileInfo memoria(QStringLiteral("/dev/shm"));
    const QString pasta =
        memoria.isDir() && memoria.isWritable() ? memoria.filePath() : QDir::tempPath();
    return pasta + QStringLiteral("/zz_fuzz-XXXXXX");
}

QTemporaryDir& Rascunho() {
    static QTemporaryDir pasta(ModeloDaPastaDeRascunho());
    Exigir(pasta.isValid(), "a pasta de rascunho não pôde ser criada");
    return pasta;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // libFuzzer's own arguments stay out of Qt's sight. Never destroyed: Qt's global objects
    // may be gone when the process ends.
    static int argcQt = *argc > 0 ? 1 : 0;
    static char* argvQt[] = {*argc > 0 ? (*argv)[0] : nullptr, nullptr};
    static QCoreApplication* aplicacao = new QCoreApplication(argcQt, argvQt);
    (void)aplicacao;
    return 0;
}

QByteArray EntradaFuzz(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void Exigir(bool condicao, const char* falha) {
    if (condicao)
        return;
    std::fprintf(stderr, "Propriedade violada: %s\n", falha);
    std::abort();
}

QString ArquivoComBytes(const QByteArray& bytes) {
    const QString caminho = Rascunho().filePath(QStringLiteral("entrada"));
    QFile arquivo(caminho);
    Exigir(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               arquivo.write(bytes) == bytes.size(),
           "o arquivo de rascunho não pôde ser gravado");
    return caminho;
}

QString PastaVazia(const QString& nome) {
    const QString caminho = Rascunho().filePath(nome);
    QDir(caminho).removeRecursively();
    Exigir(QDir().mkpath(caminho), "a pasta de rascunho não pôde ser criada");
    return caminho;
}
