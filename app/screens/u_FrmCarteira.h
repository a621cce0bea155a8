#pragma once
// The customer-wallet screen: each salesperson's customers with their purchases of the last
// 90 days and their last CRM contact, coloured by whether they were contacted and whether they
// bought. Read only. Created once by the ribbon entry "Carteira Clientes" as a maximized MDI
// child; it frees itself on close.
#include "app/screens/u_frmCRMComum.h"
#include "platform/data/kvdatasetmodel.h"
#include "platform/data/kvdatasource.h"
#include "ui_FrmCarteira.h"

#include <QColor>

// A wallet row's text colour from its purchase total and its last contact as texts (empty
// when null): never contacted red, contacted and bought blue, contacted without purchases
// black.
QColor CorCarteira(const QString& total, const QString& ultimoCrm);

class TFrmCarteira : public TTelaListagem, public Ui::TFrmCarteira {
    Q_OBJECT
public:
    explicit TFrmCarteira(QWidget* owner = nullptr);
    ~TFrmCarteira() override;

    // Reloads the wallet of the chosen salesperson (every salesperson's for "Todos").
    void FiltraCarteira();

    // The first showing: the salesperson choice filled and nobody chosen.
    void FormShow() override;
    // Closes the datasets the screen used.
    void FormClose() override;
    void cmbVendedorChange();
    // The row colours of the wallet.
    void cxGridDBTableView2CustomDrawCell(int linha, GridRowStyle& estilo) const;
    void butExportarClick() override;
    // A print of the report "relCRM" under the CRM screen's rule, tested on the wallet's
    // rows; no control of the screen runs it.
    void AdvGlowButton2Click();

private:
    void MontaGrade();

    DataSource dsCarteira_;
    DataSetTableModel modeloCarteira_;
};

extern TFrmCarteira* FrmCarteira;
