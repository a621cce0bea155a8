#pragma once
// The server's settings file (INI):
//
//   [SERVIDOR]  PORTA (7002), ENDERECO (listening address, 0.0.0.0), USUARIO and SENHA (the
//               login every client must send), COMPRESSAO (gzip level of answers, 1)
//   [FIREBIRD]  USUARIO (SYSDBA) and SENHA: the database login
//   [BASES]     one key per database the clients may open, each value a BASE text
//               "host|path"; an empty host means the embedded engine
//   [VERSAO <module>]  VERSAO, LINK, MSG: the answer of the GetVersoes event for <module>
#include <QMap>
#include <QString>
#include <QStringList>

#include <string>

#include "posprinter/util/kvexception.h"
#include "server/fbclient.h"

// A refusal of the server's permission rule; the message carries its prefix.
class EPermission : public Exception {
public:
    explicit EPermission(const QString& detail);
};

struct ModuleVersion {
    QString versao;
    QString link;
    QString msg;
};

struct ServerSettings {
    QString listenAddress = QStringLiteral("0.0.0.0");
    int port = 7002;
    QString login;
    QString password;
    int gzipLevel = 1;
    FbLogin firebird;
    QStringList bases;
    QMap<QString, ModuleVersion> versions; // by module name, upper case

    static ServerSettings load(const QString& fileName);

    // The Firebird connection string for a client's BASE text; EPermission when the settings
    // do not list it.
    std::string databaseFor(const QString& welcome) const;
};

// "host|path" as a Firebird connection string: the path alone for the embedded engine,
// "host:path" for a server (the host may carry "/port").
std::string FirebirdConnectionString(const QString& welcome);
