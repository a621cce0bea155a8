/*
 * Checks the library-by-name routines against a real glibc library. Repeated lookups of one
 * function share one load and one address, a failed lookup nulls the caller's pointer, and one
 * release unloads the library however many lookups came before it. The helper carregada asks the
 * dynamic loader whether the library is resident, and the first test asserts that it starts
 * unloaded, so each test that loads it releases it before finishing. UltimoErroHexa is expected to
 * give eight upper-case hex digits and to fall back to errno when given zero or nothing.
 */
#include "posprinter/util/kvutil_lib.h"

#include <cerrno>
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

// A small glibc library that nothing else in the test loads, so whether it is loaded shows
// exactly what the routines did.
const QString kBiblioteca = QStringLiteral("libBrokenLocale.so.1");
const QString kFuncao = QStringLiteral("__ctype_get_mb_cur_max");

bool carregada(const QString& nome) {
    // RTLD_NOLOAD returns a handle only if the library is already resident and never loads it, so
    // the probe does not change what it measures.
    void* h = dlopen(nome.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h); // NOLOAD still counted a reference
    return h != nullptr;
}

TEST(BibliotecaPorNome, SeveralLookupsLoadTheLibraryOnceAndOneReleaseUnloadsIt) {
    ASSERT_FALSE(carregada(kBiblioteca));
    void* primeira = nullptr;
    void* segunda = nullptr;
    ASSERT_TRUE(CarregarFuncaoBiblioteca(kBiblioteca, kFuncao, primeira));
    ASSERT_TRUE(CarregarFuncaoBiblioteca(kBiblioteca, kFuncao, segunda));
    EXPECT_NE(primeira, nullptr);
    EXPECT_EQ(primeira, segunda);
    using Fn = size_t (*)();
    // Calling through the returned address shows it is the real function: the current locale's
    // largest multibyte length is at least one.
    EXPECT_GE(reinterpret_cast<Fn>(primeira)(), 1u);

    // A missing function fails without an address and leaves the library loaded.
    void* faltando = &segunda;
    // faltando was seeded with a non-null value, so the null check below shows the failure clears
    // the caller's pointer rather than leaving it as it was.
    EXPECT_FALSE(CarregarFuncaoBiblioteca(kBiblioteca, QStringLiteral("naoExiste"), faltando));
    EXPECT_EQ(faltando, nullptr);
    EXPECT_TRUE(carregada(kBiblioteca));

    // Two successful lookups came before this, yet the test expects a single release to unload the
    // library.
    EXPECT_TRUE(DescarregarBiblioteca(kBiblioteca));
    EXPECT_FALSE(carregada(kBiblioteca));
    // Releasing again is a library that is not loaded: true, nothing done.
    EXPECT_TRUE(DescarregarBiblioteca(kBiblioteca));
}

TEST(BibliotecaPorNome, MissingLibraryOrNamesGiveFalseAndNoAddress) {
    struct {
        const char* name;
        QString biblioteca;
        QString funcao;
    } cases[] = {
        {"library_not_present", QStringLiteral("libNaoExisteZz.so"), kFuncao},
        {"path_not_present", QStringLiteral("/nao/existe/libx.so"), kFuncao},
        {"empty_library", QString(), kFuncao},
        {"empty_function", kBiblioteca, QString()},
    };
    for (const auto& c : cases) {
        // Pointing the output at itself gives a non-null start, so each case shows that a failure
        // writes nullptr.
        void* endereco = &endereco;
        EXPECT_FALSE(CarregarFuncaoBiblioteca(c.biblioteca, c.funcao, endereco)) << c.name;
        EXPECT_EQ(endereco, nullptr) << c.name;
    }
    // Releasing an empty name or a library that was never loaded is expected to report success.
    EXPECT_TRUE(DescarregarBiblioteca(QString()));
    EXPECT_TRUE(DescarregarBiblioteca(QStringLiteral("libNaoExisteZz.so")));
    EXPECT_FALSE(carregada(kBiblioteca));
}

TEST(BibliotecaPorNome, AFunctionPointerOfItsOwnTypeIsFilledOrNulled) {
    using Fn = size_t (*)();
    Fn funcao = nullptr;
    // Here the output is a typed function pointer and the names are string literals, so the caller
    // needs no cast.
    ASSERT_TRUE(CarregarFuncaoBiblioteca("libBrokenLocale.so.1", "__ctype_get_mb_cur_max", funcao));
    ASSERT_NE(funcao, nullptr);
    EXPECT_GE(funcao(), 1u);
    EXPECT_FALSE(CarregarFuncaoBiblioteca("libBrokenLocale.so.1", "naoExiste", funcao));
    EXPECT_EQ(funcao, nullptr);
    EXPECT_TRUE(DescarregarBiblioteca(kBiblioteca));
    EXPECT_FALSE(carregada(kBiblioteca));
}

TEST(BibliotecaPorNome, UltimoErroHexa) {
    EXPECT_EQ(UltimoErroHexa(5), QStringLiteral("00000005"));
    EXPECT_EQ(UltimoErroHexa(0xC0000005u), QStringLiteral("C0000005"));
    EXPECT_EQ(UltimoErroHexa(0xabcu), QStringLiteral("00000ABC"));
    errno = ENOENT;
    // Zero means no code was given, so the current errno is formatted instead: ENOENT is 2.
    EXPECT_EQ(UltimoErroHexa(0), QStringLiteral("00000002"));
    errno = EACCES;
    // With no argument the same errno fallback applies: EACCES is 13, which is 0D in hex.
    EXPECT_EQ(UltimoErroHexa(), QStringLiteral("0000000D"));
}

} // namespace
