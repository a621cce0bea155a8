// The portrait DANFE's top: the document's identification, access key, barcodes and protocol,
// the issuer box and the receipt stub.
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_model.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_masks.h"
#include "posprinter/util/kvutil_preenchimento.h"
#include "posprinter/util/kvutil_testes.h"

#include <cmath>

namespace {

// A date and time as the protocol prints it; no date at all prints nothing.
QString DataHoraOuVazio(TDateTime valor) {
    return valor == 0 ? QString() : FormatarDataHora(valor);
}

QString Hora(TDateTime valor) {
    return FormatarDataHoraComMascara(valor, QStringLiteral("tt"), FormatoRegionalAtual());
}

} // namespace

void TfrlDANFeRLRetrato::IdentificacaoEChave() {
    const TIde& ide = fpNFe->Ide;
    const TProcNFe& proc = fpNFe->procNFe;

    // The key text shrinks until it keeps 10 pixels from the key box's right edge.
    ReportLabel* chave = L(QStringLiteral("rllChave"));
    // The key label is re-measured after each one-point drop. It stops at size 1 even if it still
    // overflows. For example, with the key frame's right edge at 500 the limit is 490, so a label
    // ending at 498 keeps shrinking until its right edge is at 490 or less.
    chave->text = FormatarChaveAcesso(fpNFe->infNFe.ID);
    chave->autoSize = true;
    chave->adjustSize();
    const double limite = C(QStringLiteral("rliChave"))->rect.right() - 10;
    while (chave->rect.right() > limite && chave->font.size > 1) {
        chave->font.size -= 1;
        chave->adjustSize();
    }
    // A note without an access key prints no barcode rather than failing.
    ReportBarcode* barras = Bar(QStringLiteral("rlbCodigoBarras"));
    // The barcode takes the characters CaracteresDaChave returns for the key. When that text is
    // empty, the barcode is hidden.
    barras->text = CaracteresDaChave(fpNFe->infNFe.ID);
    barras->visible = !barras->text.isEmpty();

    // CompletarEsquerda is given a width of 9 for the number and 3 for the series, with '0' as the
    // fill character.
    const QString numero =
        QStringLiteral("Nº ") + CompletarEsquerda(QString::number(ide.nNF), 9, u'0');
    const QString serie =
        QStringLiteral("SÉRIE ") + CompletarEsquerda(QString::number(ide.serie), 3, u'0');
    // Both pairs of labels get the same text. LayoutCanhotoBarra copies rllNumNF0 and rllSERIE0
    // into the stub bar, so the stub shows these values only when that method runs after this one.
    Texto(QStringLiteral("rllNumNF0"), numero);
    Texto(QStringLiteral("rllNumNF1"), numero);
    Texto(QStringLiteral("rllSERIE0"), serie);
    Texto(QStringLiteral("rllSERIE1"), serie);
    Texto(QStringLiteral("rllNatOperacao"), ide.natOp);
    Texto(QStringLiteral("rllEntradaSaida"), CodigoDoValor(ide.tpNF));
    Texto(QStringLiteral("rllEmissao"), FormatarData(ide.dEmi));
    // A zero exit date leaves the label empty instead of printing a zero date.
    Texto(QStringLiteral("rllSaida"), ide.dSaiEnt == 0 ? QString() : FormatarData(ide.dSaiEnt));
    double inteira = 0;
    // Version 2.0 keeps the exit time in hSaiEnt. Other versions take the fractional part of
    // dSaiEnt, and modf stores the day count in inteira, which is not used. For example, a dSaiEnt
    // of 45000.75 passes 0.75 to Hora, and a fraction of zero prints no time.
    const double horaSaida =
        fpNFe->infNFe.Versao() == 2.0 ? ide.hSaiEnt : std::modf(ide.dSaiEnt, &inteira);
    Texto(QStringLiteral("rllHoraSaida"), horaSaida == 0 ? QString() : Hora(horaSaida));
    // This is the default caption; the contingency and DPEC branches of the switch below overwrite
    // it.
    Texto(QStringLiteral("rllDadosVariaveis3_Descricao"),
          QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));

    // The second barcode is shown only for teContingencia and teFSDA. The warning band is shown
    // for every emission type except teNormal, and the DPEC branch decides it again.
    const bool contingencia = ide.tpEmis == teContingencia || ide.tpEmis == teFSDA;
    Bar(QStringLiteral("rlbCodigoBarrasFS"))->visible = contingencia;
    ReportBand* aviso = B(QStringLiteral("rlbAvisoContingencia"));
    aviso->visible = ide.tpEmis != teNormal;
    Texto(QStringLiteral("rllAvisoContingencia"),
          QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"));

    const QStringList portal = {QStringLiteral("rllDadosVariaveis1a"),
                                QStringLiteral("rllDadosVariaveis1b"),
                                QStringLiteral("rllDadosVariaveis1c")};
    // All three portal labels start hidden. Normal and SVC-type emissions show all three when
    // cStat is positive, DPEC shows the first two, and contingency and offline emissions leave
    // them hidden.
    Mostrar(portal, false);
    // This is the protocol number, a blank, then the receipt date and time. With no receipt time
    // it ends in the blank alone.
    const QString protocolo = proc.nProt + u' ' + DataHoraOuVazio(proc.dhRecbto);
    switch (ide.tpEmis) {
    case teContingencia:
    case teFSDA: {
        // In contingency the generated key replaces the protocol. It fills the second barcode and
        // is printed as a formatted key under its own caption.
        const QString dados = GerarChaveContingencia(*fpNFe);
        Texto(QStringLiteral("rllDadosVariaveis3_Descricao"), QStringLiteral("DADOS DA NF-E"));
        Bar(QStringLiteral("rlbCodigoBarrasFS"))->text = dados;
        Texto(QStringLiteral("rllDadosVariaveis3"), FormatarChaveAcesso(dados));
        break;
    }
    case teDPEC:
        Mostrar({portal[0], portal[1]}, true);
        // The DPEC warning shows only while the note has no protocol number. Without the Protocolo
        // option, rllDadosVariaveis3 keeps whatever text it already had.
        aviso->visible = proc.nProt.isEmpty();
        if (aviso->visible) {
            Texto(QStringLiteral("rllAvisoContingencia"),
                  QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida "
                                 "pela Receita Federal do Brasil"));
            Texto(QStringLiteral("rllDadosVariaveis3_Descricao"),
                  QStringLiteral("NÚMERO DE REGISTRO DO EPEC"));
            if (!Opcoes().Protocolo.isEmpty())
                Texto(QStringLiteral("rllDadosVariaveis3"), Opcoes().Protocolo);
        } else {
            Texto(QStringLiteral("rllDadosVariaveis3"), protocolo);
        }
        break;
    case teNormal:
    case teSCAN:
    case teSVCAN:
    case teSVCRS:
    case teSVCSP:
        // A non-empty Protocolo option takes the place of the authorization protocol text.
        Mostrar(portal, proc.cStat > 0);
        Texto(QStringLiteral("rllDadosVariaveis3"),
              Opcoes().Protocolo.isEmpty() ? protocolo : Opcoes().Protocolo);
        break;
    // For offline emission the field is left as it is, under the default caption, with the warning
    // band visible.
    case teOffLine:
        break;
    }
    // The contingency entry line is written only when there is both an entry time and a reason;
    // otherwise the label keeps its text.
    if (ide.dhCont > 0 && !ide.xJust.isEmpty())
        Texto(QStringLiteral("rllContingencia"),
              QStringLiteral("Data / Hora da entrada em contingência: ") +
                  FormatarDataHora(ide.dhCont) + QStringLiteral(" Motivo contingência: ") +
                  ide.xJust);
}

void TfrlDANFeRLRetrato::Emitente() {
    const TEmit& emitente = fpNFe->Emit;
    ReportLabel* recebemos = L(QStringLiteral("rllRecebemosDe"));
    // On the first call the label's template text, which holds "%s", is cached in FRecebemoDe.
    // Later calls then substitute into that template and not into an already filled label.
    if (FRecebemoDe.isEmpty())
        FRecebemoDe = recebemos->text;
    // The copy matters because QString::replace changes the string it is called on; replacing on
    // FRecebemoDe itself would lose the "%s".
    recebemos->text = QString(FRecebemoDe).replace(QStringLiteral("%s"), emitente.xNome);
    Texto(QStringLiteral("rllInscricaoEstadual"), emitente.IE);
    Texto(QStringLiteral("rllInscrEstSubst"), emitente.IEST);
    Texto(QStringLiteral("rllCNPJ"), FormatarDocumento(emitente.CNPJCPF));

    ReportMemo* nome = M(QStringLiteral("rlmEmitente"));
    nome->autoSize = false;
    nome->text = Opcoes().ManterNomeImpresso(emitente.xNome, emitente.xFant);

    const TenderEmit& e = emitente.EnderEmit;
    QString linha = e.xLgr.trimmed();
    // A number of "0" is left out. The complement, if any, follows after a blank, and the
    // district, CEP, city and state are joined by " - ".
    if (e.nro != QLatin1String("0"))
        linha += QStringLiteral(", ") + e.nro;
    linha += u' ';
    if (!e.xCpl.trimmed().isEmpty())
        linha += e.xCpl.trimmed();
    linha += QStringLiteral(" - ") + e.xBairro.trimmed() + QStringLiteral(" - CEP:") +
             FormatarCEPInteiro(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") +
             e.UF;
    // The lines are the address, the phone (with the fax when the Fax option is set), then the
    // site and the e-mail, each only if it is set.
    QStringList linhas = {linha};
    QString telefone = QStringLiteral("TEL: ") + FormatarTelefone(e.fone);
    if (!Opcoes().Fax.isEmpty())
        telefone += QStringLiteral(" - FAX: ") + FormatarTelefone(Opcoes().Fax);
    linhas << telefone;
    if (!Opcoes().Site.isEmpty())
        linhas << Opcoes().Site;
    if (!Opcoes().Email.isEmpty())
        linhas << Opcoes().Email;
    ReportMemo* endereco = M(QStringLiteral("rlmEndereco"));
    endereco->autoSize = false;
    endereco->setLines(linhas);
    // The address memo starts at the name memo's bottom and ends 15 above the issuer frame's
    // bottom, so the name's height decides the room the address has.
    endereco->rect.moveTop(nome->rect.bottom());
    endereco->rect.setBottom(C(QStringLiteral("rliEmitente"))->rect.bottom() - 15);
}

void TfrlDANFeRLRetrato::LayoutCanhoto() {
    ReportBand* padrao = B(QStringLiteral("rlbReciboHeader"));
    ReportBand* barra = B(QStringLiteral("rlbReciboHeaderBarra"));
    ReportBand* divisao = B(QStringLiteral("rlbDivisaoRecibo"));
    // The default layout hides the bar band. Any other layout hides the default band and sizes the
    // bar band before laying it out, since LayoutCanhotoBarra sizes its frame from that height.
    if (Opcoes().PosCanhotoLayout == prlPadrao) {
        barra->visible = false;
    } else {
        padrao->visible = false;
        barra->height = Opcoes().ExibeResumoCanhoto ? 85 : 65;
        LayoutCanhotoBarra();
    }
    const QList<ReportBand*> canhoto = {padrao, barra, divisao};
    // For positions other than header and footer, the three bands keep the type and order the
    // template gives them.
    if (Opcoes().PosCanhoto == prCabecalho) {
        for (ReportBand* b : canhoto)
            b->type = BandType::Header;
    } else if (Opcoes().PosCanhoto == prRodape) {
        // Under the additional data: the cut line first, then the stub.
        for (ReportBand* b : canhoto) {
            b->type = BandType::Footer;
            b->alignToBottom = true;
        }
        ReportBand* anterior = B(QStringLiteral("rlbDadosAdicionais"));
        // Each band is moved after the one placed before it, giving the order additional data, cut
        // line, default stub, bar stub.
        for (ReportBand* b : {divisao, padrao, barra}) {
            RLNFe()->moveBandAfter(b, anterior);
            anterior = b;
        }
    }
}

void TfrlDANFeRLRetrato::LayoutCanhotoBarra() {
    ReportBand* banda = B(QStringLiteral("rlbReciboHeaderBarra"));
    ReportControl* frame = C(QStringLiteral("rlBarraiCanhoto"));
    // The frame takes the height LayoutCanhoto set on the band: 85 with the summary, 65 without.
    frame->rect.setHeight(banda->height);
    ReportMemo* recebemos = M(QStringLiteral("RLBarraRecebemosDe"));
    const ReportLabel* padrao = L(QStringLiteral("rllRecebemosDe"));
    recebemos->rect.moveTop(frame->rect.top() + 1);
    // The text and font come from the default stub's label, so the issuer's name appears here only
    // if Emitente has already filled that label.
    recebemos->text = padrao->text;
    recebemos->font = padrao->font;
    ReportMemo* resumo = M(QStringLiteral("RLBarraResumo"));
    ReportControl* linha = C(QStringLiteral("rlBarraiCanhoto1"));
    double topoNumero = frame->rect.top() + 1;
    if (Opcoes().ExibeResumoCanhoto) {
        const ReportLabel* resumoPadrao = L(QStringLiteral("rllResumo"));
        resumo->rect.moveTop(recebemos->rect.top() + 15);
        resumo->text = resumoPadrao->text;
        resumo->font = resumoPadrao->font;
        linha->rect.moveTop(resumo->rect.top() + 20);
        // With the summary, the number row sits at half the line's top less 5, truncated to a
        // whole number. For example, a line top of 60 gives a row top of 25.
        topoNumero = int(linha->rect.top() / 2) - 5;
    } else {
        resumo->visible = false;
        // Without the summary, the line goes 10 below the hidden summary memo's template top.
        linha->rect.moveTop(resumo->rect.top() + 10);
    }
    linha->rect.setLeft(frame->rect.left());
    linha->rect.setWidth(frame->rect.width());
    const double topoLinha = linha->rect.top();
    C(QStringLiteral("rlBarraDataRecebimento"))->rect.moveTop(topoLinha + 1);
    C(QStringLiteral("rlBarraIdentificacao"))->rect.moveTop(topoLinha + 1);
    ReportControl* divisor = C(QStringLiteral("rlBarraiCanhoto3"));
    ReportBarcode* barras = Bar(QStringLiteral("RLBarraBarcode"));
    barras->text = CaracteresDaChave(fpNFe->infNFe.ID);
    barras->visible = !barras->text.isEmpty();
    barras->rect.moveTop(topoLinha + 3);
    // The barcode is placed from the divisor's position before the divisor is moved at the end of
    // this method.
    barras->rect.moveLeft(divisor->rect.left() + 3);
    barras->rect.setHeight(C(QStringLiteral("rlbCodigoBarras"))->rect.height());
    ReportControl* divisorData = C(QStringLiteral("rlBarraiCanhoto2"));
    divisorData->rect.setTop(topoLinha);
    divisorData->rect.setBottom(frame->rect.bottom());
    divisor->rect.setBottom(frame->rect.bottom());

    ReportLabel* nfe = L(QStringLiteral("rllBarraNFe"));
    ReportLabel* numero = L(QStringLiteral("rlBarraNumNF0"));
    ReportLabel* serie = L(QStringLiteral("rlBarraSERIE0"));
    // The NF-e label, number and series sit at the fixed x positions 450, 490 and 600 on the row
    // computed above.
    nfe->rect.moveTopLeft(QPointF(450, topoNumero));
    numero->rect.moveTopLeft(QPointF(490, topoNumero));
    serie->rect.moveTopLeft(QPointF(600, topoNumero));
    numero->text = L(QStringLiteral("rllNumNF0"))->text;
    serie->text = L(QStringLiteral("rllSERIE0"))->text;
    numero->alignment = serie->alignment = Qt::AlignLeft | Qt::AlignTop;
    numero->font = serie->font = nfe->font;
    numero->font.bold = true;
    // The divisor ends up 3 to the left of the NF-e label.
    divisor->rect.moveLeft(nfe->rect.left() - 3);
}
