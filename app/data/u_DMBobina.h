#pragma once
// The receipt road of an order (TDM::ImprimePedidoESC_POS, TDM::configuraKvEscPos): the order,
// its items and its store opened in one request, the receipt written as lines of the printer
// tag language, the printer settings file applied to the data module's receipt printer, and
// the lines printed.
//
// The printer settings file lies in the executable's folder and is named after the executable
// with ".ini" appended ("Zarazorede.ini" beside "Zarazorede"). It is read at every receipt;
// every key is optional and keeps the printer's current value when missing or unreadable:
//   [PosPrinter] Porta, LinhasBuffer, LinhasPular (lines fed before the cut),
//                EspacoEntreLinhas (low 8 bits), Colunas (below 1 keeps the current count),
//                ControlePorta, TraduzirTags, IgnorarTags (0 false, other integers true),
//                TimeOutFila (seconds a print-queue receipt waits for CUPS to print it)
//   [Barras]     HRI (print the code's text), Largura, Altura
//   [QRCode]     Tipo (1..2), LarguraModulo (1..16), ErrorLevel (0..3)
//   [Logo]       KC1, KC2, FatorX, FatorY (low 8 bits)
// The paper is always cut; the printer model and the code page are not in the file.
#include <QString>
#include <QStringList>

struct ValoresPedido;

// The printer settings file's full path.
QString ArquivoConfiguracaoBobina();

// The lines of the items' amounts, one string an item (two lines joined by "\n" when the
// net goes on a line of its own), each right-aligned: the quantity (as given), " x ", the
// price, the discount ("- ") and the net ("= "), in columns that line up across the order and
// fit the printer's columns (32, 42, 48 ...). The amounts are the order's printed amounts
// (u_ValoresPedido.h), so the nets add up to the amount to pay.
QStringList LinhasValoresDosItensNaBobina(const ValoresPedido& valores,
                                          const QStringList& quantidades, int colunas);
