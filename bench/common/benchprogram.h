#pragma once
// For the benchmarks that run the program's own screens: the program's folder with the
// connection settings of the bench server, as an installation would have them.
#include "app/library/u_Biblioteca.h"
#include "bench/common/benchserver.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QTemporaryDir>

inline void PointProgramAtServer(const QTemporaryDir& programFolder, const BenchDatabase& database,
                                 const BenchServer& server) {
    DefinirPastaDoPrograma(programFolder.path());
    GravarParamCfg(programFolder.filePath(QStringLiteral("Param.cfg")),
                   {QStringLiteral("127.0.0.1"), u'|' + database.path(), BenchServer::login(),
                    BenchServer::password(), QString()});
    DefinirPortaDoServidor(server.port());
}
