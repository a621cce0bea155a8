// The installation of an update: extracted beside the installation, checked, then moved into
// place with every replaced file kept until the new version has started. Renames within one
// folder tree replace a file in one step, so a file being updated is never missing.
#include "app/update/u_Atualizacao.h"

#include "app/library/u_BibliotecaSistema.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPastaTemporaria = QStringLiteral("TEMP_ZARAZOREDE");
const QString kNovos = QStringLiteral("novo/");
const QString kGuardados = QStringLiteral("anterior/");
const QString kExecutavelGuardado = QStringLiteral("executavel_em_uso");

[[noreturn]] void falha(const QString& texto) {
    throw EAtualizacao(texto);
}

QString erroSistema() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Replaces (or creates) the file `para` with `de` in one step.
void renomeia(const QString& de, const QString& para) {
    if (std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) != 0)
        falha(QStringLiteral("Não foi possível colocar %1: %2").arg(para, erroSistema()));
}

// A second name for the file (a copy where the file system has no hard links); the original
// stays where it is.
void duplica(const QString& origem, const QString& copia) {
    if (::link(QFile::encodeName(origem).constData(), QFile::encodeName(copia).constData()) == 0)
        return;
    if (!QFile::copy(origem, copia))
        falha(QStringLiteral("Não foi possível guardar %1: %2").arg(origem, erroSistema()));
}

// Readable means runnable for the new executable, whatever the zip said.
void tornaExecutavel(const QString& arquivo) {
    struct stat info;
    const QByteArray nome = QFile::encodeName(arquivo);
    if (::stat(nome.constData(), &info) != 0 ||
        ::chmod(nome.constData(), (info.st_mode & 07777) | ((info.st_mode & 0444) >> 2)) != 0)
        falha(QStringLiteral("Não foi possível tornar %1 executável: %2")
                  .arg(arquivo, erroSistema()));
}

QStringList arquivosDe(const QString& pasta) {
    QStringList arquivos;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(pasta);
    while (it.hasNext())
        arquivos.append(base.relativeFilePath(it.next()));
    arquivos.sort();
    return arquivos;
}

} // namespace

QString ArquivoZipAtualizacao() {
    return PastaDoPrograma() + QLatin1String(kArquivoZipAtualizacao);
}

QString ArquivoExecutavelAtualizavel() {
    return PastaDoPrograma() + QLatin1String(kArquivoExecutavel);
}

QString ArquivoExecutavelAnterior() {
    return PastaDoPrograma() + QLatin1String(kArquivoExecutavelAnterior);
}

TInstalacaoAtualizacao::TInstalacaoAtualizacao(const QString& pasta)
    : pasta_(PastaComBarra(pasta)), temporaria_(PastaTemporaria(pasta)) {}

TInstalacaoAtualizacao::~TInstalacaoAtualizacao() {
    if (pendente_)
        Desfaz();
    else if (!guardaTemporaria_)
        Limpa();
}

QString TInstalacaoAtualizacao::PastaTemporaria(const QString& pasta) {
    return PastaComBarra(pasta) + kPastaTemporaria + u'/';
}

void TInstalacaoAtualizacao::Prepara(const QString& zip, const QString& versaoEsperada) {
    // What an update that did not finish left behind goes first.
    Limpa();
    const QString novos = temporaria_ + kNovos;
    if (!QDir().mkpath(novos))
        falha(QStringLiteral("Não foi possível criar a pasta ") + novos);
    Descompacta(zip, novos);
    arquivos_ = arquivosDe(novos);
    const QString executavel = QLatin1String(kArquivoExecutavel);
    if (!arquivos_.removeOne(executavel))
        falha(QStringLiteral("O zip não contém o executável ") + executavel);
    for (const QString& arquivo : std::as_const(arquivos_)) {
        if (arquivo.section(u'/', 0, 0) == kPastaTemporaria)
            falha(QStringLiteral("Caminho não permitido no zip: ") + arquivo);
    }
    // The executable goes last: until then the running version's stays in place.
    arquivos_.append(executavel);
    // Installed with any other version, the new program would find itself outdated at once
    // and update again at every start.
    const QString versao = VersaoArquivo(novos + executavel);
    if (!versaoEsperada.isEmpty() && ComparaVersoes(versao, versaoEsperada) != 0)
        falha(QStringLiteral("O executável do zip é da versão %1, e não da %2")
                  .arg(versao, versaoEsperada));
    tornaExecutavel(novos + executavel);
}

void TInstalacaoAtualizacao::Instala() {
    pendente_ = true;
    const QString guardados = temporaria_ + kGuardados;
    if (!QDir().mkpath(guardados))
        falha(QStringLiteral("Não foi possível criar a pasta ") + guardados);
    const QString executavel = pasta_ + QLatin1String(kArquivoExecutavel);
    if (QFileInfo(executavel).isFile()) {
        const QString copia = temporaria_ + kExecutavelGuardado;
        duplica(executavel, copia);
        Coloca(copia, QLatin1String(kArquivoExecutavelAnterior));
    }
    for (const QString& arquivo : std::as_const(arquivos_))
        Coloca(temporaria_ + kNovos + arquivo, arquivo);
}

void TInstalacaoAtualizacao::Coloca(const QString& novo, const QString& relativo) {
    CriaPastasDe(relativo);
    Troca troca;
    troca.destino = pasta_ + relativo;
    const QFileInfo atual(troca.destino);
    if (atual.isDir() && !atual.isSymLink())
        falha(QStringLiteral("Não foi possível colocar %1: já existe uma pasta com esse nome")
                  .arg(troca.destino));
    if (atual.exists() || atual.isSymLink()) {
        troca.reserva = temporaria_ + kGuardados + QString::number(trocas_.size());
        duplica(troca.destino, troca.reserva);
    }
    trocas_.push_back(troca);
    renomeia(novo, troca.destino);
    trocas_.back().feita = true;
}

void TInstalacaoAtualizacao::CriaPastasDe(const QString& relativo) {
    const QStringList partes = relativo.split(u'/');
    QString caminho = pasta_;
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        caminho += partes[i];
        const QFileInfo info(caminho);
        if (!info.exists()) {
            if (!QDir().mkdir(caminho))
                falha(QStringLiteral("Não foi possível criar a pasta ") + caminho);
            pastasCriadas_.append(caminho);
        } else if (!info.isDir()) {
            falha(QStringLiteral("Não foi possível criar a pasta %1: já existe um arquivo com "
                                 "esse nome")
                      .arg(caminho));
        }
        caminho += u'/';
    }
}

void TInstalacaoAtualizacao::Confirma() {
    pendente_ = false;
    trocas_.clear();
    pastasCriadas_.clear();
    Limpa();
}

QStringList TInstalacaoAtualizacao::Desfaz() {
    QStringList falhas;
    for (auto troca = trocas_.rbegin(); troca != trocas_.rend(); ++troca) {
        if (!troca->feita)
            continue;
        const QByteArray destino = QFile::encodeName(troca->destino);
        const bool voltou = troca->reserva.isEmpty()
                                ? std::remove(destino.constData()) == 0
                                : std::rename(QFile::encodeName(troca->reserva).constData(),
                                              destino.constData()) == 0;
        if (!voltou)
            falhas.append(troca->destino);
    }
    for (auto pasta = pastasCriadas_.crbegin(); pasta != pastasCriadas_.crend(); ++pasta)
        QDir().rmdir(*pasta); // only when empty: it may hold what could not be removed
    trocas_.clear();
    pastasCriadas_.clear();
    pendente_ = false;
    // What could not be put back is still kept in the temporary folder.
    guardaTemporaria_ = !falhas.isEmpty();
    if (!guardaTemporaria_)
        Limpa();
    return falhas;
}

void IniciaNovaVersao(const QString& executavel) {
    QProcess processo;
    processo.setProgram(executavel);
    if (!processo.startDetached())
        falha(QStringLiteral("Não foi possível iniciar %1: %2")
                  .arg(executavel, processo.errorString()));
}

void TInstalacaoAtualizacao::Limpa() {
    QDir(temporaria_).removeRecursively();
}
