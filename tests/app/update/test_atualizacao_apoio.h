#pragma once
// What the update tests share: zips made on the spot, a stand-in for the program that notes
// when it is started, a loopback HTTP(S) file server (test_atualizacao_http.py on Debian's
// Python, a test certificate made with openssl), an installation folder of its own, and a
// picture of a folder's files to compare before and after.
#include "tests/app/apptest.h"
#include "tests/app/servidorlocal.h"
#include "tests/common/waituntil.h"

#include "app/library/u_BibliotecaSistema.h"
#include "app/update/u_Atualizacao.h"
#include "app/update/u_frmAtualizacao.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <zip.h>

// One entry of a zip made by a test. A name ending in "/" is a folder; `modo` is the Unix
// mode stored with it (type and permissions), 0 for none.
struct EntradaZip {
    QString nome;
    QByteArray dados;
    quint32 modo = 0100644;
    bool comprimir = true;
};

inline void criaZip(const QString& arquivo, const QList<EntradaZip>& entradas) {
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(zip, nullptr) << erro;
    for (const EntradaZip& entrada : entradas) {
        const QByteArray nome = entrada.nome.toUtf8();
        zip_int64_t indice;
        if (entrada.nome.endsWith(u'/')) {
            indice = zip_dir_add(zip, nome.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The data stays alive until zip_close, with the list.
            zip_source_t* fonte = zip_source_buffer(zip, entrada.dados.constData(),
                                                    zip_uint64_t(entrada.dados.size()), 0);
            indice = zip_file_add(zip, nome.constData(), fonte, ZIP_FL_ENC_UTF_8);
            if (indice >= 0 && !entrada.comprimir)
                zip_set_file_compression(zip, zip_uint64_t(indice), ZIP_CM_STORE, 0);
        }
        ASSERT_GE(indice, 0) << entrada.nome.toStdString() << ": " << zip_strerror(zip);
        if (entrada.modo != 0)
            zip_file_set_external_attributes(zip, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             entrada.modo << 16);
    }
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

inline QByteArray leArquivo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void gravaArquivo(const QString& arquivo, const QByteArray& dados,
                         QFileDevice::Permissions permissoes = {}) {
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
    f.write(dados);
    f.close();
    if (permissoes)
        f.setPermissions(permissoes);
}

// A stand-in for the program: a shell script that carries the version as the build writes it
// and, when run, appends the path it was started as to `marca`.
inline QByteArray programaSubstituto(const QString& versao, const QString& marca,
                                     const QByteArray& interpretador = "/bin/sh") {
    return "#!" + interpretador + "\n# " + MarcaVersao(versao) + "\necho \"$0\" >> '" +
           QFile::encodeName(marca) + "'\n";
}

inline constexpr QFileDevice::Permissions kExecutavel =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Every file and folder under the folder with its contents; "[x]" follows a runnable file's.
inline QMap<QString, QByteArray> conteudoDaPasta(const QString& pasta) {
    QMap<QString, QByteArray> conteudo;
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(pasta);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString nome = base.relativeFilePath(info.filePath());
        if (info.isDir())
            conteudo.insert(nome + u'/', QByteArray());
        else
            conteudo.insert(nome, leArquivo(info.filePath()) + (info.isExecutable() ? "[x]" : ""));
    }
    return conteudo;
}

// Waits until the file exists (a program started in the background writes it).
inline bool esperaArquivo(const QString& arquivo) {
    return waitUntil([&] { return QFileInfo::exists(arquivo); });
}

// The loopback file server: the files of its folder under "/", and the slow, cut and
// stalled variants under "/lento/", "/cortado/" and "/parado/". Stopped by its process id.
class ServidorArquivos {
public:
    explicit ServidorArquivos(bool tls = true) : tls_(tls) {
        EXPECT_TRUE(pasta_.isValid());
        QStringList argumentos{"--dir", arquivos()};
        QDir().mkpath(arquivos());
        if (tls) {
            geraCertificado(certificado(), pasta_.filePath("servidor.key"));
            geraCertificado(outroCertificado(), pasta_.filePath("outro.key"));
            argumentos << "--cert" << certificado() << "--key" << pasta_.filePath("servidor.key");
        }
        processo_ = std::make_unique<ProcessoServidor>(qEnvironmentVariable("ZZ_SOURCE_DIR") +
                                                           "/tests/app/test_atualizacao_http.py",
                                                       argumentos);
    }

    QString endereco(const QString& caminho) const {
        return QStringLiteral("%1://127.0.0.1:%2/%3")
            .arg(tls_ ? "https" : "http")
            .arg(processo_->porta())
            .arg(caminho);
    }
    // The folder it serves.
    QString arquivos() const { return pasta_.filePath("arquivos"); }
    QString arquivo(const QString& nome) const { return arquivos() + u'/' + nome; }
    // The CA file that verifies the server; another one that does not.
    QString certificado() const { return pasta_.filePath("servidor.pem"); }
    QString outroCertificado() const { return pasta_.filePath("outro.pem"); }
    // The paths asked for, in order.
    QStringList pedidos() const {
        return QString::fromUtf8(leArquivo(arquivo("pedidos.txt")))
            .split(u'\n', Qt::SkipEmptyParts);
    }

private:
    bool tls_;
    QTemporaryDir pasta_;
    std::unique_ptr<ProcessoServidor> processo_;
};

// An installation folder of its own (the executable's folder for the test) inside the test's
// folder, so that what the error window writes in the current folder stays out of it.
class AtualizacaoTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        instalacao = caminho("instalacao");
        ASSERT_TRUE(QDir().mkpath(instalacao));
        marca = caminho("iniciado.txt");
    }

    // The data module on the test's folder (where Param.cfg is), then the installation as the
    // executable's folder.
    void criaDM(const ConexaoTeste& conexao = {}) {
        escreveParam(conexao);
        new TDM(nullptr);
        DefinirPastaDoPrograma(instalacao);
    }

    QString naInstalacao(const QString& nome) const { return instalacao + u'/' + nome; }

    QString instalacao;
    QString marca; // written by a stand-in program when it is started
};
