#include "posprinter/util/kvutil_libzip.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_lib.h"

#include <QStringList>

#include <mutex>

namespace {

constexpr char kBiblioteca[] = "libzip.so.4";

template <class F> void busca(const char* nome, F& funcao, QStringList& faltando) {
    if (!CarregarFuncaoBiblioteca(kBiblioteca, nome, funcao))
        faltando << QString::fromLatin1(nome);
}

LibZipFunctions carrega() {
    LibZipFunctions z;
    QStringList faltando;
    busca("zip_open", z.open, faltando);
    busca("zip_open_from_source", z.open_from_source, faltando);
    busca("zip_discard", z.discard, faltando);
    busca("zip_get_num_entries", z.get_num_entries, faltando);
    busca("zip_stat_index", z.stat_index, faltando);
    busca("zip_file_get_external_attributes", z.file_get_external_attributes, faltando);
    busca("zip_fopen_index", z.fopen_index, faltando);
    busca("zip_fread", z.fread, faltando);
    busca("zip_fclose", z.fclose, faltando);
    busca("zip_strerror", z.strerror, faltando);
    busca("zip_file_strerror", z.file_strerror, faltando);
    busca("zip_get_error", z.get_error, faltando);
    busca("zip_file_get_error", z.file_get_error, faltando);
    busca("zip_error_init", z.error_init, faltando);
    busca("zip_error_init_with_code", z.error_init_with_code, faltando);
    busca("zip_error_fini", z.error_fini, faltando);
    busca("zip_error_strerror", z.error_strerror, faltando);
    busca("zip_source_buffer_create", z.source_buffer_create, faltando);
    busca("zip_source_free", z.source_free, faltando);
    if (!faltando.isEmpty())
        throw Exception(QStringLiteral("A biblioteca de arquivos zip %1 não foi encontrada ou "
                                       "está incompleta (faltam: %2). Reinstale o programa.")
                            .arg(QLatin1String(kBiblioteca), faltando.join(QStringLiteral(", "))));
    return z;
}

} // namespace

const LibZipFunctions& LibZip() {
    static std::once_flag uma;
    static LibZipFunctions funcoes;
    std::call_once(uma, [] { funcoes = carrega(); });
    return funcoes;
}
