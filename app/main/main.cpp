// The program's main block.
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Localizador.h"
#include "app/main/u_Programa.h"

#include <QApplication>

// The file version, found in the executable's bytes by VersaoArquivo.
[[gnu::used]] static const char kVersaoArquivo[] = ZZ_MARCA_VERSAO(ZZ_VERSAO);

int main(int argc, char** argv) {
    PreparaDatasDoSistema();
    QApplication aplicacao(argc, argv);
    return ExecutaPrograma();
}
