#pragma once
// The self-update's files and its installation. The update arrives as a zip that holds the
// new executable and any files beside it; it is extracted into a folder of its own next to
// the installation, checked, and only then moved into place file by file, each existing
// file kept until the new version has started, so that a failure at any step puts the
// installation back as it was.
//
// Names in the executable's folder are those the installations have always used, without
// Windows' ".exe": the executable "Zarazorede" (what was "Zarazorede.exe"), the previous
// executable kept after an update "old_Zarazorede" ("old_Zarazorede.exe") and the downloaded
// zip "TEMP_ZARAZOREDE.ZIP", which stays after an update until the next download.
#include "posprinter/util/kvexception.h"

#include <QString>
#include <QStringList>

#include <vector>

// A zip that cannot be used or an installation step that failed; the message says which
// file and why.
class EAtualizacao : public Exception {
public:
    using Exception::Exception;
};

inline constexpr char kArquivoZipAtualizacao[] = "TEMP_ZARAZOREDE.ZIP";
inline constexpr char kArquivoExecutavel[] = "Zarazorede";
inline constexpr char kArquivoExecutavelAnterior[] = "old_Zarazorede";

// The three files in the executable's folder (PastaDoPrograma).
QString ArquivoZipAtualizacao();
QString ArquivoExecutavelAtualizavel();
QString ArquivoExecutavelAnterior();

// Extracts every entry of the zip into the folder, keeping the paths inside the zip and
// overwriting existing files; true. Raises EAtualizacao with "Não encontrei: " + the zip's
// path when it does not exist, and when it is damaged or holds an entry that is not a plain
// file or folder inside the destination (an absolute path, "..", a link). It refuses, with
// "Atualização recusada: " and the reason, a zip that unpacks to more than 256 MB in one
// entry or 512 MB in all, or whose entry above 1 MB unpacks to more than 100 times its packed
// size; an entry that unpacks to more than it declared is a damaged zip. The entries are all
// checked before the first is written, and each file is written whole or not at all.
bool Descompacta(const QString& zip, const QString& destino);

// One update of the installation in a folder:
//   Prepara  extracts the zip beside the installation and checks it (the executable is there
//            and carries the announced version); the installation is not touched;
//   Instala  keeps the running executable as "old_Zarazorede" and moves every new file into
//            place; at no moment is "Zarazorede" missing;
//   Confirma drops what was kept for going back; Desfaz (or the destructor, when neither was
//            called) puts every replaced file back and removes the new ones.
class TInstalacaoAtualizacao {
public:
    explicit TInstalacaoAtualizacao(const QString& pasta);
    ~TInstalacaoAtualizacao();
    TInstalacaoAtualizacao(const TInstalacaoAtualizacao&) = delete;
    TInstalacaoAtualizacao& operator=(const TInstalacaoAtualizacao&) = delete;

    void Prepara(const QString& zip, const QString& versaoEsperada);
    void Instala();
    void Confirma();
    // Never raises; the files it could not put back, empty when all went well.
    QStringList Desfaz();

    // The folder beside the installation where the zip is extracted and replaced files wait.
    static QString PastaTemporaria(const QString& pasta);

private:
    struct Troca {
        QString destino;    // in the installation
        QString reserva;    // the file it replaced, kept here; empty when there was none
        bool feita = false; // the new file is in place
    };

    void Coloca(const QString& novo, const QString& relativo);
    void CriaPastasDe(const QString& relativo);
    void Limpa();

    QString pasta_;
    QString temporaria_;
    QStringList arquivos_; // the zip's files, relative, the executable last
    std::vector<Troca> trocas_;
    QStringList pastasCriadas_;
    bool pendente_ = false;
    bool guardaTemporaria_ = false;
};

// Starts the program on its own, detached from this process; EAtualizacao when it cannot be
// started (a file that is not a program, a missing interpreter).
void IniciaNovaVersao(const QString& executavel);
