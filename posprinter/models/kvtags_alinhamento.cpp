#include "posprinter/models/kvtags_alinhamento.h"

#include "posprinter/util/kvutil_preenchimento.h"

#include <algorithm>

namespace {

bool EhContinuacaoUtf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// How many of the n bytes from `inicio` can be kept without splitting a UTF-8 character:
// when the first byte left out continues a character, the whole character goes.
qsizetype LimiteDeCorte(const QByteArray& texto, qsizetype inicio, qsizetype n, bool utf8) {
    if (!utf8)
        return n;
    qsizetype k = n;
    while (k > 0 && EhContinuacaoUtf8(texto.at(inicio + k)))
        --k;
    return k;
}

// The content cut to the width: commands all kept, text kept while it fits; once text was cut,
// later text goes and later commands stay.
QByteArray Cortar(const QByteArray& conteudo, const TKvTrechos& trechos, qsizetype colunas,
                  bool utf8, TKvTrechos& saida) {
    QByteArray cortado;
    qsizetype usados = 0;
    bool textoCortado = false;
    const auto manter = [&](qsizetype inicio, qsizetype tamanho, bool comando) {
        if (tamanho <= 0)
            return;
        saida.push_back({cortado.size(), tamanho, comando});
        cortado.append(conteudo.constData() + inicio, tamanho);
        usados += tamanho;
    };
    for (const TKvTrecho& t : trechos) {
        if (t.Comando) {
            manter(t.Inicio, t.Tamanho, true);
            continue;
        }
        if (textoCortado)
            continue;
        const qsizetype disponivel = std::max<qsizetype>(0, colunas - usados);
        if (t.Tamanho <= disponivel) {
            manter(t.Inicio, t.Tamanho, false);
        } else {
            manter(t.Inicio, LimiteDeCorte(conteudo, t.Inicio, disponivel, utf8), false);
            textoCortado = true;
        }
    }
    return cortado;
}

} // namespace

QByteArray AlinharBloco(const QByteArray& conteudo, const TKvTrechos& trechos, qsizetype colunas,
                        TKvPosTipoAlinhamento alinhamento, bool utf8,
                        TKvTrechos* trechosResultado) {
    TKvTrechos pedacos =
        TrechosCobrem(trechos, conteudo.size()) ? trechos : TrechoUnico(conteudo.size(), false);
    QByteArray texto = conteudo;
    if (texto.size() > colunas) {
        TKvTrechos cortados;
        texto = Cortar(conteudo, pedacos, colunas, utf8, cortados);
        pedacos = std::move(cortados);
    }
    const qsizetype falta = std::max<qsizetype>(0, colunas - texto.size());
    qsizetype esquerda = 0;
    QByteArray alinhado = texto;
    if (falta > 0) {
        switch (alinhamento) {
        case alDireita:
            alinhado = CompletarEsquerdaBytes(texto, colunas);
            esquerda = falta;
            break;
        case alCentro:
            alinhado = CentralizarBytes(texto, colunas);
            esquerda = falta / 2;
            break;
        case alEsquerda:
            alinhado = CompletarDireitaBytes(texto, colunas);
            break;
        }
    }
    if (trechosResultado) {
        TKvTrechos& r = *trechosResultado;
        r.clear();
        if (esquerda > 0)
            r.push_back({0, esquerda, false});
        for (TKvTrecho t : pedacos) {
            t.Inicio += esquerda;
            r.push_back(t);
        }
        const qsizetype direita = alinhado.size() - esquerda - texto.size();
        if (direita > 0)
            r.push_back({esquerda + texto.size(), direita, false});
    }
    return alinhado;
}
