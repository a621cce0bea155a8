// The scan of SQL text for its named parameters, as client and server both read it, and the
// statement's own words the server's permission rule looks at.
#include "platform/data/protocol/kvsqlparams.h"
#include "tests/fuzz/common/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = QString::fromUtf8(EntradaFuzz(data, size));
    const SqlParamScan scan = ScanSqlParams(sql);
    const QString codigo = SqlCodeOnly(sql);
    // Emptying literals and comments leaves every parameter where it was, and adds none.
    Exigir(ScanSqlParams(codigo).occurrences == scan.occurrences,
           "o texto sem literais e comentários tem outros parâmetros");
    const QStringList nomes = SqlParamNames(sql);
    for (const QString& nome : nomes)
        Exigir(scan.occurrences.contains(nome), "um nome que o texto não usa");
    for (const QString& ocorrencia : scan.occurrences)
        Exigir(nomes.contains(ocorrencia, Qt::CaseInsensitive), "um parâmetro sem nome na lista");
    return 0;
}
