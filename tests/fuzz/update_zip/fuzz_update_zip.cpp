// The self-update's zip as the update window installs it: extracted and checked beside the
// installation, moved into place, then rolled back. Whatever the zip holds, nothing may be
// written outside the folder it is extracted into, and the roll-back must leave the
// installation exactly as it was.
#include "app/update/u_Atualizacao.h"
#include "tests/fuzz/common/fuzz_common.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

void CriarArquivo(const QString& caminho, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile arquivo(caminho);
    Exigir(arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size(),
           "um arquivo da instalação não pôde ser criado");
}

// Every entry under the folder, with the bytes of each file.
QMap<QString, QByteArray> Conteudo(const QString& pasta) {
    QMap<QString, QByteArray> conteudo;
    const QDir base(pasta);
    QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray bytes = "<pasta>";
        if (info.isSymLink()) {
            bytes = "<link>";
        } else if (info.isFile()) {
            QFile arquivo(info.filePath());
            bytes = arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : "<ilegível>";
        }
        conteudo.insert(base.relativeFilePath(info.filePath()), bytes);
    }
    return conteudo;
}

void Extrair(const QString& zip) {
    const QString raiz = PastaVazia(QStringLiteral("extracao"));
    const QString destino = raiz + QStringLiteral("/a/b");
    QDir().mkpath(destino);
    AceitaOuRecusa([&] { Descompacta(zip, destino); });
    const QStringList caminhos = Conteudo(raiz).keys();
    for (const QString& caminho : caminhos)
        Exigir(caminho == u"a" || caminho.startsWith(QStringLiteral("a/b")),
               "o zip escreveu fora da pasta de destino");
}

void InstalarEDesfazer(const QString& zip) {
    const QString instalacao = PastaVazia(QStringLiteral("instalacao"));
    CriarArquivo(instalacao + QStringLiteral("/Zarazorede"), "o executável em uso");
    CriarArquivo(instalacao + QStringLiteral("/dados/Param.cfg"), "[CONEXAO]\r\nIP=127.0.0.1\r\n");
    const QMap<QString, QByteArray> antes = Conteudo(instalacao);
    AceitaOuRecusa([&] {
        TInstalacaoAtualizacao atualizacao(instalacao);
        atualizacao.Prepara(zip, QString());
        atualizacao.Instala();
        Exigir(atualizacao.Desfaz().isEmpty(), "a volta atrás não recolocou um arquivo");
    });
    Exigir(Conteudo(instalacao) == antes, "a instalação não voltou a ser o que era");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString zip = ArquivoComBytes(EntradaFuzz(data, size));
    Extrair(zip);
    InstalarEDesfazer(zip);
    return 0;
}
