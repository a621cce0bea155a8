/*
 * Gives the program's folder, where an override set under a mutex wins over the executable's
 * directory, and makes folder strings end in a separator.
 */
#include "posprinter/util/kvutil_pasta.h"

#include "posprinter/util/kvutil_texto.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex overrideLock;
QString overrideFolder;

QString executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, the path comes from the /proc link minus its last component:
    // "/opt/pos/bin/app" gives "/opt/pos/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

QString PastaComBarra(const QString& pasta) {
    const QString p = Aparar(pasta);
    if (p.isEmpty() || p.endsWith(u'/') || p.endsWith(u'\\'))
        return p;
    return p + u'/';
}

QString PastaDoPrograma() {
    {
        // Only the override is read under the lock; the executable's folder is found after the
        // lock is released.
        QMutexLocker lock(&overrideLock);
        if (!overrideFolder.isEmpty())
            return PastaComBarra(overrideFolder);
    }
    return PastaComBarra(executableFolder());
}

void DefinirPastaDoPrograma(const QString& pasta) {
    QMutexLocker lock(&overrideLock);
    overrideFolder = pasta;
}
