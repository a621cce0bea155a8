/*
 * Implements the portrait DANFE form over the template loaded from the program's resources. The
 * constructor loads the template into the report, wires the report, band and sub-detail events to
 * the form's handlers, and lets every label and memo shrink its text to fit. When the report
 * starts, RLNFeBeforePrint runs Preencher, which fills and reshapes the controls from the note and
 * the component's options in a fixed order. The page handlers then hide bands, retitle the item
 * header and move the watermark as pages print. Controls and bands are reached by name through
 * typed accessors that throw on a missing name or a control of another class.
 */
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpmetrics.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_testes.h"

#include <QFile>

namespace {

// A Qt resource path; if it is not in the resources, Carregar throws when the form is built.
const QString kModelo = QStringLiteral(":/danfe/TFRLDANFERLRETRATO.json");

// Narrows a template control to the class the caller expects. A mismatch throws naming the
// control, so the accessors built on it never return null.
template <typename T> T* Como(ReportControl* c) {
    auto* t = dynamic_cast<T*>(c);
    if (!t)
        throw Exception(QStringLiteral("Modelo de relatório: tipo inesperado do controle ") +
                        c->name);
    return t;
}

// Converts the integer option size to double unchanged; option sizes are used as points as they
// stand.
double Pontos(int pontos) {
    return pontos;
}

} // namespace

// The template has to be loaded first, because B and Secao look names up in it and throw for any
// name not yet read.
TfrlDANFeRLRetrato::TfrlDANFeRLRetrato() {
    FModelo.Carregar(kModelo, *RLNFe());
    RLNFe()->beforePrint = [this](Report&, bool& printIt) { RLNFeBeforePrint(printIt); };
    // Shared by the three stub bands, so they print only on page 1; printIt is false on every
    // other page.
    const auto primeiraPagina = [this](ReportBand&, bool& printIt) {
        printIt = RLNFe()->pageNumber() == 1;
    };
    B(QStringLiteral("rlbReciboHeader"))->beforePrint = primeiraPagina;
    B(QStringLiteral("rlbReciboHeaderBarra"))->beforePrint = primeiraPagina;
    B(QStringLiteral("rlbDivisaoRecibo"))->beforePrint = primeiraPagina;
    B(QStringLiteral("rlbEmitente"))->beforePrint = [this](ReportBand&, bool& printIt) {
        rlbEmitenteBeforePrint(printIt);
    };
    B(QStringLiteral("rlbDadosAdicionais"))->beforePrint = [this](ReportBand&, bool& printIt) {
        rlbDadosAdicionaisBeforePrint(printIt);
    };
    B(QStringLiteral("rlbContinuacaoInformacoesComplementares"))->beforePrint =
        [this](ReportBand&, bool& printIt) {
            rlbContinuacaoInformacoesComplementaresBeforePrint(printIt);
        };
    // These sub-detail sections get their records from the handlers instead of a dataset. The
    // names must match the template's subdetail entries, or Secao throws.
    FModelo.Secao(QStringLiteral("subItens"))->setRecordEvent([this](int recNo, bool& eof) {
        subItensDataRecord(recNo, eof);
    });
    FModelo.Secao(QStringLiteral("subContinuacao"))->setRecordEvent([this](int recNo, bool& eof) {
        subContinuacaoDataRecord(recNo, eof);
    });
    B(QStringLiteral("rlbItens"))->beforePrint = [this](ReportBand&, bool& printIt) {
        rlbItensBeforePrint(printIt);
    };
    // No text runs out of its box over its neighbours: one too long for it is made smaller,
    // wrapped where the box is tall enough, and cut at a word with an ellipsis at last.
    for (ReportControl* c : FModelo.Controles()) {
        if (auto* label = dynamic_cast<ReportLabel*>(c)) {
            label->fitText = true;
            // kMenorFonte is the floor for text fitting; amounts go lower, to kMenorFonteNumero,
            // through AjustarNumero.
            label->minimumFontSize = kMenorFonte;
        } else if (auto* memo = dynamic_cast<ReportMemo*>(c)) {
            memo->fitText = true;
            memo->minimumFontSize = kMenorFonte;
        }
    }
}

// Factory that returns the form through its base class.
std::unique_ptr<TfrlDANFeRL> TfrlDANFeRLRetrato::Criar() {
    return std::make_unique<TfrlDANFeRLRetrato>();
}

// ---- access to the template ----

ReportLabel* TfrlDANFeRLRetrato::L(const QString& nome) const {
    return Como<ReportLabel>(C(nome));
}
ReportMemo* TfrlDANFeRLRetrato::M(const QString& nome) const {
    return Como<ReportMemo>(C(nome));
}
ReportDraw* TfrlDANFeRLRetrato::D(const QString& nome) const {
    return Como<ReportDraw>(C(nome));
}
ReportImage* TfrlDANFeRLRetrato::I(const QString& nome) const {
    return Como<ReportImage>(C(nome));
}
ReportBarcode* TfrlDANFeRLRetrato::Bar(const QString& nome) const {
    return Como<ReportBarcode>(C(nome));
}

// Each name must exist in the template. The first missing one throws and leaves the names after it
// unchanged.
void TfrlDANFeRLRetrato::Mostrar(const QStringList& nomes, bool visivel) const {
    for (const QString& nome : nomes)
        C(nome)->visible = visivel;
}

// A memo takes the text directly. Any other control must be a label, or Como throws.
void TfrlDANFeRLRetrato::Texto(const QString& nome, const QString& texto) const {
    ReportControl* c = C(nome);
    if (auto* memo = dynamic_cast<ReportMemo*>(c))
        memo->text = texto;
    else
        Como<ReportLabel>(c)->text = texto;
}

// ---- report and page events ----

void TfrlDANFeRLRetrato::RLNFeBeforePrint(bool&) {
    // Each print fills the form anew from the note before any band prints, so the band handlers
    // work on filled controls.
    Preencher();
    RLNFe()->title = CaracteresDaChave(fpNFe->infNFe.ID);
    // With the logo on top, logo, name and address move to fixed places stacked down the box. This
    // overrides both the template and the address rect Preencher may have set.
    if (Opcoes().LogoemCima) {
        I(QStringLiteral("rliLogo"))->rect = QRectF(8, 16, 258, 42);
        C(QStringLiteral("rlmEmitente"))->rect = QRectF(8, 58, 255, 28);
        C(QStringLiteral("rlmEndereco"))->rect = QRectF(8, 80, 255, 25);
    }
}

void TfrlDANFeRLRetrato::rlbEmitenteBeforePrint(bool&) {
    // The barcode is raised on every page, page 1 included, before the early return.
    Bar(QStringLiteral("rlbCodigoBarras"))->bringToFront();
    // Everything below applies only from page 2 on.
    if (RLNFe()->pageNumber() <= 1)
        return;
    // This handler never makes these bands visible again, so they stay hidden for the rest of the
    // print.
    B(QStringLiteral("rlbISSQN"))->visible = false;
    B(QStringLiteral("rlbDadosAdicionais"))->visible = false;
    // The stub printed at the bottom of page 1 leaves no room behind on later pages.
    if (Opcoes().PosCanhoto == prRodape) {
        B(QStringLiteral("rlbReciboHeader"))->visible = false;
        B(QStringLiteral("rlbReciboHeaderBarra"))->visible = false;
        B(QStringLiteral("rlbDivisaoRecibo"))->visible = false;
    }
    // The item table heads the pages that continue it, not those after its last item.
    ReportBand* cabecalho = B(QStringLiteral("rlbCabecalhoItens"));
    // Preencher clears FItensImpressos at the start of each print. A note with no items never
    // repeats the header.
    cabecalho->visible = fpNFe->Det.Count() > 0 && !FItensImpressos;
    if (cabecalho->visible) {
        // A table that had no room on page 1 starts here: it continues nothing.
        if (B(QStringLiteral("rlbItens"))->printedPage() >= 0)
            Texto(QStringLiteral("lblDadosDoProduto"),
                  QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
        // The watermark is moved to 300 on each page where the item header repeats.
        I(QStringLiteral("rliMarcaDagua1"))->rect.moveTop(300);
    }
}

void TfrlDANFeRLRetrato::rlbDadosAdicionaisBeforePrint(bool&) {
    // Centred over the item area of the page; the band prints after the body, when the item
    // header's place is known.
    const double topoCabecalho = qMax(0.0, B(QStringLiteral("rlbCabecalhoItens"))->printedTop());
    // The band is aligned to the page bottom together with the footers after it.
    double alinhadas = 0;
    // depois turns true at rlbDadosAdicionais and stays true, so that band and the footers after
    // it in report order are counted only when visible and aligned to the bottom.
    bool depois = false;
    for (ReportBand* rodape : RLNFe()->bandsOfType(BandType::Footer)) {
        depois = depois || rodape->name == QLatin1String("rlbDadosAdicionais");
        if (depois && rodape->visible && rodape->alignToBottom)
            alinhadas += rodape->height;
    }
    // The margin is in millimetres and converted to pixels. Example: a 1123 px page, a margin of
    // 38 px and 200 px of aligned footers put the data's top at 885.
    const double topoDados =
        RLNFe()->pageSize.height() - mmToPx(RLNFe()->margins.bottom) - alinhadas;
    ReportImage* marca = I(QStringLiteral("rliMarcaDagua1"));
    // Continuing the example: with the header's top at 400 and a 100 px mark, the top is 400 +
    // int(485 / 2) - 50 = 592, centring the mark between 400 and 885; each term is truncated on
    // its own. A header that has not printed gives a negative top, which qMax raises to 0.
    marca->rect.moveTop(int(topoCabecalho) + int((topoDados - topoCabecalho) / 2) -
                        int(marca->rect.height() / 2));
}

void TfrlDANFeRLRetrato::rlbContinuacaoInformacoesComplementaresBeforePrint(bool&) {
    // On page 1, unless the option allows the continuation there, a new page is requested so it
    // starts on the next one. LinhasContinuacao runs in both cases.
    if (RLNFe()->pageNumber() == 1 && !Opcoes().ImprimeContinuacaoDadosAdicionaisPrimeiraPagina)
        RLNFe()->newPageNeeded();
    LinhasContinuacao();
}

// ---- filling ----

void TfrlDANFeRLRetrato::Preencher() {
    // LimitarMargens runs after AjustarMargem, so it bounds the margin the component set before
    // anything is measured against the page.
    TDFeReportFortes::AjustarMargem(*RLNFe(), Opcoes());
    LimitarMargens();
    // A percentage discount leaves the total column its value (known before the columns are
    // sized to the values they print).
    FTotalLiquido = Opcoes().ImprimeTotalLiquido && !Opcoes().ImprimeDescPorPercentual;
    // Resetting here starts each print with no items printed and no continued texts left from an
    // earlier run.
    FItensImpressos = false;
    FContinuacoes.clear();
    // The status banner starts hidden; SituacaoDocumento shows it only when there is a status to
    // print.
    B(QStringLiteral("rlbCanceladaDenegada"))->visible = false;
    AjustarAlturaItens();
    CarregarLogoEMarcaDagua();
    ResumoCanhoto();
    SistemaUsuarioHomologacao();
    SituacaoDocumento();
    ColunasItens();
    FormularioContinuoELogo();
    // Fonts are settled before GuardarFontesDosNumeros records each amount's size before fitting,
    // and that record is made before AjustarNumerosDosQuadros fits the amounts.
    AjustarFontes();
    GuardarFontesDosNumeros();
    AlargarColunasDosItens();
    // Runs after AjustarFontes: a value is placed by its own height, and AjustarFontes makes tag
    // 705 controls a pixel taller under Courier New.
    AjustarLinhas();
    M(QStringLiteral("rlmDadosAdicionaisAuxiliar"))->text =
        Opcoes().ManterInformacoesDadosAdicionais(*fpNFe);
    IdentificacaoEChave();
    Emitente();
    Destinatario();
    Totais();
    ISSQN();
    Transporte();
    LocalEntregaERetirada();
    Fatura();
    Duplicatas();
    Pagamentos();
    LegendasItens();
    LayoutCanhoto();
    Volumes();
    DadosAdicionais();
    ValoresNasCelulas();
    AjustarNumerosDosQuadros();
    DescricoesAntesDosValores();
    // The item count is set before the last two steps, which run on the filled controls.
    fpQuantItens = fpNFe->Det.Count();
    CrescimentoAutomatico();
    ReservarItensNaPrimeiraPagina();
}

void TfrlDANFeRLRetrato::AjustarAlturaItens() {
    const int espaco = Opcoes().EspacoEntreProdutos;
    // The item row is never under 12 px high: a spacing of 5 gives 12, while 13 and 20 are used as
    // they are.
    B(QStringLiteral("rlbItens"))->height = espaco < 13 ? 12 : espaco;
}

void TfrlDANFeRLRetrato::CarregarLogoEMarcaDagua() {
    // Without a loaded logo, the address takes the name's left edge and width, spanning the logo's
    // place.
    if (!TDFeReportFortes::CarregarLogo(*I(QStringLiteral("rliLogo")), Opcoes().Logo)) {
        const ReportControl* emitente = C(QStringLiteral("rlmEmitente"));
        ReportControl* endereco = C(QStringLiteral("rlmEndereco"));
        endereco->rect.setLeft(emitente->rect.left());
        endereco->rect.setWidth(emitente->rect.width());
    }
    const QString marca = Opcoes().MarcadAgua;
    // The watermark loads only from an existing file; otherwise the template's image stays.
    if (!marca.isEmpty() && QFile::exists(marca))
        I(QStringLiteral("rliMarcaDagua1"))->loadFromFile(marca);
}

void TfrlDANFeRLRetrato::ResumoCanhoto() {
    ReportLabel* resumo = L(QStringLiteral("rllResumo"));
    if (Opcoes().ExibeResumoCanhoto) {
        // A custom summary replaces the built one. The built one joins the issue date, the
        // recipient's name and the total in Brazilian number format.
        resumo->text = !Opcoes().TextoResumoCanhoto.isEmpty()
                           ? Opcoes().TextoResumoCanhoto
                           : QStringLiteral("EMISSÃO: ") + FormatarData(fpNFe->Ide.dEmi) +
                                 QStringLiteral("  -  DEST. / REM.: ") + fpNFe->Dest.xNome +
                                 QStringLiteral("  -  VALOR TOTAL: R$ ") +
                                 FormatarNumeroBrasil(fpNFe->Total.ICMSTot.vNF.toDouble());
        resumo->visible = true;
        // The stub's line sits at 25 when the summary prints and at 15 without it. The vertical
        // line then runs from that line to the stub frame's bottom, and both labels sit 3 px under
        // it.
        D(QStringLiteral("rliCanhoto1"))->rect.moveTop(25);
    } else {
        resumo->visible = false;
        D(QStringLiteral("rliCanhoto1"))->rect.moveTop(15);
    }
    const double linha = D(QStringLiteral("rliCanhoto1"))->rect.top();
    ReportDraw* vertical = D(QStringLiteral("rliCanhoto2"));
    vertical->rect.setTop(linha);
    vertical->rect.setBottom(D(QStringLiteral("rliCanhoto"))->rect.bottom());
    C(QStringLiteral("rllDataRecebimento"))->rect.moveTop(linha + 3);
    C(QStringLiteral("rllIdentificacao"))->rect.moveTop(linha + 3);
}

void TfrlDANFeRLRetrato::SistemaUsuarioHomologacao() {
    ReportLabel* sistema = L(QStringLiteral("rllSistema"));
    // An empty option hides its label. The user label's date and time is taken when the form is
    // filled, not when a page prints.
    sistema->visible = !Opcoes().Sistema.isEmpty();
    sistema->text = Opcoes().Sistema;
    ReportLabel* usuario = L(QStringLiteral("rllUsuario"));
    usuario->visible = !Opcoes().Usuario.isEmpty();
    usuario->text = QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                    FormatarDataHora(DataHoraAtual()) + QStringLiteral(" - ") + Opcoes().Usuario;
    // Over the item area of every page, where it covers nothing the note prints.
    B(QStringLiteral("rlbHomologacao"))->visible = fpNFe->Ide.tpAmb == taHomologacao;
}

// The status prints in the banner over the item area of every page, wrapped to as many lines
// as it needs: over the key's barcode it would hide the barcode and be cut at both ends.
void TfrlDANFeRLRetrato::SituacaoDocumento() {
    // Each run starts with the protocol shown and the reason label hidden; only the branches that
    // print a status other than cancelled or denied hide the protocol again.
    L(QStringLiteral("rllXmotivo"))->visible = false;
    const QStringList protocolo = {QStringLiteral("rllDadosVariaveis3_Descricao"),
                                   QStringLiteral("rllDadosVariaveis3")};
    Mostrar(protocolo, true);
    const int cStat = fpNFe->procNFe.cStat;
    const TpcnTipoEmissao tpEmis = fpNFe->Ide.tpEmis;
    QString situacao;
    // The component's cancel option wins over any status code.
    if (Opcoes().Cancelada) {
        situacao = QStringLiteral("NF-e CANCELADA");
    } else if (AutorizadoOUso(cStat)) {
        // Authorised: nothing to say.
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        situacao = QStringLiteral("NF-e CANCELADA");
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) {
        situacao = QStringLiteral("NF-e DENEGADA");
    } else if (cStat <= 0) {
        // With no status code, only normal and SCAN emissions print the not-sent banner; any other
        // emission type prints no banner and keeps the protocol shown.
        if (tpEmis == teNormal || tpEmis == teSCAN) {
            situacao = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
            Mostrar(protocolo, false);
        }
    } else {
        // Any other status code prints the returned reason text and hides the protocol.
        situacao = fpNFe->procNFe.xMotivo;
        Mostrar(protocolo, false);
    }
    M(QStringLiteral("RLLCanceladaDenegada"))->text = situacao;
    // The banner band shows exactly when there is text.
    B(QStringLiteral("rlbCanceladaDenegada"))->visible = !situacao.isEmpty();
}

void TfrlDANFeRLRetrato::FormularioContinuoELogo() {
    // A continuous form hides the stub, issuer and key controls listed here.
    if (Opcoes().FormularioContinuo)
        Mostrar({QStringLiteral("rllRecebemosDe"),
                 QStringLiteral("rllResumo"),
                 QStringLiteral("rllDataRecebimento"),
                 QStringLiteral("rllIdentificacao"),
                 QStringLiteral("rllNFe"),
                 QStringLiteral("rliCanhoto"),
                 QStringLiteral("rliCanhoto1"),
                 QStringLiteral("rliCanhoto2"),
                 QStringLiteral("rliCanhoto3"),
                 QStringLiteral("rliDivisao"),
                 QStringLiteral("rliTipoEntrada"),
                 QStringLiteral("rllDANFE"),
                 QStringLiteral("rllDocumento1"),
                 QStringLiteral("rllDocumento2"),
                 QStringLiteral("rllTipoEntrada"),
                 QStringLiteral("rllTipoSaida"),
                 QStringLiteral("rllEmitente"),
                 QStringLiteral("rliLogo"),
                 QStringLiteral("rlmEmitente"),
                 QStringLiteral("rlmEndereco"),
                 QStringLiteral("rliEmitente"),
                 QStringLiteral("rliDocumento"),
                 QStringLiteral("rllChaveAcesso"),
                 QStringLiteral("rliChave"),
                 QStringLiteral("rliChave2"),
                 QStringLiteral("rliChave3")},
                false);
    // The expanded logo hides the name and address and takes their space at a fixed rect before
    // AjustarLogo fits the image to it.
    if (Opcoes().ExpandeLogoMarca) {
        Mostrar({QStringLiteral("rlmEmitente"), QStringLiteral("rlmEndereco")}, false);
        ReportImage* logo = I(QStringLiteral("rliLogo"));
        logo->rect = QRectF(2, 14, 268, 101);
        TDFeReportFortes::AjustarLogo(*logo, *Opcoes().ExpandeLogoMarcaConfig());
    }
}

void TfrlDANFeRLRetrato::AjustarFontes() {
    const TFonte& fonte = *Opcoes().Fonte();
    // Set before the loop, so the company name may still be changed by its tag below.
    C(QStringLiteral("rlmEmitente"))->font.size = Pontos(fonte.TamanhoFonteRazaoSocial);
    const QString nome = fonte.Nome == nfCourierNew ? QStringLiteral("Courier New")
                         : fonte.Nome == nfArial    ? QStringLiteral("Arial")
                                                    : QStringLiteral("Times New Roman");
    // Sizes follow each control's tag: 703 takes the component's boldness and general size, and 20
    // takes the complementary-information size.
    for (const auto& banda : RLNFe()->bands()) {
        for (const auto& c : banda->controls()) {
            if (c->tag == 703) {
                c->font.bold = fonte.Negrito;
                c->font.size = Pontos(fonte.TamanhoFonteDemaisCampos);
            } else if (c->tag == 20) {
                c->font.size = Pontos(fonte.TamanhoFonteInformacoesComplementares);
            }
            // With Courier New, every control takes that font, tags 0 and 703 to 705 lose a point,
            // and 705 grows a pixel taller. With another font, tag 20 keeps its template font and
            // tag 3 loses a point. Example: a general size of 8 in Courier New leaves tag 703 at
            // 7.
            if (fonte.Nome == nfCourierNew) {
                c->font.name = nome;
                if (c->tag == 0 || (c->tag >= 703 && c->tag <= 705))
                    c->font.size -= 1;
                if (c->tag == 705)
                    c->rect.setHeight(c->rect.height() + 1);
            } else if (c->tag != 20) {
                c->font.name = nome;
                if (c->tag == 3)
                    c->font.size -= 1;
            }
            // An auto-sized tag 703 label is resized after its font changed.
            if (c->tag == 703) {
                auto* label = dynamic_cast<ReportLabel*>(c.get());
                if (label && label->autoSize)
                    label->adjustSize();
            }
        }
    }
    // Courier New also shrinks the note number by three points, lowering it a pixel, and the key
    // by one.
    if (fonte.Nome == nfCourierNew) {
        ReportControl* numero = C(QStringLiteral("rllNumNF1"));
        numero->font.size -= 3;
        numero->rect.translate(0, 1);
        C(QStringLiteral("rllChave"))->font.size -= 1;
    }
    // Set last, so the address ignores the loop's changes; a size of 0 or less means 7.
    C(QStringLiteral("rlmEndereco"))->font.size =
        Pontos(fonte.TamanhoFonteEndereco > 0 ? fonte.TamanhoFonteEndereco : 7);
}

void TfrlDANFeRLRetrato::AjustarLinhas() {
    const int h = Opcoes().AltLinhaComun;
    const auto& posicoes = FModelo.Posicoes();
    for (auto caixa = FModelo.Caixas().cbegin(); caixa != FModelo.Caixas().cend(); ++caixa) {
        ReportBand* banda = caixa.key();
        const TCaixaLinhas& c = caixa.value();
        // The frame must exist. Its top stays where the template put it, and only its height
        // follows the row height: with h 14, 3 rows and extra 1 it is 43.
        ReportControl* frame = C(c.frame);
        const double topo = frame->rect.top();
        frame->rect.setHeight(c.rows * h + c.extra);
        for (const auto& controle : banda->controls()) {
            // Controls with no row position keep their template place.
            if (!posicoes.contains(controle.get()))
                continue;
            const TPosicaoLinha p = posicoes.value(controle.get());
            QRectF& r = controle->rect;
            const double linha = topo + p.index * h;
            switch (p.papel) {
            case TPosicaoLinha::Papel::Caption:
                // Captions sit 1 px below their row's top, or firstCaptionOffset px in the first
                // row.
                r.moveTop(linha + (p.index == 0 ? c.firstCaptionOffset : 1));
                break;
            case TPosicaoLinha::Papel::Value:
                // A value rests on its row's bottom line: with h 14 and a 10 px value in row 1,
                // its top is topo + 18.
                r.moveTop(linha + h - r.height());
                break;
            case TPosicaoLinha::Papel::Divider:
                r.moveTop(linha);
                // A divider reaching the last row runs to the frame's bottom.
                r.setHeight(p.span > 1 && p.index + p.span >= c.rows ? frame->rect.bottom() - linha
                                                                     : p.span * h + c.dividerExtra);
                break;
            case TPosicaoLinha::Papel::Line:
                r.moveTop(linha);
                break;
            case TPosicaoLinha::Papel::Cell:
                // A cell fills its row inside the row's lines, 1 px down and h - 1 high.
                r.moveTop(linha + 1);
                r.setHeight(h - 1);
                break;
            }
        }
        // The band ends 2 px under its frame.
        banda->height = frame->rect.bottom() + 2;
    }
    // The issuer band holds the upper box and the two rows under it.
    B(QStringLiteral("rlbEmitente"))->height = C(QStringLiteral("rliEmitente"))->rect.height() +
                                               C(QStringLiteral("RLDraw6"))->rect.height() + 2;
    // The invoice: one row whose values sit under the caption strip.
    ReportControl* frame = C(QStringLiteral("RLDraw12"));
    const double topo = frame->rect.top();
    // The invoice box is one row tall: h + 1.
    frame->rect.setHeight(h + 1);
    const double linhaLegendas = C(QStringLiteral("RLDraw7"))->rect.top();
    for (const QString& nome :
         {QStringLiteral("RlbDadoPagamento"), QStringLiteral("RlbDadoNumero"),
          QStringLiteral("RlbDadoValorOriginal"), QStringLiteral("RlbDadoValorDesconto"),
          QStringLiteral("RlbDadoValorLiquido")}) {
        QRectF& r = C(nome)->rect;
        // Each value rests on the row's bottom but never above 1 px under the caption strip. With
        // topo 10, h 14 and a 10 px value it would sit at 14, but a strip at 20 moves it to 21.
        r.moveTop(qMax(topo + h - r.height(), linhaLegendas + 1));
    }
    // Like the row boxes, the invoice band ends 2 px under its frame.
    B(QStringLiteral("rlbFaturaReal"))->height = frame->rect.bottom() + 2;
}
