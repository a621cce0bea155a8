#pragma once
// The server's settings file (INI):
//
//   [SERVIDOR]  PORTA (7002), ENDERECO (listening address, 127.0.0.1), USUARIO and SENHA (the
//               login every client must send; required to listen beyond loopback),
//               COMPRESSAO (gzip level of answers, 1), and the limits of HttpLimits and
//               QueryLimits below
//   [FIREBIRD]  USUARIO (SYSDBA) and SENHA: the database login
//   [BASES]     one key per database the clients may open, each value a BASE text
//               "host|path"; an empty host means the embedded engine
//   [VERSAO <module>]  VERSAO, LINK, MSG: the answer of the GetVersoes event for <module>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

#include "posprinter/util/kvexception.h"
#include "server/fbclient.h"

// A refusal of the server's permission rule; the message carries its prefix.
class EPermission : public Exception {
public:
    explicit EPermission(const QString& detail);
};

// A request the server refuses to read (HTTP 400); the message is the client's whole answer.
class EBadRequest : public Exception {
public:
    using Exception::Exception;
};

struct ModuleVersion {
    QString versao;
    QString link;
    QString msg;
};

// How the server takes connections and requests (setting names in brackets).
struct HttpLimits {
    int workers = 32;                 // [TRABALHADORES] requests served at once
    int maxConnections = 1000;        // [CONEXOES] open connections; more get 503
    int backlog = 512;                // [FILA] connections waiting to be accepted
    int requestReadSeconds = 30;      // [TEMPO_LEITURA] to receive one request, head and body
    int idleSeconds = 15;             // [TEMPO_OCIOSO] a connection waits for its next request
    int requestsPerConnection = 1000; // [REQUISICOES_POR_CONEXAO]
    std::size_t maxRequestBytes = std::size_t(256) << 20; // [MAX_REQUISICAO_MB] body, inflated
    // What one client address may hold; behind a reverse proxy every station has the proxy's
    // address, so these go up to the totals there.
    int connectionsPerAddress = 64; // [CONEXOES_POR_ENDERECO] more get 503
    int workersPerAddress = 8;      // [TRABALHADORES_POR_ENDERECO] the rest wait their turn
    // [TEMPO_CABECALHO] near the connection cap, a new connection whose first head has not
    // come within this is closed
    int headSeconds = 5;
    // [TENTATIVAS_LOGIN] refused logins a minute from one address answered at once; past
    // them each refusal waits longer
    int freeLoginFailures = 5;
    // The whole of one answer must be sent within this (TEMPO_INSTRUCAO).
    int answerSeconds = 300;
    // [MEMORIA_MB] what requests may hold at once beyond a small allowance each: bodies as they
    // arrive and as they are inflated, rows being built, answers waiting for their client
    std::size_t memoryBytes = std::size_t(512) << 20;
};

// How much database work one request may cause.
struct QueryLimits {
    int statementSeconds = 300; // [TEMPO_INSTRUCAO] then the statement is cancelled
    qint64 maxRows = 2000000;   // [MAX_LINHAS] rows of one open, all its datasets
    // [MAX_RESPOSTA_MB] JSON of one answer. The program's largest (every order of 100,000)
    // is some 30 MB; an answer near the cap takes about three times its size in memory
    // while it is built and sent.
    qint64 maxAnswerBytes = qint64(512) << 20;
    // [MAX_TEMPORARIOS_MB] what the embedded engine's temporary files (its sorts beyond the
    // memory it keeps for them) may take on disk at once, all requests together: past it the
    // request whose work has run the longest is cancelled. The program's largest sort (every
    // order of 100,000) puts some 150 MB there: the default leaves room for many at once.
    qint64 maxTempBytes = qint64(4096) << 20;
    // The SQL text of a read. The engine's parser and compiler recurse over nested
    // parentheses and over chains of terms, and crash past some 20,000 (the program's
    // statements stay within a few KB and a few levels; its longest chain, the movements of
    // the orders shown, an IN list of up to 1,000 values).
    qint64 maxSqlBytes = qint64(64) << 10; // [MAX_SQL_KB]
    int maxSqlDepth = 32;                  // [MAX_SQL_NIVEIS] parentheses
    // [MAX_SQL_TERMOS] operators and separators of the longest chain, counted along the open
    // parentheses
    int maxSqlTerms = 2000;
    // [PROCEDIMENTOS] stored procedures, functions and packages reads may use (names as in
    // the catalog, separated by commas); none by default, since their code runs beyond the
    // permission rule's sight.
    QStringList readRoutines;
};

struct ServerSettings {
    QString listenAddress = QStringLiteral("127.0.0.1");
    int port = 7002;
    QString login;
    QString password;
    int gzipLevel = 1;
    HttpLimits http;
    QueryLimits query;
    FbLogin firebird;
    QStringList bases;
    QMap<QString, ModuleVersion> versions; // by module name, upper case
    QString fileName;

    static ServerSettings load(const QString& fileName);

    // The Firebird connection string for a client's BASE text; EPermission when the settings
    // do not list it.
    std::string databaseFor(const QString& welcome) const;

    bool emptyLogin() const { return login.isEmpty() || password.isEmpty(); }
    // Throws when the listening address reaches beyond this machine while no login guards it.
    void checkSafeToListen() const;
};

// Whether an address names this machine only (127.0.0.0/8, ::1, "localhost").
bool IsLoopbackAddress(const QString& address);

// "host|path" as a Firebird connection string: the path alone for the embedded engine,
// "host:path" for a server (the host may carry "/port").
std::string FirebirdConnectionString(const QString& welcome);
