/*
 * Turns model values and written codes into the texts printed on the DANFE, and converts layout
 * versions and state codes. Enumeration descriptions are read from private EntradaCodigo tables
 * through EnumeradoParaTexto, so a value missing from its table gives the empty text, and a value
 * listed twice gives its last entry's text. Vehicle fields written as numbers index plain text
 * lists through TextoOuIndefinido, which falls back to the code as written plus a "NÃO DEFINIDO/A"
 * suffix. CodigoInteiro supplies those list numbers and yields 0 for text that is not a number,
 * which no list holds.
 */
#include "nfe/model/kvnfe_descricoes.h"

#include "nfe/model/kvnfe_codigos.h"

#include <span>

namespace {

// N is deduced from the array, so each description table is searched like a code table: the last
// entry with the value wins, and the text is empty when none has it.
template <typename E, std::size_t N> QString Texto(E valor, const EntradaCodigo<E> (&tabela)[N]) {
    return EnumeradoParaTexto(valor, TabelaCodigos<E>(tabela, N));
}

// The text of code n in a list of texts for the codes 1, 2, 3 ...; empty outside the list.
QString TextoDoCodigo(std::span<const QStringView> textos, int codigo) {
    // Only the codes 1 to the list's size are listed: for the seven Especies, codes 0, 8 and any
    // negative code give the empty text.
    if (codigo < 1 || codigo > static_cast<int>(textos.size()))
        return QString();
    // Codes start at 1, so code 3 of Cores is index 2, "03-BEGE".
    return textos[codigo - 1].toString();
}

// The text of a listed code, or the code as written followed directly by the suffix.
QString TextoOuIndefinido(std::span<const QStringView> textos, int codigo, QStringView escrito,
                          QStringView sufixo) {
    // Every listed text is non-empty, so an empty text means the code is outside the list.
    // Example: DescricaoCorVeiculo(u"17") reads 17, past the 16 colours, and returns "17NÃO
    // DEFINIDA" with no space.
    const QString texto = TextoDoCodigo(textos, codigo);
    return texto.isEmpty() ? escrito.toString().append(sufixo) : texto;
}

// Each description function always uses the same one of these two suffixes.
constexpr QStringView NaoDefinido = u"NÃO DEFINIDO";
constexpr QStringView NaoDefinida = u"NÃO DEFINIDA";

constexpr EntradaCodigo<TpcnIndicadorProcesso> OrigemProcesso[] = {
    {u"SEFAZ", ipSEFAZ},
    {u"JUSTIÇA FEDERAL", ipJusticaFederal},
    {u"JUSTIÇA ESTADUAL", ipJusticaEstadual},
    {u"SECEX / RFB", ipSecexRFB},
    {u"OUTROS", ipOutros}};

// Lookup is by value, so the order of entries does not matter; fpNaoListado has no entry and is
// handled in DescricaoFormaPagamento.
constexpr EntradaCodigo<TpcnFormaPagamento> FormaPagamento[] = {
    {u"Dinheiro", fpDinheiro},
    {u"Cheque", fpCheque},
    {u"Cartão de Crédito", fpCartaoCredito},
    {u"Cartão de Débito", fpCartaoDebito},
    {u"Crédito Loja", fpCreditoLoja},
    {u"Vale Alimentação", fpValeAlimentacao},
    {u"Vale Refeição", fpValeRefeicao},
    {u"Vale Presente", fpValePresente},
    {u"Vale Combustível", fpValeCombustivel},
    {u"Duplicata Mercantil", fpDuplicataMercantil},
    {u"Boleto Bancário", fpBoletoBancario},
    {u"Deposito Bancário", fpDepositoBancario},
    {u"Pagamento Instantâneo (PIX) – Dinâmico", fpPagamentoInstantaneo},
    {u"Transferência Bancária", fpTransfBancario},
    {u"Programa Fidelidade", fpProgramaFidelidade},
    {u"Sem Pagamento", fpSemPagamento},
    {u"Regime Especial NFF", fpRegimeEspecial},
    {u"Outro", fpOutro},
    {u"Pagamento Instantâneo (PIX) – Estático", fpPagamentoInstantaneoEstatico},
    {u"Crédito em Loja", fpCreditoEmLoja},
    {u"Pagamento Eletrônico não Informado – falha de hardware do sistema emissor",
     fpPagamentoEletronicoNaoInformado},
    {u"Pagamento Instantâneo (PIX) – Automático", fpPagamentoInstantaneoAutomatico},
    {u"TEF \"Book Transfer\"", fpBookTransfer},
    {u"Pagamento Posterior", fpPagamentoPosterior}};

// mfContaEmitente and mfContaDestinatario are absent because their text depends on the layout
// version; any other value missing here prints empty.
constexpr EntradaCodigo<TpcnModalidadeFrete> ModalidadeFrete[] = {
    {u"2 - TERCEIROS", mfContaTerceiros},
    {u"3 - PROP/REMT", mfProprioRemetente},
    {u"4 - PROP/DEST", mfProprioDestinatario},
    {u"9 - SEM FRETE", mfSemFrete}};

// Position i holds code i+1, here and in Cores, Especies, TiposVeiculo and Combustiveis, so an
// entry inserted out of order shifts every later code's text.
constexpr QStringView Restricoes[] = {u"1-ALIENAÇÃO FIDUCIÁRIA", u"2-RESERVA DE DOMICÍLIO",
                                      u"3-RESERVA DE DOMÍNIO", u"4-PENHOR DE VEÍCULOS"};

constexpr QStringView Cores[] = {u"01-AMARELO", u"02-AZUL",    u"03-BEGE",     u"04-BRANCA",
                                 u"05-CINZA",   u"06-DOURADA", u"07-GRENÁ",    u"08-LARANJA",
                                 u"09-MARROM",  u"10-PRATA",   u"11-PRETA",    u"12-ROSA",
                                 u"13-ROXA",    u"14-VERDE",   u"15-VERMELHA", u"16-FANTASIA"};

constexpr EntradaCodigo<TpcnCondicaoVeiculo> CondicaoVeiculo[] = {
    {u"1-ACABADO", cvAcabado}, {u"2-INACABADO", cvInacabado}, {u"3-SEMI-ACABADO", cvSemiAcabado}};

constexpr QStringView Especies[] = {u"01-PASSAGEIRO", u"02-CARGA",    u"03-MISTO",  u"04-CORRIDA",
                                    u"05-TRAÇÃO",     u"06-ESPECIAL", u"07-COLEÇÃO"};

constexpr QStringView TiposVeiculo[] = {u"01-BICICLETA",
                                        u"02-CICLOMOTOR",
                                        u"03-MOTONETA",
                                        u"04-MOTOCICLETA",
                                        u"05-TRICICLO",
                                        u"06-AUTOMÓVEL",
                                        u"07-MICROONIBUS",
                                        u"08-ONIBUS",
                                        u"09-BONDE",
                                        u"10-REBOQUE",
                                        u"11-SEMI-REBOQUE",
                                        u"12-CHARRETE",
                                        u"13-CAMIONETA",
                                        u"14-CAMINHÃO",
                                        u"15-CARROÇA",
                                        u"16-CARRO DE MÃO",
                                        u"17-CAMINHÃO TRATOR",
                                        u"18-TRATOR DE RODAS",
                                        u"19-TRATOR DE ESTEIRAS",
                                        u"20-TRATOR MISTO",
                                        u"21-QUADRICICLO",
                                        u"22-CHASSI/PLATAFORMA",
                                        u"23-CAMINHONETE",
                                        u"24-SIDE-CAR",
                                        u"25-UTILITÁRIO",
                                        u"26-MOTOR-CASA"};

constexpr QStringView Combustiveis[] = {u"01-ÁLCOOL",
                                        u"02-GASOLINA",
                                        u"03-DIESEL",
                                        u"04-GASOGÊNIO",
                                        u"05-GÁS METANO",
                                        u"06-ELETRICO/F INTERNA",
                                        u"07-ELETRICO/F EXTERNA",
                                        u"08-GASOLINA/GNC",
                                        u"09-ÁLCOOL/GNC",
                                        u"10-DIESEL / GNC",
                                        u"11-VIDE CAMPO OBSERVAÇÃO",
                                        u"12-ÁLCOOL/GNV",
                                        u"13-GASOLINA/GNV",
                                        u"14-DIESEL/GNV",
                                        u"15-GÁS NATURAL VEICULAR",
                                        u"16-ÁLCOOL/GASOLINA",
                                        u"17-GASOLINA/ÁLCOOL/GNV",
                                        u"18-GASOLINA/ELÉTRICO"};

constexpr EntradaCodigo<TpcnTipoOperacao> TipoOperacao[] = {
    {u"1-VENDA CONCESSIONÁRIA", toVendaConcessionaria},
    {u"2-FAT. DIRETO CONS. FINAL", toFaturamentoDireto},
    {u"3-VENDA DIRETA", toVendaDireta},
    {u"0-OUTROS", toOutros}};

constexpr EntradaCodigo<TpcnTipoArma> TipoArma[] = {{u"0-USO PERMITIDO", taUsoPermitido},
                                                    {u"1-USO RESTRITO", taUsoRestrito}};

// Several values share a group: csosn103, csosn300 and csosn400 all print "102", and csosn203
// prints "202".
constexpr EntradaCodigo<TpcnCSOSNIcms> GruposCSOSN[] = {
    {u"101", csosn101}, {u"102", csosn102}, {u"102", csosn103}, {u"102", csosn300},
    {u"102", csosn400}, {u"201", csosn201}, {u"202", csosn202}, {u"202", csosn203},
    {u"500", csosn500}, {u"900", csosn900}};

constexpr EntradaCodigo<TpcnCSOSNIcms> CamposCSOSN[] = {
    {u"10c", csosn101}, {u"10d", csosn102}, {u"10d", csosn103}, {u"10d", csosn300},
    {u"10d", csosn400}, {u"10e", csosn201}, {u"10f", csosn202}, {u"10f", csosn203},
    {u"10g", csosn500}, {u"10h", csosn900}};

// cst40, cst41 and cst50 share "06"; the partition values print "10a" and the substitution values
// "10b".
constexpr EntradaCodigo<TpcnCSTIcms> GruposCST[] = {
    {u"02", cst00},     {u"03", cst10},    {u"04", cst20}, {u"05", cst30},      {u"06", cst40},
    {u"06", cst41},     {u"06", cst50},    {u"07", cst51}, {u"08", cst60},      {u"09", cst70},
    {u"10", cst80},     {u"11", cst81},    {u"12", cst90}, {u"10a", cstPart10}, {u"10a", cstPart90},
    {u"10b", cstRep41}, {u"10b", cstRep60}};

// The IBGE state codes in the order they are searched.
struct UF {
    int codigo;
    QStringView sigla;
};
// Each code and each sigla appears once, so the early return of SiglaDaUF and CodigoDaUF finds the
// only match and the order affects only search time.
constexpr UF Estados[] = {
    {12, u"AC"}, {27, u"AL"}, {16, u"AP"}, {13, u"AM"}, {29, u"BA"}, {23, u"CE"}, {53, u"DF"},
    {32, u"ES"}, {52, u"GO"}, {21, u"MA"}, {51, u"MT"}, {50, u"MS"}, {31, u"MG"}, {15, u"PA"},
    {25, u"PB"}, {41, u"PR"}, {26, u"PE"}, {22, u"PI"}, {33, u"RJ"}, {24, u"RN"}, {43, u"RS"},
    {11, u"RO"}, {14, u"RR"}, {42, u"SC"}, {35, u"SP"}, {28, u"SE"}, {17, u"TO"}};

} // namespace

QString DescricaoOrigemProcesso(TpcnIndicadorProcesso valor) {
    return Texto(valor, OrigemProcesso);
}

// With an empty written code, fpNaoListado and a non-empty xPag give " - " followed by xPag.
QString DescricaoFormaPagamento(TpcnFormaPagamento valor, const QString& xPag) {
    return DescricaoFormaPagamento(valor, xPag, QString());
}

// The checks run in this order: fpOutro with a free text prints that text, otherwise "Outro" from
// the table. fpNaoListado builds on the code as written, e.g. escrito "77" and xPag "Cashback"
// give "77 - Cashback". Every other value uses the table.
QString DescricaoFormaPagamento(TpcnFormaPagamento valor, const QString& xPag,
                                const QString& escrito) {
    if (valor == fpOutro && !xPag.isEmpty())
        return xPag;
    if (valor == fpNaoListado)
        return xPag.isEmpty() ? escrito : escrito + QStringLiteral(" - ") + xPag;
    return Texto(valor, FormaPagamento);
}

QString DescricaoModalidadeFrete(TpcnModalidadeFrete valor, TpcnVersaoDF versao) {
    // Only ve400 takes the REMETENTE/DESTINATARIO texts; ve310 and older take EMITENTE and
    // DEST/REM.
    const bool layout4 = versao == ve400;
    switch (valor) {
    case mfContaEmitente:
        return layout4 ? QStringLiteral("0 - REMETENTE") : QStringLiteral("0 - EMITENTE");
    case mfContaDestinatario:
        return layout4 ? QStringLiteral("1 - DESTINATARIO") : QStringLiteral("1 - DEST/REM");
    default:
        return Texto(valor, ModalidadeFrete);
    }
}

QString DescricaoRestricaoVeiculo(int codigo) {
    // 0 and 9 lie outside the 1 to 4 list, so they are answered first; code 5 gives "5NÃO
    // DEFINIDO".
    if (codigo == 0)
        return QStringLiteral("0-NÃO HÁ");
    if (codigo == 9)
        return QStringLiteral("9-OUTRAS");
    return TextoOuIndefinido(Restricoes, codigo, QString::number(codigo), NaoDefinido);
}

QString DescricaoCorVeiculo(QStringView codigo) {
    // The written code keeps its form in the fallback: "05" reads as 5, "05-CINZA", while "XX"
    // reads as 0 and gives "XXNÃO DEFINIDA".
    return TextoOuIndefinido(Cores, CodigoInteiro(codigo), codigo, NaoDefinida);
}

QString DescricaoCondicaoVeiculo(TpcnCondicaoVeiculo valor) {
    return Texto(valor, CondicaoVeiculo);
}

QString DescricaoVIN(QStringView codigo) {
    // Comparison is exact and case sensitive, so "r" gives "NÃO DEFINIDA" without the code in
    // front.
    if (codigo == u"R")
        return QStringLiteral("R-REMARCADO");
    if (codigo == u"N")
        return QStringLiteral("N-NORMAL");
    return NaoDefinida.toString();
}

QString DescricaoEspecieVeiculo(int codigo) {
    // The fallback writes the number back without leading zeros: 8 gives "8NÃO DEFINIDA".
    return TextoOuIndefinido(Especies, codigo, QString::number(codigo), NaoDefinida);
}

QString DescricaoTipoVeiculo(int codigo) {
    return TextoOuIndefinido(TiposVeiculo, codigo, QString::number(codigo), NaoDefinido);
}

QString DescricaoCombustivel(QStringView codigo) {
    // As for colours, an unlisted code keeps its written form, e.g. "19" gives "19NÃO DEFINIDO".
    return TextoOuIndefinido(Combustiveis, CodigoInteiro(codigo), codigo, NaoDefinido);
}

QString DescricaoTipoOperacao(TpcnTipoOperacao valor) {
    return Texto(valor, TipoOperacao);
}

QString DescricaoTipoArma(TpcnTipoArma valor) {
    return Texto(valor, TipoArma);
}

QString GrupoCSOSN(TpcnCSOSNIcms valor) {
    return Texto(valor, GruposCSOSN);
}

QString IdCampoCSOSN(TpcnCSOSNIcms valor) {
    // Shares values the same way as GruposCSOSN: csosn103, csosn300 and csosn400 print "10d".
    return Texto(valor, CamposCSOSN);
}

QString IdGrupoCST(TpcnCSTIcms valor) {
    return Texto(valor, GruposCST);
}

double VersaoDFParaNumero(TpcnVersaoDF versao) {
    // ve200 and any value not named here give 2.0.
    switch (versao) {
    case ve300:
        return 3.0;
    case ve310:
        return 3.1;
    case ve400:
        return 4.0;
    default:
        return 2.0;
    }
}

// No number is rejected, so ok is always true. Thresholds round down: 3.5 gives ve310, 5.0 gives
// ve400, 1.0 gives ve200.
TpcnVersaoDF NumeroParaVersaoDF(double numero, bool* ok) {
    if (ok)
        *ok = true;
    if (numero >= 4.0)
        return ve400;
    if (numero >= 3.1)
        return ve310;
    if (numero >= 3.0)
        return ve300;
    return ve200;
}

double VersaoQrCodeParaNumero(TpcnVersaoQrCode versao) {
    // The result is the enumerator's own integer value, so it changes with the enumeration's
    // definition.
    return static_cast<double>(versao);
}

QString PrefixoModeloDF(TpcnModeloDF modelo) {
    // Only moNFCe gives "NFCe"; every other model, moNFe included, gives "NFe".
    return modelo == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString SiglaDaUF(int codigoUF) {
    // An unknown code such as 99 ends the search with the empty text.
    for (const UF& uf : Estados) {
        if (uf.codigo == codigoUF)
            return uf.sigla.toString();
    }
    return QString();
}

int CodigoDaUF(QStringView siglaUF) {
    for (const UF& uf : Estados) {
        // The match is exact and case sensitive, so "sp" gives 0, which is no state's code.
        if (uf.sigla == siglaUF)
            return uf.codigo;
    }
    return 0;
}

int CodigoInteiro(QStringView codigo) {
    bool ok = false;
    // Base 10 is fixed, so "05" reads as 5. Empty text, non-digits and values past int's range
    // fail and give 0. A negative number such as "-3" passes through but lies below every list's
    // first code.
    const int valor = codigo.toInt(&ok, 10);
    return ok ? valor : 0;
}
