/*
 * Builds and runs the wallet screen over DM->qryCarteira. The grid shows that dataset through a
 * data source and a table model. Choosing a salesperson closes the dataset, sets its vendedor
 * parameter and opens it again. The grid then repaints each row through a style hook that colours
 * it from the row's TOTAL and ULTIMO_CRM cells. FormClose closes the shared datasets, and the
 * global FrmCarteira holds the live instance until that instance is destroyed.
 */
#include "app/screens/u_FrmCarteira.h"

#include "app/data/u_DM.h"
#include "app/library/u_Guarda.h"
#include "app/screens/u_frmCRMComum.h"

TFrmCarteira* FrmCarteira = nullptr;

namespace {

const QColor kFundoFinanceiro(0xFF, 0xF4, 0xD6);

// Null or invalid cells become empty text, which CorCarteira reads as missing. So a null
// ULTIMO_CRM makes the row red even when TOTAL has a value.
QString TextoDe(const QVariant& valor) {
    return valor.isValid() && !valor.isNull() ? valor.toString() : QString();
}

} // namespace

QColor CorCarteira(const QString& total, const QString& ultimoCrm) {
    // Contact is tested before purchases, so a row with a total but no contact is still red.
    if (ultimoCrm.isEmpty())
        return Qt::red;
    return total.isEmpty() ? QColor(Qt::black) : QColor(Qt::blue);
}

// dsCarteira_ is declared before modeloCarteira_, so it is built first and the model gets a ready
// data source.
TFrmCarteira::TFrmCarteira(QWidget* owner)
    : TTelaListagem(owner), dsCarteira_(&DM->qryCarteira), modeloCarteira_(&dsCarteira_) {
    setupUi(this);
    MontaGrade();
    // A pick from the list; a name typed into the choice picks nothing.
    LigaGuardado(cmbVendedor, &QComboBox::currentIndexChanged, this,
                 [this] { cmbVendedorChange(); });
    LigaGuardado(butExportar, &QPushButton::clicked, this, [this] { butExportarClick(); });
    LigaGuardado(butSair, &QPushButton::clicked, this, [this] { butSairClick(); });
}

TFrmCarteira::~TFrmCarteira() {
    // The grid outlives the model it shows, so it lets go of the model before the members are
    // destroyed.
    cxGrid2->setModel(nullptr);
    // The global is cleared only while it still names this instance, so destroying another
    // instance leaves it alone.
    if (FrmCarteira == this)
        FrmCarteira = nullptr;
}

void TFrmCarteira::MontaGrade() {
    const RemoteDataSet& carteira = DM->qryCarteira;
    auto coluna = [&carteira](const char* campo, const char* titulo, int largura = 100) {
        return ColunaDe(carteira, QString::fromUtf8(campo), QString::fromUtf8(titulo), largura);
    };
    // The figures of the last 90 days and the last contact stand out.
    auto financeira = [&coluna](const char* campo, const char* titulo, int largura) {
        GridColumn c = coluna(campo, titulo, largura);
        c.background = kFundoFinanceiro;
        return c;
    };
    PreparaGrade(*cxGrid2);
    cxGrid2->setModel(&modeloCarteira_);
    cxGrid2->setColumns({coluna("NUMERO", "Codigo", 70),
                         coluna("NOME", "Nome", 240),
                         coluna("VENDEDOR", "Vendedor", 160),
                         financeira("ULTIMO_CRM", "último CRM", 145),
                         financeira("TOTAL", "Compras", 100),
                         financeira("TICKETS", "Tickets", 60),
                         financeira("ULTIMA_COMPRA", "última compra", 145),
                         coluna("CPF", "CPF", 100),
                         coluna("DATANASC", "Nascimento", 90),
                         coluna("ENDERES", "Endereço", 220),
                         coluna("BAIRRO", "Bairro", 130),
                         coluna("CODVENDEDOR", "Cód. Vend", 70),
                         coluna("CEP", "Cep", 80),
                         coluna("FONE1", "FONE1", 100),
                         coluna("FONE2", "FONE2", 100),
                         coluna("CIDADE", "Cidade", 140),
                         coluna("UF", "UF", 40),
                         coluna("CLASSE", "Classe", 50),
                         coluna("MANEQUIN", "Manequim", 70),
                         coluna("SAPATO", "Sapato", 60),
                         coluna("E_MAIL", "e-mail", 200),
                         coluna("FAVORITO", "Favorito", 60),
                         coluna("PALAVRAS_CHAVE", "Palavras Chave", 200),
                         coluna("INSTAGRAM", "Instagram", 150)});
    // There are two footer figures: a count of rows keyed on NUMERO, and the sum of TOTAL.
    cxGrid2->setSummaries(
        {{QStringLiteral("NUMERO"), GridSummaryKind::Count, QStringLiteral("#,#00 registros"),
          QStringLiteral("NOME")},
         {QStringLiteral("TOTAL"), GridSummaryKind::Sum, QStringLiteral("#,,##0.00"), {}}});
    // Row colours are worked out at paint time, so a reload of qryCarteira recolours the rows with
    // no extra step here.
    cxGrid2->setRowStyleHook([this](int linha, GridRowStyle& estilo) {
        cxGridDBTableView2CustomDrawCell(linha, estilo);
    });
}

void TFrmCarteira::cxGridDBTableView2CustomDrawCell(int linha, GridRowStyle& estilo) const {
    // For example, a TOTAL of 150.00 with ULTIMO_CRM filled gives blue, and an empty TOTAL with
    // ULTIMO_CRM filled gives black.
    estilo.foreground = CorCarteira(TextoDe(cxGrid2->value(linha, QStringLiteral("TOTAL"))),
                                    TextoDe(cxGrid2->value(linha, QStringLiteral("ULTIMO_CRM"))));
}

void TFrmCarteira::FormShow() {
    PreencheVendedores(*cmbVendedor);
}

void TFrmCarteira::FormClose() {
    DM->qryListaVendedor.close();
    DM->qryCarteira.close();
}

void TFrmCarteira::FiltraCarteira() {
    QString vendedor;
    // When no salesperson comes out of the choice, the wallet keeps whatever it holds, open or
    // closed.
    if (!VendedorEscolhido(*cmbVendedor, vendedor))
        return;
    // The parameter is set while the dataset is closed, and open then runs the query again with
    // it.
    DM->qryCarteira.close();
    DM->qryCarteira.paramByName(QStringLiteral("vendedor")).setAsString(vendedor);
    DM->qryCarteira.open();
}

void TFrmCarteira::cmbVendedorChange() {
    FiltraCarteira();
}

void TFrmCarteira::butExportarClick() {
    ExportaGrade(*cxGrid2);
}

void TFrmCarteira::AdvGlowButton2Click() {
    ImprimeListagemCRM(DM->qryCarteira);
}
