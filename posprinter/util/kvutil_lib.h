#pragma once
// Functions of vendor libraries found by name, and operating-system error codes as text.
#include <QString>
#include <QStringList>

#include <cstdint>

// Looks a function up in a library loaded by name (the system's library search applies to a
// name without a folder). A library is loaded the first time one of its functions is
// asked for and kept, so looking up several functions loads it once. False, with a null
// address, when the library does not load or lacks the function; a library that lacks only
// the function stays loaded.
bool CarregarFuncaoBiblioteca(const QString& biblioteca, const QString& funcao, void*& endereco);

// The same for a function pointer of the function's own type (null when not found).
template <class F>
bool CarregarFuncaoBiblioteca(const char* biblioteca, const char* funcao, F& ponteiro) {
    void* endereco = nullptr;
    const bool achou = CarregarFuncaoBiblioteca(QString::fromLatin1(biblioteca),
                                                QString::fromLatin1(funcao), endereco);
    ponteiro = reinterpret_cast<F>(endereco);
    return achou;
}

// Looks up the functions of one library the program loads when it first needs it, noting the
// ones it lacks; ExigeTodas then reports them all at once.
class BuscaFuncoes {
public:
    explicit BuscaFuncoes(const char* biblioteca) : biblioteca_(biblioteca) {}

    template <class F> void operator()(const char* funcao, F& ponteiro) {
        if (!CarregarFuncaoBiblioteca(biblioteca_, funcao, ponteiro))
            faltando_ << QString::fromLatin1(funcao);
    }

    // Throws Exception with `texto`, its %1 the library and %2 the missing functions, when a
    // function was not found.
    void ExigeTodas(const QString& texto) const;

private:
    const char* biblioteca_;
    QStringList faltando_;
};

// Releases a library CarregarFuncaoBiblioteca loaded; true when the system accepted the
// release, and true without doing anything for an empty name or a library it did not load.
bool DescarregarBiblioteca(const QString& biblioteca);

// The code as 8 upper-case hexadecimal digits; 0 stands for the calling thread's last
// operating-system error.
QString UltimoErroHexa(std::uint32_t codigo = 0);
