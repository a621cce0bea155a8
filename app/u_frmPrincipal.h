#pragma once
// The main window: the MDI parent of every screen, the two-tab ribbon from which the screens
// open (each entry gated by the logged-in user's right), the five-panel status bar and the
// way out of the program.
#include "app/u_Localizador.h"
#include "ui_frmPrincipal.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class TDM;

class TfrmPrincipal : public QMainWindow, public Ui::TfrmPrincipal {
    Q_OBJECT
public:
    // Status-bar panels, in their order.
    enum Painel { pnOperador, pnServidor, pnStatus, pnVersao, pnRegistro, pnQuantidade };

    // Runs the creation handler: the localizer, the data module (which may ask for the
    // connection settings first) and the version check.
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    void EscrevePainel(int painel, const QString& texto);
    QString TextoPainel(int painel) const;

    // The ribbon entries.
    void dxBarLargeButton11Click(); // "Pedido Venda"
    void dxBarLargeButton48Click(); // "CRM"
    void dxBarLargeButton49Click(); // "Carteira Clientes"
    void dxBarLargeButton36Click(); // "Usuarios"
    void dxBarLargeButton37Click(); // "Trocar Usuario"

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

    // Leaving: asks "Sair?"; true when the user confirmed.
    bool FormCloseQuery();
    // Ends the process at once with exit code 0.
    [[noreturn]] void FormClose();

    TLocalizador cxLocalizer1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    void FormShow();
    void CarregaTraducao();
    void CriaPaineis();
    void LigaRibbon();
    void RegistraTela(QWidget* tela, std::function<void()> aoFechar);
    void MostraTela(QWidget* tela);
    void AjustaFundo();

    QList<QLabel*> paineis_;
    QPixmap fundo_;
    bool mostrado_ = false;
};

extern TfrmPrincipal* frmPrincipal;

// Writes a status-bar panel of the main window when there is one.
void EscrevePainelPrincipal(int painel, const QString& texto);
