#include "platform/report/rpfonts.h"

#include "posprinter/util/kvexception.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace {

struct FontMapping {
    const char* windowsName;
    const char* family;
};

// Liberation Sans, Serif, Mono and Sans Narrow share the advance widths of the fonts they stand
// for; Wine's Tahoma shares Tahoma's.
constexpr FontMapping kMappings[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Tahoma", "Tahoma"},
};

bool g_registered = false;
bool g_screenRegistered = false;
std::future<void> g_fontConfiguration;
std::mutex g_filesMutex;
QStringList g_files; // the compiled-in font files registered so far

// Registers the compiled-in font files whose names start with `prefix` (every one when it is
// empty), each once. Qt's font database is safe on any thread.
void addFiles(const QString& prefix) {
    const QStringList files =
        QDir(QStringLiteral(":/fonts")).entryList({prefix + QStringLiteral("*.ttf")});
    if (files.isEmpty())
        throw Exception(QStringLiteral("Fontes do programa não encontradas nos recursos"));
    const std::lock_guard lock(g_filesMutex);
    for (const QString& file : files) {
        if (g_files.contains(file))
            continue;
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file) < 0)
            throw Exception(QStringLiteral("Não foi possível registrar a fonte ") + file);
        g_files << file;
    }
}

// The files, then the substitutions of the families they hold; Qt's list of substitutions
// belongs to the interface thread.
void registerFiles(const QString& prefix) {
    addFiles(prefix);
    for (const FontMapping& m : kMappings)
        if (QString::fromLatin1(m.family).startsWith(prefix, Qt::CaseInsensitive))
            QFont::insertSubstitution(QString::fromLatin1(m.windowsName),
                                      QString::fromLatin1(m.family));
}

} // namespace

void addScreenFontFiles() {
    addFiles(QStringLiteral("tahoma"));
}

void registerScreenFonts() {
    if (g_registered || g_screenRegistered)
        return;
    registerFiles(QStringLiteral("tahoma"));
    g_screenRegistered = true;
}

void startReadingFontConfiguration() {
    if (!g_fontConfiguration.valid())
        g_fontConfiguration = std::async(std::launch::async, [] { FcInit(); });
}

void waitForFontConfiguration() {
    if (g_fontConfiguration.valid())
        g_fontConfiguration.wait();
}

void registerReportFonts() {
    if (g_registered)
        return;
    registerFiles(QString());
    g_registered = true;
}

QString reportFontFamily(const QString& requested) {
    for (const FontMapping& m : kMappings)
        if (requested.compare(QLatin1String(m.windowsName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.family);
    return requested;
}

QStringList reportFontFamilies() {
    QStringList families;
    for (const FontMapping& m : kMappings)
        families << QString::fromLatin1(m.family);
    return families;
}
