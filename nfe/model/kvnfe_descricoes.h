#pragma once
// What the DANFE prints for some codes, the layout identifiers of the ICMS groups, the
// layout-version and model conversions and the state abbreviations. Pure functions over
// constant tables; none of them fails.
#include "nfe/model/kvnfe_enumeracoes.h"

#include <QString>
#include <QStringView>

QString DescricaoOrigemProcesso(TpcnIndicadorProcesso valor);
// The free description xPag when the means is fpOutro and xPag is filled, otherwise the
// printed name of the means.
QString DescricaoFormaPagamento(TpcnFormaPagamento valor, const QString& xPag);
// The same for a payment read from a document: a means its table lacks prints as its code
// as written (with xPag after it when filled).
QString DescricaoFormaPagamento(TpcnFormaPagamento valor, const QString& xPag,
                                const QString& escrito);
// The names of the first two modes changed with layout 4.00 (sender and recipient).
QString DescricaoModalidadeFrete(TpcnModalidadeFrete valor, TpcnVersaoDF versao);

// Vehicle codes. The integer ones print an unknown number followed directly by
// "NÃO DEFINIDO" ("NÃO DEFINIDA" for the species); the text ones are read as a decimal
// integer (0 when they are not one) and print an unknown code followed by the same text.
QString DescricaoRestricaoVeiculo(int codigo);
QString DescricaoCorVeiculo(QStringView codigo);
QString DescricaoCondicaoVeiculo(TpcnCondicaoVeiculo valor);
QString DescricaoVIN(QStringView codigo);
QString DescricaoEspecieVeiculo(int codigo);
QString DescricaoTipoVeiculo(int codigo);
QString DescricaoCombustivel(QStringView codigo);
QString DescricaoTipoOperacao(TpcnTipoOperacao valor);
QString DescricaoTipoArma(TpcnTipoArma valor);

// Identifiers of the ICMS groups in the layout; the empty text for a value without one.
QString GrupoCSOSN(TpcnCSOSNIcms valor);
QString IdCampoCSOSN(TpcnCSOSNIcms valor);
QString IdGrupoCST(TpcnCSTIcms valor);

double VersaoDFParaNumero(TpcnVersaoDF versao);
// Every number falls into one version's range, so ok is always set to true.
TpcnVersaoDF NumeroParaVersaoDF(double numero, bool* ok = nullptr);
double VersaoQrCodeParaNumero(TpcnVersaoQrCode versao);
// "NFCe" for the consumer invoice, "NFe" for every other model.
QString PrefixoModeloDF(TpcnModeloDF modelo);

// The two-letter abbreviation of an IBGE state code; the empty text for an unknown code.
QString SiglaDaUF(int codigoUF);
// The code of the state with that abbreviation (case as written); 0 for none.
int CodigoDaUF(QStringView siglaUF);

// A code text read as a decimal integer, 0 when it is not one (the vehicle and fuel codes
// are stored as text).
int CodigoInteiro(QStringView codigo);
