#pragma once
// The independent ESC/POS encoder from the npm registry, installed from the committed lock file
// into a folder of the build (once, under a lock, as the test programs run in parallel) beside
// the scripts that drive it. The printer tests compare their bytes with it; bench/receipt times
// the component against it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace encoder_npm {

inline QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool Executar(const QString& programa, const QStringList& argumentos, const QString& pasta,
                     QByteArray& saida, int tempoMs) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(programa, argumentos);
    if (!p.waitForFinished(tempoMs)) {
        p.kill();
        p.waitForFinished();
        saida = "did not finish";
        return false;
    }
    saida = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The package files committed beside this header, and the scripts to put beside them.
inline QStringList ArquivosDoPacote(const QString& pastaPacote, const QStringList& scripts) {
    return QStringList{pastaPacote + QStringLiteral("/package.json"),
                       pastaPacote + QStringLiteral("/package-lock.json")} +
           scripts;
}

// Written after a complete install: node_modules exists long before npm has finished it.
inline const QString kMarcaInstalado = QStringLiteral("/.instalado");

inline QString Destino(const QString& pasta, const QString& arquivo) {
    return pasta + u'/' + QFileInfo(arquivo).fileName();
}

inline bool Instalado(const QString& pasta, const QStringList& arquivos) {
    if (!QFile::exists(pasta + kMarcaInstalado))
        return false;
    for (const QString& arquivo : arquivos)
        if (Ler(Destino(pasta, arquivo)) != Ler(arquivo))
            return false;
    return true;
}

// Copies the files (paths of the committed package files and scripts) into the folder and
// installs from the lock file, unless another program did it meanwhile. Holds a lock while it
// works. The error, or an empty text.
inline QString Instalar(const QString& pasta, const QStringList& arquivos) {
    QDir().mkpath(pasta);
    QLockFile trava(pasta + QStringLiteral("/.instalacao.lock"));
    trava.setStaleLockTime(0); // an install may take long; only a dead holder frees the lock
    if (!trava.tryLock(10 * 60 * 1000))
        return QStringLiteral("could not lock ") + pasta;
    if (Instalado(pasta, arquivos))
        return {};
    QFile::remove(pasta + kMarcaInstalado);
    for (const QString& arquivo : arquivos) {
        const QByteArray fonte = Ler(arquivo);
        QFile destino(Destino(pasta, arquivo));
        if (fonte.isEmpty() || !destino.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            destino.write(fonte) < 0)
            return QStringLiteral("cannot copy ") + arquivo;
    }
    QByteArray saida;
    if (!Executar(QStringLiteral("npm"),
                  {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                   QStringLiteral("--loglevel=error")},
                  pasta, saida, 5 * 60 * 1000))
        return QStringLiteral("npm ci failed: ") + QString::fromUtf8(saida);
    QFile marca(pasta + kMarcaInstalado);
    if (!marca.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + marca.fileName();
    return {};
}

} // namespace encoder_npm
