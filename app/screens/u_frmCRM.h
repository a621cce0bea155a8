#pragma once
// The CRM screen: the contact log of one salesperson or of all for a period, row by row
// ("Detalhe") or summed per salesperson ("Resumo"), printed as the report "relCRM" and
// exported. Read only. Created once by the ribbon entry "CRM" as a maximized MDI child; it
// frees itself on close.
#include "app/screens/u_frmCRMComum.h"
#include "platform/data/kvdatasetmodel.h"
#include "platform/data/kvdatasource.h"
#include "ui_frmCRM.h"

class QAction;
class QMenu;
class QPlainTextEdit;

class TfrmCRM : public TTelaListagem, public Ui::TfrmCRM {
    Q_OBJECT
public:
    explicit TfrmCRM(QWidget* owner = nullptr);
    ~TfrmCRM() override;

    // The context menu of both grids with its one item "Ver Conversa".
    QMenu* PopupMenu1;
    QAction* Excluir1;
    // The floating panel "Conversa" with the read-only memo of a contact's conversation.
    QWidget* pnlConversa;
    QPlainTextEdit* memConversa;

    // Reloads the listing of the page shown for the chosen salesperson and period: from the
    // start date's midnight to the end of the end date (its next midnight left out).
    void FiltraCrm();

    // The first showing: the conversation hidden, the last 15 days, the salesperson choice
    // filled and nobody chosen.
    void FormShow() override;
    // Closes the datasets the screen used.
    void FormClose() override;
    void cmbVendedorChange();
    void dtIniChange();
    void dtFimChange();
    void PageControl1Change();
    void but5Click();
    void but15Click();
    void but30Click();
    void but60Click();
    // "Imprimir": the report "relCRM" when the detail listing holds rows.
    void AdvGlowButton2Click();
    // Always the detail grid.
    void butExportarClick() override;
    // "Ver Conversa": the conversation of the contact chosen in "Detalhe" in the floating
    // panel; the item is disabled on "Resumo" and where no contact is chosen.
    void Excluir1Click();
    bool TemConversa() const;

private:
    void MontaGrades();
    void MontaConversa();
    void LigaEventos();
    // Today minus `dias` to today, then the listing again.
    void DefinePeriodo(int dias);

    DataSource dsCRM_;
    DataSource dsCRM_Resumo_;
    DataSetTableModel modeloCRM_;
    DataSetTableModel modeloResumo_;
};

extern TfrmCRM* frmCRM;
