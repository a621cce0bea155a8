/*
 * Implements the movement dialog of an order. It shows six status steps as coloured or gray images
 * and keeps the movement row in DM->qryKV_MOVORC for the order in DM->qryCADORC at the chosen
 * step. The constructor records the order's edit state, pending changes and tracking code, then
 * CarregaMov opens or appends the movement of the starting status. Clicking a step checks the
 * right for it and reloads the movement. OK posts the movement and the order, then refreshes them,
 * and reject undoes through DesfazEdicoes what the dialog changed.
 */
#include "app/screens/u_frmMovOrc.h"

#include "app/data/u_Correios.h"
#include "app/data/u_DM.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_LigaCampos.h"
#include "app/screens/u_frmORCStatus.h"
#include "platform/widgets/interaction.h"

#include <QPushButton>
#include <QToolButton>
#include <QUrl>

TfrmMovOrc* frmMovOrc = nullptr;

namespace {

// This is the order field holding the tracking code: it is edited here, and DesfazEdicoes restores
// it.
const QString kRastreio = QStringLiteral("KV_RASTREIO");

// True while the dataset holds an unposted row, whether edited or appended.
bool editando(const RemoteDataSet& ds) {
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}

} // namespace

TfrmMovOrc::TfrmMovOrc(QWidget* AOwner, int status) : TfrmPadraoDialog(AOwner, QSize(560, 450)) {
    setupUi(panelCliente());
    panelBarra()->setTitle(QStringLiteral("Movimentação"));
    setWindowTitle(QStringLiteral("Movimentação"));
    // OK saves first and closes only when everything went through.
    disconnect(btnAceitar(), &QPushButton::clicked, this, &QDialog::accept);
    LigaGuardado(btnAceitar(), &QPushButton::clicked, this, [this] { btnAceitarClick(); });
    LigaGuardado(butRastreio, &QToolButton::clicked, this, [this] { butRastreioClick(); });
    LigaGuardado(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });

    // Both arrays are indexed by status value, with Efetuado first and Finalizado last, as the
    // loops below use them.
    coloridas_ = {imgEfetuado, imgPago, imgSeparado, imgFaturado, imgEnviado, imgFinalizado};
    cinzas_ = {imgEfetuadoGray, imgPagoGray,    imgSeparadoGray,
               imgFaturadoGray, imgEnviadoGray, imgFinalizadoGray};
    // Efetuado is only drawn and has no click handler connected, so it is never picked as a step
    // here.
    imgEfetuado->setPixmap(ImagemStatus(kStatusEfetuado, 64));
    using Tratador = void (TfrmMovOrc::*)();
    const std::array<std::pair<QToolButton*, Tratador>, 5> passos = {{
        {imgPago, &TfrmMovOrc::imgPagoClick},
        {imgSeparado, &TfrmMovOrc::imgSeparadoClick},
        {imgFaturado, &TfrmMovOrc::imgFaturadoClick},
        {imgEnviado, &TfrmMovOrc::imgEnviadoClick},
        {imgFinalizado, &TfrmMovOrc::imgFinalizadoClick},
    }};
    // Steps 1 to kStatusFinalizado map to passos[0] to passos[4]. Each lambda captures its own
    // handler by value.
    for (int passo = 1; passo <= kStatusFinalizado; ++passo) {
        const auto [imagem, tratador] = passos[size_t(passo - 1)];
        imagem->setIcon(QIcon(ImagemStatus(passo, 64)));
        LigaGuardado(imagem, &QToolButton::clicked, this, [this, t = tratador] { (this->*t)(); });
    }
    for (int passo = kStatusEfetuado; passo <= kStatusFinalizado; ++passo)
        static_cast<QLabel*>(cinzas_[size_t(passo)])->setPixmap(ImagemStatus(passo, 64, true));

    MostraCampo(DM->dsCADORC, QStringLiteral("ID"), dbTxtPedido);
    MostraCampo(DM->dsCADORC, QStringLiteral("CLIENTE"), dbTxtCliente);
    MostraCampo(DM->dsKV_MOVORC, QStringLiteral("DATA_HORA"), dbTxtData);
    EditaCampo(DM->dsKV_MOVORC, QStringLiteral("OBS"), dbMemoObs);
    EditaCampo(DM->dsCADORC, kRastreio, dbEdtRastreio);

    RemoteDataSet& pedido = DM->qryCADORC;
    // These are taken before anything here touches the order, so DesfazEdicoes can tell what was
    // already pending when the dialog opened.
    pedidoEmEdicao_ = editando(pedido);
    pendentesPedido_ = pedido.active() ? pedido.pendingChanges() : 0;
    if (pedido.active() && !pedido.isEmpty())
        rastreioOriginal_ = pedido.fieldByName(kRastreio).value();
    CarregaMov(status);
}

TfrmMovOrc::~TfrmMovOrc() {
    if (frmMovOrc == this)
        frmMovOrc = nullptr;
}

void TfrmMovOrc::CarregaMov(int AStatus) {
    passo_ = AStatus;
    lblStatus->setText(TextoStatus(AStatus));
    // Only the steps up to the one shown can be picked.
    for (int passo = kStatusEfetuado; passo <= kStatusFinalizado; ++passo) {
        coloridas_[size_t(passo)]->setVisible(passo <= AStatus);
        cinzas_[size_t(passo)]->setVisible(passo > AStatus);
    }
    // The tracking code and its button appear only from Enviado on.
    const bool rastreio = AStatus >= kStatusEnviado;
    lblRastreio->setVisible(rastreio);
    dbEdtRastreio->setVisible(rastreio);
    butRastreio->setVisible(rastreio);

    const RemoteDataSet& pedido = DM->qryCADORC;
    const QString loja = pedido.fieldByName(QStringLiteral("LOJA")).asString();
    const int id = pedido.fieldByName(QStringLiteral("ID")).asInteger();
    RemoteDataSet& movimento = DM->qryKV_MOVORC;
    // The dataset is closed before the parameters change, so that open queries this order's
    // movement at this status.
    movimento.close();
    movimento.paramByName(QStringLiteral("loja")).setAsString(loja);
    movimento.paramByName(QStringLiteral("codigo_orcamento")).setAsInteger(id);
    movimento.paramByName(QStringLiteral("tipo")).setAsInteger(AStatus);
    movimento.open();
    if (!movimento.isEmpty())
        return; // shown as stored: only its note can change
    // With no movement at this status yet, a new row is appended, unposted, with the logged-in
    // user and the current time; only OK saves it.
    movimento.append();
    movimento.fieldByName(QStringLiteral("LOJA")).setAsString(loja);
    movimento.fieldByName(QStringLiteral("CODIGO_ORCAMENTO")).setAsInteger(id);
    movimento.fieldByName(QStringLiteral("IDUSUARIO"))
        .setAsInteger(DM->qryLogin.fieldByName(QStringLiteral("IDUSUARIO")).asInteger());
    movimento.fieldByName(QStringLiteral("TIPO")).setAsInteger(AStatus);
    movimento.fieldByName(QStringLiteral("DATA_HORA")).setAsDateTime(QDateTime::currentDateTime());
}

void TfrmMovOrc::EscolhePasso(int passo) {
    // A denied step leaves the shown step and its row as they were.
    if (!DM->DireitoConcedido(DireitoDoPasso(passo))) {
        DM->Alerta(QStringLiteral("Atenção!"), QStringLiteral("Acesso negado!"));
        return;
    }
    CarregaMov(passo);
}

void TfrmMovOrc::imgPagoClick() {
    EscolhePasso(1);
}

void TfrmMovOrc::imgSeparadoClick() {
    EscolhePasso(2);
}

void TfrmMovOrc::imgFaturadoClick() {
    EscolhePasso(3);
}

void TfrmMovOrc::imgEnviadoClick() {
    EscolhePasso(4);
}

void TfrmMovOrc::imgFinalizadoClick() {
    EscolhePasso(5);
}

void TfrmMovOrc::btnAceitarClick() {
    // A failed save ends here with the silent abort: the window stays open, the row pending.
    RemoteDataSet& movimento = DM->qryKV_MOVORC;
    if (editando(movimento)) {
        movimento.post();
    } else if (movimento.active() && movimento.pendingChanges() > 0) {
        // An earlier OK could not save the row: posting it again saves it now.
        movimento.edit();
        movimento.post();
    }
    RemoteDataSet& pedido = DM->qryCADORC;
    // The order is put into edit so that a tracking code typed here is saved; post runs only when
    // the state is Edit afterwards.
    pedido.edit();
    if (pedido.state() == DataSetState::Edit)
        pedido.post();
    // Both refreshes reload the order and the movement list so that the saved status shows.
    pedido.refresh();
    DM->qryListaMovOrc.refresh();
    accept();
}

void TfrmMovOrc::reject() {
    // DesfazEdicoes runs before the base reject closes the dialog.
    ExecutaGuardado([this] { DesfazEdicoes(); });
    TfrmPadraoDialog::reject();
}

void TfrmMovOrc::DesfazEdicoes() {
    RemoteDataSet& movimento = DM->qryKV_MOVORC;
    // The cancel drops an unposted movement, such as the row CarregaMov appended.
    movimento.cancel();
    // A movement whose save failed is given up with the window.
    if (movimento.active() && movimento.pendingChanges() > 0)
        movimento.cancelUpdates();
    RemoteDataSet& pedido = DM->qryCADORC;
    if (!pedido.active())
        return;
    if (pedidoEmEdicao_) {
        // The row was being edited before: only the tracking code typed here goes back.
        if (editando(pedido))
            pedido.fieldByName(kRastreio).setValue(rastreioOriginal_);
        return;
    }
    pedido.cancel();
    // A tracking code posted here whose save failed must not ride on a later save.
    if (pendentesPedido_ == 0 && pedido.pendingChanges() > 0)
        pedido.cancelUpdates();
}

void TfrmMovOrc::butRastreioClick() {
    const QString codigo = dbEdtRastreio->text();
    // An empty tracking code opens nothing.
    if (codigo.isEmpty())
        return;
    // The address is taken as already encoded, exactly as EnderecoPaginaRastreio built it.
    interaction().openWithDesktop(
        QUrl::fromEncoded(EnderecoPaginaRastreio(ConfiguracaoCorreiosAtual(), codigo).toUtf8()));
}

void TfrmMovOrc::AdvGlowButton1Click() {
    // No status window and no error handling of its own: a failure reaches the default
    // error message.
    const QString resposta = ConsultaCorreios(ConfiguracaoCorreiosAtual(), dbEdtRastreio->text());
    if (ObjetoNaoEncontrado(resposta)) {
        DM->Alerta(QString(), QStringLiteral("Objeto nao localizado"));
        return;
    }
    // The success message joins the last event's description, the unit's name and the expected
    // date, each read by TextoJSON.
    const UltimoEvento ultimo = LeUltimoEvento(resposta);
    DM->AlertaSucess(QString(), TextoJSON(ultimo.evento, QStringLiteral("descricao")) +
                                    QStringLiteral(" ") +
                                    TextoJSON(ultimo.unidade, QStringLiteral("nome")) +
                                    QStringLiteral(" PREVISAO : ") +
                                    TextoJSON(ultimo.objeto, QStringLiteral("dtPrevista")));
}
