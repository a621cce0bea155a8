/*
 * Loads the zip functions from libzip.so.4 once per process into the LibZipFunctions table that
 * LibZip returns. carrega looks every function up through BuscaFuncoes, and ExigeTodas raises one
 * Exception that names all the missing ones.
 */
#include "posprinter/util/kvutil_libzip.h"

#include "posprinter/util/kvutil_lib.h"

#include <mutex>

namespace {

LibZipFunctions carrega() {
    LibZipFunctions z;
    BuscaFuncoes busca("libzip.so.4");
    busca("zip_open", z.open);
    busca("zip_open_from_source", z.open_from_source);
    busca("zip_discard", z.discard);
    busca("zip_get_num_entries", z.get_num_entries);
    busca("zip_stat_index", z.stat_index);
    busca("zip_file_get_external_attributes", z.file_get_external_attributes);
    busca("zip_fopen_index", z.fopen_index);
    busca("zip_fread", z.fread);
    busca("zip_fclose", z.fclose);
    busca("zip_strerror", z.strerror);
    busca("zip_file_strerror", z.file_strerror);
    busca("zip_get_error", z.get_error);
    busca("zip_file_get_error", z.file_get_error);
    busca("zip_error_init", z.error_init);
    busca("zip_error_init_with_code", z.error_init_with_code);
    busca("zip_error_fini", z.error_fini);
    busca("zip_error_strerror", z.error_strerror);
    busca("zip_source_buffer_create", z.source_buffer_create);
    busca("zip_source_free", z.source_free);
    busca.ExigeTodas(QStringLiteral("A biblioteca de arquivos zip %1 não foi encontrada ou "
                                    "está incompleta (faltam: %2). Reinstale o programa."));
    return z;
}

} // namespace

const LibZipFunctions& LibZip() {
    static std::once_flag uma;
    static LibZipFunctions funcoes;
    // call_once runs carrega once across threads. If carrega throws, the flag stays unset, so the
    // next call tries again and raises again while the library is still missing or incomplete.
    std::call_once(uma, [] { funcoes = carrega(); });
    return funcoes;
}
