#include "app/library/u_BibliotecaPreenche.h"

#include "posprinter/util/kvutil_preenchimento.h"

QString PreencheEsquerda(const QString& texto, QChar caractere, int largura) {
    // The printing library's padding cuts a longer text; a receipt column never may.
    if (texto.size() >= largura)
        return texto;
    return CompletarEsquerda(texto, largura, caractere);
}
