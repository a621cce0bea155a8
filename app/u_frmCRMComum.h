#pragma once
// What the CRM and customer-wallet screens share: the salesperson choice over
// qryListaVendedor, grid columns taken from a dataset's fields, the export of a grid to a file
// the desktop then opens, and the keys Esc and F9.
#include "platform/widgets/gridtypes.h"

#include <QString>

#include <functional>

class GridView;
class QComboBox;
class QWidget;
class RemoteDataSet;

// Empties the choice, adds "Todos" and, after reopening qryListaVendedor, every NOME in its
// order. A failure is shown as "Erro" / "Erro ao buscar vendedores : " + the message and
// leaves what was added.
void PreencheVendedores(QComboBox& cmbVendedor);

// The salesperson code a listing is filtered by: "%" for "Todos", else the VENDEDOR of the
// qryListaVendedor row whose NOME equals the chosen text exactly. False when no item is
// selected (a name typed into the choice is not a choice), when qryListaVendedor is closed or
// when no row has that name.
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

// The screen's keys: Esc and F9 call `tecla` with the key pressed, wherever the focus is
// inside the screen.
void LigaTeclas(QWidget& tela, const std::function<void(int tecla)>& tecla);

// Closes a screen: its MDI window when it has one.
void FechaTela(QWidget& tela);
