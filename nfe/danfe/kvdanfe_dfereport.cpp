/*
 * Base DANFE report: every print operation here throws EKvNFeException naming the operation and
 * NomeDaClasse(), while ImprimirDANFECancelado raises Cancelada only for the length of its
 * ImprimirDANFE call. The text helpers turn a note's fields into the strings an item or the
 * additional data prints, each shaped by a report option such as ImprimeCodigoEan,
 * ImprimeNomeFantasia, ImprimeTotalLiquido or QuebraLinhaEmDetalhamentos.
 */
#include "nfe/danfe/kvdanfe_dfereport.h"

#include "nfe/danfe/kvdanfe_chave.h"

#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_configuracoes.h"
#include "nfe/model/kvnfe_descricoes.h"
#include "nfe/model/kvnfe_model.h"
#include "posprinter/util/kvutil_masks.h"
#include "posprinter/util/kvutil_numero.h"

namespace {

// "campo: texto" of each observation, joined by ";", the whole closed by "; ".
template <typename Lista> QString JuntarObservacoes(const Lista& lista) {
    // Example: two observations give "A: x;B: y; ". An empty list gives an empty string, with no
    // separator.
    QStringList partes;
    for (int i = 0; i < lista.Count(); ++i)
        partes << lista.Items(i).xCampo + QStringLiteral(": ") + lista.Items(i).xTexto;
    return partes.isEmpty() ? QString() : partes.join(u';') + QStringLiteral("; ");
}

} // namespace

TKvDFeDANFeReport::TKvDFeDANFeReport(QObject* AOwner) : TKvDFeReport(AOwner) {}

TKvDFeDANFeReport::~TKvDFeDANFeReport() = default;

void TKvDFeDANFeReport::SetTipoDANFE(TpcnTipoImpressao Value) {
    FTipoDANFE = Value;
}

// ---- print operations ----

void TKvDFeDANFeReport::NaoImplementado(const QString& operacao) const {
    throw EKvNFeException(operacao + QStringLiteral(" não implementado em: ") + NomeDaClasse());
}

void TKvDFeDANFeReport::ImprimirDANFE(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFE"));
}

// Cancelada is reset whether the print returns or throws, and the exception is rethrown unchanged.
void TKvDFeDANFeReport::ImprimirDANFECancelado(const TNFe* ANFe) {
    Cancelada = true;
    try {
        ImprimirDANFE(ANFe);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TKvDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}
void TKvDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}
void TKvDFeDANFeReport::ImprimirDANFEPDF(QIODevice&, const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}
void TKvDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}
void TKvDFeDANFeReport::ImprimirDANFEResumidoPDF(QIODevice&, const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}
void TKvDFeDANFeReport::ImprimirEVENTO(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirEVENTO"));
}
void TKvDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}
void TKvDFeDANFeReport::ImprimirEVENTOPDF(QIODevice&, const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}
void TKvDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}
void TKvDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}
void TKvDFeDANFeReport::ImprimirINUTILIZACAOPDF(QIODevice&, const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

// ---- texts ----

bool TKvDFeDANFeReport::ItemValido(const TNFe& aNFE, int inItem) {
    // Guards every item read by index against negative or out-of-range positions.
    return inItem >= 0 && inItem < aNFE.Det.Count();
}

QString TKvDFeDANFeReport::SeparadorDetalhamentos() const {
    return QuebraLinhaEmDetalhamentos ? QStringLiteral("\r\n") : QStringLiteral(" - ");
}

QString TKvDFeDANFeReport::ManterCodigo(const QString& scEAN, const QString& scProd) const {
    const QString ean = scEAN.trimmed();
    // The EAN is used only when the option is on, it is not blank and it is not the literal "SEM
    // GTIN"; otherwise the trimmed product code is used.
    if (ImprimeCodigoEan && !ean.isEmpty() && ean != QLatin1String("SEM GTIN"))
        return ean;
    return scProd.trimmed();
}

QString TKvDFeDANFeReport::ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const {
    return ImprimeNomeFantasia && !sXFant.isEmpty() ? sXFant : sXNome;
}

QString TKvDFeDANFeReport::ManterUnidades(const QString& sUCom, const QString& sUTrib) const {
    QString texto = sUCom.trimmed();
    // The taxable unit goes on a second line only when it is not blank after trimming.
    if (!sUTrib.trimmed().isEmpty())
        texto += QStringLiteral("\r\n") + sUTrib.trimmed();
    return texto;
}

QString TKvDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib) const {
    QString texto = FormatarQuantidade(dQCom, true);
    // A taxable quantity of zero or less is left out.
    if (dQTrib > 0)
        texto += QStringLiteral("\r\n") + FormatarQuantidade(dQTrib, true);
    return texto;
}

QString TKvDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const {
    return ManterValoresUnitarios(dVCom, dVTrib, QString(), QString());
}

QString TKvDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib,
                                                  const QString& escritoCom,
                                                  const QString& escritoTrib) const {
    QString texto = FormatarValorUnitario(dVCom, escritoCom);
    if (dVTrib > 0)
        texto += QStringLiteral("\r\n") + FormatarValorUnitario(dVTrib, escritoTrib);
    return texto;
}

QString TKvDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const {
    const QString fisco = ANFe.InfAdic.infAdFisco;
    // The "; " is added only when both texts are present and the fiscal text does not already end
    // with ';'.
    if (fisco.isEmpty() || ANFe.InfAdic.infCpl.isEmpty())
        return fisco;
    return fisco.endsWith(u';') ? fisco : fisco + QStringLiteral("; ");
}

QString TKvDFeDANFeReport::TrataDocumento(const QString& sCNPJCPF) const {
    if (sCNPJCPF.isEmpty())
        return QString();
    // The caption depends on the raw length: exactly 14 characters reads CNPJ, and any other
    // non-empty length reads CPF.
    return (sCNPJCPF.size() == 14 ? QStringLiteral(" CNPJ: ") : QStringLiteral(" CPF: ")) +
           FormatarDocumento(sCNPJCPF);
}

QString TKvDFeDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
    // The product's additional info prints only when the option asks for it in the description and
    // the item exists.
    if (ExibeInforAdicProduto != infDescricao || !ItemValido(aNFE, inItem))
        return QString();
    QString texto = aNFE.Det.Items(inItem).infAdProd.trimmed();
    if (texto.isEmpty())
        return QString();
    const QString separador = SeparadorDetalhamentos();
    texto.replace(u';', separador);
    // Each ';' becomes the separator, and one more separator leads, so ManterXProd can append the
    // result to the name. Example: "LOTE 1;VAL 2" gives " - LOTE 1 - VAL 2".
    return separador + texto;
}

QString TKvDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) const {
    return ANFe.InfAdic.infCpl;
}

QString TKvDFeDANFeReport::ManterInfContr(const TNFe& ANFe) const {
    return ImprimeInfContr ? JuntarObservacoes(ANFe.InfAdic.obsCont) : QString();
}

QString TKvDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) const {
    return JuntarObservacoes(ANFe.InfAdic.obsFisco);
}

QString TKvDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const {
    const TprocRefCollection& procs = ANFe.InfAdic.procRef;
    QStringList partes;
    for (int i = 0; i < procs.Count(); ++i)
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + procs.Items(i).nProc +
                      QStringLiteral(" - ORIGEM: ") +
                      DescricaoOrigemProcesso(procs.Items(i).indProc);
    // Processes are joined like the observations, with a closing "; ".
    return partes.isEmpty() ? QString() : partes.join(u';') + QStringLiteral("; ");
}

QString TKvDFeDANFeReport::ManterVprod(double dVProd, double dvDesc) const {
    // With the option on, the discount is subtracted before formatting.
    return FormatarNumeroBrasil(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd);
}

QString TKvDFeDANFeReport::ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST) const {
    // Simples Nacional and MEI issuers print the CSOSN; any other regime prints the CST.
    return dCRT == crtSimplesNacional || dCRT == crtMEI ? CodigoDoValor(dCSOSN)
                                                        : CodigoDoValor(dCST);
}

QString TKvDFeDANFeReport::ManterdvTotTrib(double dvTotTrib) const {
    // With the option off, a zero is printed rather than an empty cell.
    return FormatarNumeroBrasil(ExibeTotalTributosItem ? dvTotTrib : 0);
}

QString TKvDFeDANFeReport::ManterXProd(const TNFe& aNFE, int inItem) const {
    if (!ItemValido(aNFE, inItem))
        return QString();
    // An invalid item gives an empty string, not just the product name.
    return aNFE.Det.Items(inItem).Prod.xProd + ManterinfAdProd(aNFE, inItem);
}
