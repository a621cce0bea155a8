/*
 * Builds ServerSettings from an INI file and answers questions about them. load reads the
 * listening address, the login and the [SERVIDOR] limits, holding each number within a range, then
 * the Firebird credentials, the allowed bases of [BASES] and one version entry per "VERSAO"
 * section. A welcome "host|path" is matched against the allowed bases to choose a Firebird
 * connection string. The listening address is tested against loopback before a server without
 * login may listen.
 */
#include "server/server_settings.h"

#include "platform/data/protocol/kvwire.h"
#include "posprinter/util/kvinifile.h"

#include <QFileInfo>

#include <arpa/inet.h>

namespace {

const QString kServerSection = QStringLiteral("SERVIDOR");
const QString kFirebirdSection = QStringLiteral("FIREBIRD");
const QString kBasesSection = QStringLiteral("BASES");
const QString kVersionPrefix = QStringLiteral("VERSAO ");

struct Base {
    QString host;
    QString path;
};

// No bar means an empty host and the whole text as path; e.g. "srv | /dados/a.fdb" gives host
// "srv" and path "/dados/a.fdb".
Base splitWelcome(const QString& welcome) {
    const qsizetype bar = welcome.indexOf(u'|');
    if (bar < 0)
        return {QString(), welcome.trimmed()};
    return {welcome.left(bar).trimmed(), welcome.mid(bar + 1).trimmed()};
}

// A whole number setting of [SERVIDOR], held within [low, high].
int readBounded(const IniFile& ini, const char* key, int def, int low, int high) {
    // The default applies when the key is absent, and whatever value results is clamped:
    // TRABALHADORES=0 becomes 1, FILA=10 becomes 128.
    return qBound(low, ini.readInteger(kServerSection, QString::fromLatin1(key), def), high);
}

void readHttpLimits(const IniFile& ini, HttpLimits& h) {
    h.workers = readBounded(ini, "TRABALHADORES", h.workers, 1, 1024);
    h.maxConnections = readBounded(ini, "CONEXOES", h.maxConnections, 1, 100000);
    h.backlog = readBounded(ini, "FILA", h.backlog, 128, 65535);
    h.requestReadSeconds = readBounded(ini, "TEMPO_LEITURA", h.requestReadSeconds, 1, 3600);
    h.idleSeconds = readBounded(ini, "TEMPO_OCIOSO", h.idleSeconds, 1, 3600);
    h.requestsPerConnection =
        readBounded(ini, "REQUISICOES_POR_CONEXAO", h.requestsPerConnection, 1, 1000000);
    // Sizes are written in MB: the byte default is turned into MB for the fallback, clamped, then
    // shifted back, so MAX_REQUISICAO_MB=8 gives 8388608 bytes.
    h.maxRequestBytes =
        std::size_t(readBounded(ini, "MAX_REQUISICAO_MB", int(h.maxRequestBytes >> 20), 1, 4096))
        << 20;
    h.connectionsPerAddress =
        readBounded(ini, "CONEXOES_POR_ENDERECO", h.connectionsPerAddress, 1, 100000);
    h.workersPerAddress =
        readBounded(ini, "TRABALHADORES_POR_ENDERECO", h.workersPerAddress, 1, 1024);
    h.headSeconds = readBounded(ini, "TEMPO_CABECALHO", h.headSeconds, 1, 3600);
    h.freeLoginFailures = readBounded(ini, "TENTATIVAS_LOGIN", h.freeLoginFailures, 1, 1000);
    // The shift is done on size_t, so the top of 1<<20 MB does not overflow an int.
    h.memoryBytes =
        std::size_t(readBounded(ini, "MEMORIA_MB", int(h.memoryBytes >> 20), 64, 1 << 20)) << 20;
}

void readQueryLimits(const IniFile& ini, QueryLimits& q) {
    q.statementSeconds = readBounded(ini, "TEMPO_INSTRUCAO", q.statementSeconds, 1, 86400);
    q.maxRows = readBounded(ini, "MAX_LINHAS", int(q.maxRows), 1, 2000000000);
    q.maxAnswerBytes =
        qint64(readBounded(ini, "MAX_RESPOSTA_MB", int(q.maxAnswerBytes >> 20), 1, 65536)) << 20;
    // Shifted as qint64 for the same reason, since the top is 2^24 MB.
    q.maxTempBytes =
        qint64(readBounded(ini, "MAX_TEMPORARIOS_MB", int(q.maxTempBytes >> 20), 16, 1 << 24))
        << 20;
    // Given in KB: MAX_SQL_KB=64 gives 65536 bytes.
    q.maxSqlBytes = qint64(readBounded(ini, "MAX_SQL_KB", int(q.maxSqlBytes >> 10), 1, 1024)) << 10;
    q.maxSqlDepth = readBounded(ini, "MAX_SQL_NIVEIS", q.maxSqlDepth, 1, 256);
    q.maxSqlTerms = readBounded(ini, "MAX_SQL_TERMOS", q.maxSqlTerms, 1, 8000);
    // PROCEDIMENTOS is a comma list whose names are trimmed and whose empty items are dropped, so
    // "A, ,B" adds A and B.
    for (const QString& name :
         ini.readString(kServerSection, QStringLiteral("PROCEDIMENTOS"), QString()).split(u','))
        if (!name.trimmed().isEmpty())
            q.readRoutines.append(name.trimmed());
}

} // namespace

// The message is the permission prefix, a space, then the detail.
EPermission::EPermission(const QString& detail)
    : Exception(QString::fromUtf8(kPermissionErrorPrefix) + u' ' + detail) {}

ServerSettings ServerSettings::load(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Arquivo de configuração não encontrado: ") + fileName);
    const IniFile ini(fileName);
    ServerSettings s;
    // An empty address would listen everywhere: only a written one reaches beyond loopback.
    const QString address = ini.readString(kServerSection, QStringLiteral("ENDERECO"), QString());
    if (!address.trimmed().isEmpty())
        s.listenAddress = address.trimmed();
    s.port = ini.readInteger(kServerSection, QStringLiteral("PORTA"), s.port);
    s.login = ini.readString(kServerSection, QStringLiteral("USUARIO"), QString());
    s.password = ini.readString(kServerSection, QStringLiteral("SENHA"), QString());
    // COMPRESSAO defaults to 1 and stays within 1..9 whatever the file holds.
    s.gzipLevel = readBounded(ini, "COMPRESSAO", 1, 1, 9);
    readHttpLimits(ini, s.http);
    readQueryLimits(ini, s.query);
    // Must follow readQueryLimits, so the HTTP answer time takes the statement time read from the
    // file.
    s.http.answerSeconds = s.query.statementSeconds;
    s.fileName = fileName;
    // SYSDBA is used when [FIREBIRD] names no user.
    s.firebird.user =
        ini.readString(kFirebirdSection, QStringLiteral("USUARIO"), QStringLiteral("SYSDBA"))
            .toStdString();
    s.firebird.password =
        ini.readString(kFirebirdSection, QStringLiteral("SENHA"), QString()).toStdString();
    // Only the values of [BASES] count; its key names are not kept.
    for (const QString& key : ini.sectionKeys(kBasesSection))
        s.bases.append(ini.readString(kBasesSection, key, QString()));
    for (const QString& section : ini.sections()) {
        if (!section.startsWith(kVersionPrefix, Qt::CaseInsensitive))
            continue;
        ModuleVersion v;
        v.versao = ini.readString(section, QStringLiteral("VERSAO"), QString());
        v.link = ini.readString(section, QStringLiteral("LINK"), QString());
        v.msg = ini.readString(section, QStringLiteral("MSG"), QString());
        // The text after the prefix, trimmed and upper-cased, is the module key: a section [Versao
        // caixa] is stored under "CAIXA", the form event() looks up.
        s.versions.insert(section.mid(kVersionPrefix.size()).trimmed().toUpper(), v);
    }
    return s;
}

std::string ServerSettings::databaseFor(const QString& welcome) const {
    const Base wanted = splitWelcome(welcome);
    for (const QString& allowed : bases) {
        const Base b = splitWelcome(allowed);
        // The host is compared without regard to case and the path exactly, and an allowed entry
        // with an empty path never matches; the connection string is then built from the request's
        // own welcome.
        if (b.host.compare(wanted.host, Qt::CaseInsensitive) == 0 && b.path == wanted.path &&
            !b.path.isEmpty())
            return FirebirdConnectionString(welcome);
    }
    throw EPermission(QStringLiteral("Base de dados não autorizada neste servidor: ") + welcome);
}

void ServerSettings::checkSafeToListen() const {
    if (emptyLogin() && !IsLoopbackAddress(listenAddress))
        throw Exception(
            QStringLiteral("Recusado: escutar em %1 deixaria a base aberta a qualquer um da rede "
                           "sem login. Defina USUARIO e SENHA na seção [SERVIDOR] de %2, ou "
                           "escute só nesta máquina (ENDERECO=127.0.0.1).")
                .arg(listenAddress, fileName));
}

bool IsLoopbackAddress(const QString& address) {
    const QString a = address.trimmed();
    if (a.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = a.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

std::string FirebirdConnectionString(const QString& welcome) {
    const Base b = splitWelcome(welcome);
    // E.g. host "srv" with path "/dados/a.fdb" gives "srv:/dados/a.fdb"; with no host the path is
    // used alone.
    if (b.host.isEmpty())
        return b.path.toStdString();
    return (b.host + u':' + b.path).toStdString();
}
