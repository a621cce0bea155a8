/*
 * Keeps one table of libraries opened with dlopen, guarded by a mutex. Functions are looked up by
 * name through this table and libraries are released from it; the file also formats error codes.
 */
#include "posprinter/util/kvutil_lib.h"

#include "posprinter/util/kvexception.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <dlfcn.h>
#include <mutex>

namespace {

// Libraries loaded by name, kept until released; any thread may look functions up.
struct Bibliotecas {
    std::mutex mutex;
    QHash<QString, void*> carregadas;
};

Bibliotecas& bibliotecas() {
    static Bibliotecas instancia;
    return instancia;
}

} // namespace

bool CarregarFuncaoBiblioteca(const QString& biblioteca, const QString& funcao, void*& endereco) {
    endereco = nullptr;
    if (biblioteca.isEmpty() || funcao.isEmpty())
        return false;
    Bibliotecas& b = bibliotecas();
    // The lock covers dlopen and the table update, so two threads asking for the same name open it
    // only once. The table is keyed by the name text, so two spellings of one library get two
    // entries.
    const std::lock_guard lock(b.mutex);
    void* handle = b.carregadas.value(biblioteca);
    if (!handle) {
        handle = dlopen(QFile::encodeName(biblioteca).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        b.carregadas.insert(biblioteca, handle);
    }
    endereco = dlsym(handle, funcao.toUtf8().constData());
    return endereco != nullptr;
}

void BuscaFuncoes::ExigeTodas(const QString& texto) const {
    if (!faltando_.isEmpty())
        throw Exception(
            texto.arg(QLatin1String(biblioteca_), faltando_.join(QStringLiteral(", "))));
}

bool DescarregarBiblioteca(const QString& biblioteca) {
    if (biblioteca.isEmpty())
        return true;
    Bibliotecas& b = bibliotecas();
    const std::lock_guard lock(b.mutex);
    // The entry is removed before dlclose, so a failed release still forgets it, and a later
    // lookup opens the library again.
    void* handle = b.carregadas.take(biblioteca);
    if (!handle)
        return true;
    return dlclose(handle) == 0;
}

QString UltimoErroHexa(std::uint32_t codigo) {
    if (codigo == 0)
        codigo = static_cast<std::uint32_t>(errno);
    // For example, 2 becomes "00000002".
    return QStringLiteral("%1").arg(codigo, 8, 16, QLatin1Char('0')).toUpper();
}
