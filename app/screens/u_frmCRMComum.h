#pragma once
// What the CRM and customer-wallet screens share: the salesperson choice over
// qryListaVendedor, grid columns taken from a dataset's fields, the export of a grid to a file
// the desktop then opens, and the keys Esc and F9.
#include "platform/widgets/gridtypes.h"

#include <QString>
#include <QWidget>

class GridView;
class QComboBox;
class QWidget;
class RemoteDataSet;

// Empties the choice, adds "Todos" and, after reopening qryListaVendedor, every NOME in its
// order, each item carrying its VENDEDOR code (a name shared by two salespeople shows its code
// after it). A failure is shown as "Erro" / "Erro ao buscar vendedores : " + the message and
// leaves what was added.
void PreencheVendedores(QComboBox& cmbVendedor);

// The salesperson code a listing is filtered by: "%" for "Todos", else the code of the item
// chosen. False when no item is selected (a name typed into the choice is not a choice) or
// when qryListaVendedor is closed.
bool VendedorEscolhido(const QComboBox& cmbVendedor, QString& codigo);

// A grid column over a field of the dataset, with the field's display format; numbers are
// right-aligned and fields aligned in the dataset keep that alignment.
GridColumn ColunaDe(const RemoteDataSet& ds, const QString& campo, const QString& titulo,
                    int largura = 100);

// The program's formats and texts on a screen's grid.
void PreparaGrade(GridView& grade);

// Exports the grid to the file the user names and opens the written file with the desktop.
void ExportaGrade(const GridView& grade);

// The print of both screens: the report "relCRM" when `dados` holds rows, else the alert
// "Erro" / "Não há dados!".
void ImprimeListagemCRM(const RemoteDataSet& dados);

// What both screens do alike: FormShow on their first showing, FormClose when they close,
// Esc ("ESC | Sair") closes them and F9 ("F9 | Exportar") exports, wherever the focus is
// inside the screen.
class TTelaListagem : public QWidget {
    Q_OBJECT
public:
    explicit TTelaListagem(QWidget* owner = nullptr);

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;
    virtual void butExportarClick() = 0;
    void FormKeyDown(int tecla);
    // Closes the screen (its MDI window when it has one).
    void butSairClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool mostrado_ = false;
};
