#pragma once
// Code tables of the NF-e enumerations: the XML and the DANFE carry a coded field as a short
// text ("1", "00", "SN", "55"), the model as an enumeration value. A table is an ordered list
// of entries; it may hold the empty code, give one value several codes, and list the values
// in any order. Every lookup walks the whole table and the last matching entry wins.
#include "nfe/model/kvnfe_enumeracoes.h"

#include <QString>
#include <QStringView>

#include <span>

template <typename E> struct EntradaCodigo {
    QStringView codigo;
    E valor;
};

template <typename E> using TabelaCodigos = std::span<const EntradaCodigo<E>>;

// Whether a code of a table (ASCII) and a text are equal without regard to letter case, as
// QStringView::compare without case compares them: a text of another length never is, and
// one with a character past ASCII (which may fold to an ASCII letter) is left to it.
inline bool MesmoCodigo(QStringView codigo, QStringView texto) {
    if (codigo.size() != texto.size())
        return false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t a = codigo[i].unicode(), b = texto[i].unicode();
        if (a == b)
            continue;
        if (b >= 0x80)
            return codigo.compare(texto, Qt::CaseInsensitive) == 0;
        const auto minuscula = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c | 0x20 : c; };
        if (minuscula(a) != minuscula(b))
            return false;
    }
    return true;
}

// The value of a code text, compared without regard to letter case. ok tells whether the
// table holds the code; when it does not, the result is the value of the table's first entry
// (not necessarily the first declared value), which callers that ignore ok keep.
template <typename E> E TextoParaEnumerado(bool& ok, QStringView texto, TabelaCodigos<E> tabela) {
    const EntradaCodigo<E>* achada = nullptr;
    for (const EntradaCodigo<E>& entrada : tabela) {
        if (MesmoCodigo(entrada.codigo, texto))
            achada = &entrada;
    }
    ok = achada != nullptr;
    return ok ? achada->valor : tabela.front().valor;
}

// The code text of a value; the empty text when the table has no entry for it.
template <typename E> QString EnumeradoParaTexto(E valor, TabelaCodigos<E> tabela) {
    QStringView codigo;
    for (const EntradaCodigo<E>& entrada : tabela) {
        if (entrada.valor == valor)
            codigo = entrada.codigo;
    }
    return codigo.toString();
}

// The table of each enumeration, chosen by the type of the argument (its value is ignored).
TabelaCodigos<TpcnIndicadorPagamento> TabelaDeCodigos(TpcnIndicadorPagamento);
TabelaCodigos<TpcnTipoImpressao> TabelaDeCodigos(TpcnTipoImpressao);
TabelaCodigos<TpcnTipoEmissao> TabelaDeCodigos(TpcnTipoEmissao);
TabelaCodigos<TpcnTipoAmbiente> TabelaDeCodigos(TpcnTipoAmbiente);
TabelaCodigos<TpcnProcessoEmissao> TabelaDeCodigos(TpcnProcessoEmissao);
TabelaCodigos<TpcnOrigemMercadoria> TabelaDeCodigos(TpcnOrigemMercadoria);
TabelaCodigos<TpcnCSOSNIcms> TabelaDeCodigos(TpcnCSOSNIcms);
// The codes the values of TpcnCSTIcms are written with; their reading table differs.
TabelaCodigos<TpcnCSTIcms> TabelaDeCodigos(TpcnCSTIcms);
TabelaCodigos<TpcnDeterminacaoBaseIcms> TabelaDeCodigos(TpcnDeterminacaoBaseIcms);
TabelaCodigos<TpcnDeterminacaoBaseIcmsST> TabelaDeCodigos(TpcnDeterminacaoBaseIcmsST);
TabelaCodigos<TpcnMotivoDesoneracaoICMS> TabelaDeCodigos(TpcnMotivoDesoneracaoICMS);
TabelaCodigos<TpcnCstIpi> TabelaDeCodigos(TpcnCstIpi);
TabelaCodigos<TpcnCstPis> TabelaDeCodigos(TpcnCstPis);
TabelaCodigos<TpcnCstCofins> TabelaDeCodigos(TpcnCstCofins);
TabelaCodigos<TpcnIndicadorProcesso> TabelaDeCodigos(TpcnIndicadorProcesso);
TabelaCodigos<TpcnCRT> TabelaDeCodigos(TpcnCRT);
TabelaCodigos<TpcnIndicadorTotal> TabelaDeCodigos(TpcnIndicadorTotal);
TabelaCodigos<TpcnECFModRef> TabelaDeCodigos(TpcnECFModRef);
TabelaCodigos<TpcnISSQNcSitTrib> TabelaDeCodigos(TpcnISSQNcSitTrib);
TabelaCodigos<TpcnDestinoOperacao> TabelaDeCodigos(TpcnDestinoOperacao);
TabelaCodigos<TpcnConsumidorFinal> TabelaDeCodigos(TpcnConsumidorFinal);
TabelaCodigos<TpcnPresencaComprador> TabelaDeCodigos(TpcnPresencaComprador);
TabelaCodigos<TpcnFormaPagamento> TabelaDeCodigos(TpcnFormaPagamento);
TabelaCodigos<TpcnBandeiraCartao> TabelaDeCodigos(TpcnBandeiraCartao);
TabelaCodigos<TpcnRegTribISSQN> TabelaDeCodigos(TpcnRegTribISSQN);
TabelaCodigos<TpcnindIEDest> TabelaDeCodigos(TpcnindIEDest);
TabelaCodigos<TpcnTipoViaTransp> TabelaDeCodigos(TpcnTipoViaTransp);
TabelaCodigos<TpcnTipoIntermedio> TabelaDeCodigos(TpcnTipoIntermedio);
TabelaCodigos<TpcnindISS> TabelaDeCodigos(TpcnindISS);
TabelaCodigos<TpcnindIncentivo> TabelaDeCodigos(TpcnindIncentivo);
TabelaCodigos<TpcnTipoAutor> TabelaDeCodigos(TpcnTipoAutor);
TabelaCodigos<TpcnIndOperacao> TabelaDeCodigos(TpcnIndOperacao);
TabelaCodigos<TSituacaoDFe> TabelaDeCodigos(TSituacaoDFe);
TabelaCodigos<TpcteModal> TabelaDeCodigos(TpcteModal);
TabelaCodigos<TtpIntegra> TabelaDeCodigos(TtpIntegra);
TabelaCodigos<TpcnTipoNFe> TabelaDeCodigos(TpcnTipoNFe);
TabelaCodigos<TIndSomaPISST> TabelaDeCodigos(TIndSomaPISST);
TabelaCodigos<TIndSomaCOFINSST> TabelaDeCodigos(TIndSomaCOFINSST);
TabelaCodigos<TpcnFinalidadeNFe> TabelaDeCodigos(TpcnFinalidadeNFe);
TabelaCodigos<TpcnVersaoQrCode> TabelaDeCodigos(TpcnVersaoQrCode);
TabelaCodigos<TpcnModeloDF> TabelaDeCodigos(TpcnModeloDF);
TabelaCodigos<TpcnVersaoDF> TabelaDeCodigos(TpcnVersaoDF);
TabelaCodigos<TpcnTipoOperacao> TabelaDeCodigos(TpcnTipoOperacao);
TabelaCodigos<TpcnCondicaoVeiculo> TabelaDeCodigos(TpcnCondicaoVeiculo);
TabelaCodigos<TpcnTipoArma> TabelaDeCodigos(TpcnTipoArma);
TabelaCodigos<TpcnIndEscala> TabelaDeCodigos(TpcnIndEscala);
TabelaCodigos<TpcnModalidadeFrete> TabelaDeCodigos(TpcnModalidadeFrete);
TabelaCodigos<TAutorizacao> TabelaDeCodigos(TAutorizacao);
TabelaCodigos<TindIntermed> TabelaDeCodigos(TindIntermed);

// The table a code text is read with: the one above, except for TpcnCSTIcms, whose reading
// table tells the partition and substitution situations by codes of their own ("10part",
// "41rep", "91"), so that the plain codes "10", "41", "60" and "90" read as cst10 ... cst90.
template <typename E> TabelaCodigos<E> TabelaDeLeitura(E valor) {
    return TabelaDeCodigos(valor);
}
TabelaCodigos<TpcnCSTIcms> TabelaDeLeitura(TpcnCSTIcms);

// The value of a code ("the TpcnCSTIcms value of a code"): ValorDoCodigo<TpcnCSTIcms>("SN").
template <typename E> E ValorDoCodigo(QStringView codigo, bool* ok = nullptr) {
    bool achou = false;
    const E valor = TextoParaEnumerado(achou, codigo, TabelaDeLeitura(E{}));
    if (ok)
        *ok = achou;
    return valor;
}

// The code of a value ("the code of a TpcnTipoNFe value"): CodigoDoValor(tnSaida) is "1".
template <typename E> QString CodigoDoValor(E valor) {
    return EnumeradoParaTexto(valor, TabelaDeCodigos(valor));
}

// The code to print for a value read from a document: the code as written when the table
// lacked it (escrito not empty), otherwise the value's own code.
template <typename E> QString CodigoComoEscrito(E valor, const QString& escrito) {
    return escrito.isEmpty() ? CodigoDoValor(valor) : escrito;
}

// Enumerations read only from codes, and written only as codes.
template <> QString CodigoDoValor(TSituacaoDFe) = delete;
template <> QString CodigoDoValor(TpcteModal) = delete;
template <> TpcnVersaoQrCode ValorDoCodigo<TpcnVersaoQrCode>(QStringView, bool*) = delete;
template <> TpcnVersaoDF ValorDoCodigo<TpcnVersaoDF>(QStringView, bool*) = delete;
