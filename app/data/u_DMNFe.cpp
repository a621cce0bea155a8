// The order's NF-e: the NF-e and DANFE components with their stored settings, their
// configuration at start, the DANFE of an order's stored XML, and the attachment of an XML
// file to an order (its bytes and the access key of its authorisation protocol).
#include "app/data/u_DM.h"

#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/reader/kvnfe_componente.h"
#include "platform/report/rpfonts.h"
#include "platform/report/rpreport.h"
#include "platform/widgets/interaction.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_testes.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

const QString kLoja = QStringLiteral("LOJA");
const QString kID = QStringLiteral("ID");
const QString kXML = QStringLiteral("KV_XML");
const QString kChave = QStringLiteral("KV_CHAVE_NFE");
constexpr qsizetype kTamanhoChave = 44;

// The DANFE of the loaded documents in its preview; its fonts are registered with the first one.
void MostraDANFE(TNotasFiscais& notas) {
    registerReportFonts();
    notas.Imprimir();
}

QString NomeDoArquivo(const QString& arquivo) {
    return QFileInfo(arquivo).fileName();
}

// Opens qryXML_CADORC on the current order of qryCADORC; false when there is no current order.
// The order row must still be there: attaching to a missing one would insert a new row.
bool AbreXMLPedidoAtual(TDM& dm) {
    dm.qryXML_CADORC.close();
    if (!dm.qryCADORC.active() || dm.qryCADORC.isEmpty())
        return false;
    const QString loja = dm.qryCADORC.fieldByName(kLoja).asString();
    const QString id = dm.qryCADORC.fieldByName(kID).asString();
    dm.qryXML_CADORC.paramByName(kLoja).setAsString(loja);
    dm.qryXML_CADORC.paramByName(kID).setAsString(id);
    dm.qryXML_CADORC.open();
    if (dm.qryXML_CADORC.isEmpty())
        throw Exception(QStringLiteral("O pedido %1-%2 não foi encontrado.").arg(loja, id));
    return true;
}

QString EscolheArquivoXML() {
    FileDialogOptions opcoes;
    opcoes.filter = QStringLiteral("Arquivo xml|*.xml");
    return interaction().openFileName(opcoes);
}

// Loads the file into the (empty) collection; a file without any NF-e is refused.
void CarregaArquivo(TNotasFiscais& notas, const QString& arquivo) {
    if (!notas.LoadFromFile(arquivo, false))
        throw Exception(
            QStringLiteral("O arquivo %1 não contém uma NF-e.").arg(NomeDoArquivo(arquivo)));
}

// 44 characters, all digits but the issuer's CNPJ, whose first 12 positions may hold capital
// letters (the alphanumeric CNPJ).
bool FormaDeChave(const QString& chave) {
    constexpr qsizetype kInicioCnpj = 6, kLetrasCnpj = 12;
    if (chave.size() != kTamanhoChave)
        return false;
    for (qsizetype i = 0; i < chave.size(); ++i) {
        const QChar c = chave.at(i);
        const bool letraPermitida = i >= kInicioCnpj && i < kInicioCnpj + kLetrasCnpj;
        if (!(c >= u'0' && c <= u'9') && !(letraPermitida && c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

// The access key of the first document's authorisation protocol. A document without a
// protocol, or whose protocol authorises another document, is refused: the order never gets
// an empty or a wrong key in place of the one it has.
QString ChaveAutorizada(const TNotasFiscais& notas, const QString& arquivo) {
    const TNFe& nfe = notas.GetItem(0).NFe();
    const QString chave = nfe.procNFe.chNFe.trimmed();
    if (chave.isEmpty())
        throw Exception(QStringLiteral("A NF-e do arquivo %1 não tem protocolo de autorização: o "
                                       "XML não foi anexado ao pedido.")
                            .arg(NomeDoArquivo(arquivo)));
    if (!FormaDeChave(chave) || nfe.infNFe.ID != QStringLiteral("NFe") + chave)
        throw Exception(
            QStringLiteral("O protocolo de autorização do arquivo %1 (chave %2) não é o "
                           "da NF-e do arquivo: o XML não foi anexado ao pedido.")
                .arg(NomeDoArquivo(arquivo), chave));
    return chave;
}

// A cancelled note is no invoice of the order: refused, whether the file carries its
// registered cancellation or its protocol says so.
void RecusaNotaCancelada(const TNotasFiscais& notas, const QString& chave, const QString& arquivo) {
    if (!notas.GetItem(0).NFe().Cancelada())
        return;
    throw Exception(QStringLiteral("A NF-e do arquivo %1 (chave %2) foi cancelada: o XML não foi "
                                   "anexado ao pedido.")
                        .arg(NomeDoArquivo(arquivo), chave));
}

// An access key names one invoice, and an invoice belongs to one order: a key another order
// holds already is refused, naming that order.
void RecusaChaveDeOutroPedido(TDM& dm, const QString& chave, const QString& arquivo) {
    RemoteDataSet outros(&dm.DwConexao, QStringLiteral("qryChaveNFe"));
    outros.setSql(QStringLiteral("select LOJA, ID from CADORC where KV_CHAVE_NFE = :CHAVE and "
                                 "not (LOJA = :LOJA and ID = :ID) order by LOJA, ID"));
    outros.paramByName(QStringLiteral("CHAVE")).setAsString(chave);
    outros.paramByName(kLoja).setAsString(dm.qryXML_CADORC.fieldByName(kLoja).asString());
    outros.paramByName(kID).setAsInteger(dm.qryXML_CADORC.fieldByName(kID).asInteger());
    outros.open();
    if (outros.isEmpty())
        return;
    throw Exception(QStringLiteral("A NF-e do arquivo %1 (chave %2) já está anexada ao pedido "
                                   "%3/%4: o XML não foi anexado a este pedido.")
                        .arg(NomeDoArquivo(arquivo), chave, outros.fieldByName(kLoja).asString(),
                             outros.fieldByName(kID).asString()));
}

// The file's bytes exactly as they are on disk.
QByteArray LeArquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(arquivo));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo: %1").arg(arquivo));
    return bytes;
}

// Stores the XML and its key in the order row; the after-post handler saves it silently and
// a failed save ends here, leaving the row pending. The orders list then shows the new key.
void GravaXMLPedido(TDM& dm, const QByteArray& xml, const QString& chave) {
    dm.qryXML_CADORC.edit();
    dm.qryXML_CADORC.fieldByName(kXML).setAsBytes(xml);
    dm.qryXML_CADORC.fieldByName(kChave).setAsString(chave);
    dm.qryXML_CADORC.post();
    if (dm.qryCADORC.active())
        dm.qryCADORC.refresh();
}

} // namespace

void TDM::CriaComponentesNFe() {
    KvNFe = new TKvNFe(this);
    KvNFe->setObjectName(QStringLiteral("KvNFe"));
    // Stored values that ConfiguraNFe replaces at start.
    KvNFe->Configuracoes().Geral.ModeloDF = moNFCe;
    KvNFe->Configuracoes().WebServices.Ambiente = taProducao;

    DANFE = new TKvNFeDANFeRL(this);
    DANFE->setObjectName(QStringLiteral("DANFE"));
    DANFE->MargemInferior = 0.8;
    DANFE->MargemSuperior = 0.8;
    DANFE->MargemEsquerda = 0.6;
    DANFE->MargemDireita = 0.51;
    TExpandeLogoMarcaConfig& logo = *DANFE->ExpandeLogoMarcaConfig();
    logo.Altura = 0;
    logo.Esquerda = 0;
    logo.Topo = 0;
    logo.Largura = 0;
    logo.Dimensionar = false;
    logo.Esticar = true;
    TCasasDecimais& casas = *DANFE->CasasDecimais();
    casas.Formato = tdetInteger;
    casas.SetqCom(2);
    casas.SetvUnCom(2);
    casas.MaskqCom = QStringLiteral(",0.00");
    casas.MaskvUnCom = QStringLiteral(",0.00");
    DANFE->Sistema = QStringLiteral("Tolbrin Vaduvuzu - MARVODA Zarazorede Win");
    DANFE->SetKvNFe(KvNFe);
}

void TDM::ConfiguraNFe() {
    // The four settings new documents take as their defaults. The component keeps no
    // certificate, web-service, schema or file-saving settings: no road of this program
    // signs, sends or saves documents.
    TConfiguracoesNFe& configuracoes = KvNFe->Configuracoes();
    configuracoes.Geral.ModeloDF = moNFe;
    configuracoes.Geral.VersaoDF = ve400;
    configuracoes.Geral.FormaEmissao = teNormal;
    configuracoes.WebServices.Ambiente = taProducao;
}

void TDM::CarregaXMLPedido() {
    if (!DireitoConcedido(QStringLiteral("PED_FATURAMENTO"))) {
        Alerta(QStringLiteral("Atenção!"), QStringLiteral("Acesso negado!"));
        return;
    }
    if (!AbreXMLPedidoAtual(*this))
        return;
    TNotasFiscais& notas = KvNFe->NotasFiscais();
    notas.Clear();
    const QString arquivo = EscolheArquivoXML();
    if (arquivo.isEmpty())
        return;
    CarregaArquivo(notas, arquivo);
    const QString chave = ChaveAutorizada(notas, arquivo);
    RecusaNotaCancelada(notas, chave, arquivo);
    RecusaChaveDeOutroPedido(*this, chave, arquivo);
    const QByteArray xml = LeArquivo(arquivo);
    // A DANFE that fails to show still leaves the file attached; its error comes afterwards.
    std::exception_ptr erroDANFE;
    try {
        MostraDANFE(notas);
    } catch (const std::exception&) {
        erroDANFE = std::current_exception();
    }
    GravaXMLPedido(*this, xml, chave);
    if (erroDANFE)
        std::rethrow_exception(erroDANFE);
}

void TDM::ImprimeXML() {
    if (!AbreXMLPedidoAtual(*this))
        return;
    TNotasFiscais& notas = KvNFe->NotasFiscais();
    notas.Clear();
    // One character per stored byte, as the collection reads a file.
    const QByteArray xml = qryXML_CADORC.fieldByName(kXML).asBytes();
    if (!notas.LoadFromString(AnsiParaTexto(xml), false)) {
        // Nothing to print: say so instead of leaving the request unanswered.
        Alerta(QStringLiteral("Erro"), QStringLiteral("Pedido sem NF-e"));
        return;
    }
    MostraDANFE(notas);
}
