#pragma once
// For the benchmarks that run the program's own screens: the program's folder with the
// connection settings of the bench server, as an installation would have them.
#include "app/library/u_Biblioteca.h"
#include "bench/common/benchserver.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QTemporaryDir>

// The server by the database's path and the port it listens on (127.0.0.1), for a process of
// the benchmark's own that did not start it.
inline void PointProgramAtServer(const QTemporaryDir& programFolder, const QString& databasePath,
                                 int port) {
    DefinirPastaDoPrograma(programFolder.path());
    GravarParamCfg(programFolder.filePath(QStringLiteral("Param.cfg")),
                   {QStringLiteral("127.0.0.1"), u'|' + databasePath, BenchServer::login(),
                    BenchServer::password(), QString()});
    DefinirPortaDoServidor(port);
}

inline void PointProgramAtServer(const QTemporaryDir& programFolder, const BenchDatabase& database,
                                 const BenchServer& server) {
    PointProgramAtServer(programFolder, database.path(), server.port());
}
