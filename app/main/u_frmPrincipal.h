#pragma once
// The main window: the MDI parent of every screen, the two-tab ribbon from which the screens
// open (each entry gated by the logged-in user's right), the five-panel status bar and the
// way out of the program.
#include "app/library/u_JanelaPrincipal.h"
#include "app/library/u_Localizador.h"
#include "ui_frmPrincipal.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class TDM;
class TFundoPrincipal;

class TfrmPrincipal : public QMainWindow, public Ui::TfrmPrincipal, public TJanelaPrincipal {
    Q_OBJECT
public:
    // Runs the creation handler: the localizer, the data module (which may ask for the
    // connection settings first) and the version check.
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    void EscrevePainel(int painel, const QString& texto) override;
    QString TextoPainel(int painel) const;

    // The ribbon entries.
    void dxBarLargeButton11Click(); // "Pedido Venda"
    void dxBarLargeButton48Click(); // "CRM"
    void dxBarLargeButton49Click(); // "Carteira Clientes"
    void dxBarLargeButton36Click(); // "Usuarios"
    // "Trocar Usuario": closes every open screen first; the login dialog follows only when
    // all of them closed.
    void dxBarLargeButton37Click();

    // The ribbon entry rule: refuses with the alert "Acesso negado!" unless the logged-in
    // user's flag is exactly "S".
    bool VerificaDireito(const QString& direito);

    // Creates the screen once (owner: this window) into its global and brings it up; a
    // screen closed frees itself and clears the global, so the next call creates it again.
    template <class TTela> TTela* AbreTela(TTela*& global) {
        if (!global) {
            global = new TTela(this);
            RegistraTela(global, [&global] { global = nullptr; });
        }
        MostraTela(global);
        return global;
    }

    // Closes the screen the user is working in (the current one of the MDI area, else the
    // active window unless it is this one).
    void FechaTelaAtiva() override;
    // Closes every screen of the MDI area as its own close does; false when one stayed open.
    bool FechaTelas();
    QWidget* Janela() override { return this; }

    // The first showing: the login dialog, then the logged-in user in panel 0. Run once,
    // right after the start-up has put the window on screen.
    void FormShow();

    // Leaving: asks "Sair?"; true when the user confirmed.
    bool FormCloseQuery();
    // Ends the process at once with exit code 0.
    [[noreturn]] void FormClose();

    TLocalizador cxLocalizer1;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    // Shows the login dialog (created once, owned by this window); afterwards a user is
    // logged in, whose name goes to panel 0, or the process has ended.
    void MostraLogin(bool limpa);
    // The login dialog, created and laid out ahead of its first showing.
    void PreparaLogin();
    void CarregaTraducao();
    // "TradDev.ini" beside the executable, written there from the program's own texts when
    // missing; those texts themselves when it cannot be written.
    static QString ArquivoTraducao();
    void CriaPaineis();
    void LigaRibbon();
    // The ribbon's pictures and style sheet, at the window's first showing.
    void DecoraRibbon();
    void RegistraTela(QWidget* tela, std::function<void()> aoFechar);
    void MostraTela(QWidget* tela);
    void AjustaFundo();

    QList<QLabel*> paineis_;
    TFundoPrincipal* fundo_;
    bool mostrado_ = false;
};

extern TfrmPrincipal* frmPrincipal;
