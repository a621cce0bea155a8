#include "server/server_settings.h"

#include "platform/data/protocol/kvwire.h"
#include "posprinter/util/kvinifile.h"

#include <QFileInfo>

namespace {

const QString kServerSection = QStringLiteral("SERVIDOR");
const QString kFirebirdSection = QStringLiteral("FIREBIRD");
const QString kBasesSection = QStringLiteral("BASES");
const QString kVersionPrefix = QStringLiteral("VERSAO ");

struct Base {
    QString host;
    QString path;
};

Base splitWelcome(const QString& welcome) {
    const qsizetype bar = welcome.indexOf(u'|');
    if (bar < 0)
        return {QString(), welcome.trimmed()};
    return {welcome.left(bar).trimmed(), welcome.mid(bar + 1).trimmed()};
}

} // namespace

EPermission::EPermission(const QString& detail)
    : Exception(QString::fromUtf8(kPermissionErrorPrefix) + u' ' + detail) {}

ServerSettings ServerSettings::load(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Arquivo de configuração não encontrado: ") + fileName);
    const IniFile ini(fileName);
    ServerSettings s;
    s.listenAddress = ini.readString(kServerSection, QStringLiteral("ENDERECO"), s.listenAddress);
    s.port = ini.readInteger(kServerSection, QStringLiteral("PORTA"), s.port);
    s.login = ini.readString(kServerSection, QStringLiteral("USUARIO"), QString());
    s.password = ini.readString(kServerSection, QStringLiteral("SENHA"), QString());
    s.gzipLevel = qBound(1, ini.readInteger(kServerSection, QStringLiteral("COMPRESSAO"), 1), 9);
    s.firebird.user =
        ini.readString(kFirebirdSection, QStringLiteral("USUARIO"), QStringLiteral("SYSDBA"))
            .toStdString();
    s.firebird.password =
        ini.readString(kFirebirdSection, QStringLiteral("SENHA"), QString()).toStdString();
    for (const QString& key : ini.sectionKeys(kBasesSection))
        s.bases.append(ini.readString(kBasesSection, key, QString()));
    for (const QString& section : ini.sections()) {
        if (!section.startsWith(kVersionPrefix, Qt::CaseInsensitive))
            continue;
        ModuleVersion v;
        v.versao = ini.readString(section, QStringLiteral("VERSAO"), QString());
        v.link = ini.readString(section, QStringLiteral("LINK"), QString());
        v.msg = ini.readString(section, QStringLiteral("MSG"), QString());
        s.versions.insert(section.mid(kVersionPrefix.size()).trimmed().toUpper(), v);
    }
    return s;
}

std::string ServerSettings::databaseFor(const QString& welcome) const {
    const Base wanted = splitWelcome(welcome);
    for (const QString& allowed : bases) {
        const Base b = splitWelcome(allowed);
        if (b.host.compare(wanted.host, Qt::CaseInsensitive) == 0 && b.path == wanted.path &&
            !b.path.isEmpty())
            return FirebirdConnectionString(welcome);
    }
    throw EPermission(QStringLiteral("Base de dados não autorizada neste servidor: ") + welcome);
}

std::string FirebirdConnectionString(const QString& welcome) {
    const Base b = splitWelcome(welcome);
    if (b.host.isEmpty())
        return b.path.toStdString();
    return (b.host + u':' + b.path).toStdString();
}
