// The program's main block.
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Localizador.h"
#include "app/main/u_Programa.h"
#include "platform/report/rpfonts.h"

#include <QApplication>

#include <cstdint>

namespace {

// The file version, found in the executable's bytes by VersaoArquivo. It is kept as an ELF
// note, which the linker places in the file's first page, so that the splash finds it without
// reading through the executable.
constexpr char kMarca[] = ZZ_MARCA_VERSAO(ZZ_VERSAO);

struct NotaVersao {
    std::uint32_t tamanhoNome = 4;
    std::uint32_t tamanhoDescricao = sizeof(marca);
    std::uint32_t tipo = 1;
    char nome[4] = "ZZ";
    char marca[(sizeof(kMarca) + 3) / 4 * 4] = {};
};

constexpr NotaVersao notaVersao() {
    NotaVersao nota;
    for (std::size_t i = 0; i < sizeof(kMarca); ++i)
        nota.marca[i] = kMarca[i];
    return nota;
}

[[gnu::used, gnu::section(".note.zarazorede.versao"),
  gnu::aligned(4)]] constexpr NotaVersao kNotaVersao = notaVersao();

} // namespace

int main(int argc, char** argv) {
    PreparaDatasDoSistema();
    startReadingFontConfiguration();
    QApplication aplicacao(argc, argv);
    return ExecutaPrograma();
}
