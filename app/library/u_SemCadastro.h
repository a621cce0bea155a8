#pragma once
// The plain marks that stand, in the orders list and on the printed orders, where a row the
// order points to (its customer, salesperson, or an item's product, colour or grid) is gone
// from its table: the order and its items still show, with what their own rows hold.
#include <QString>

inline const QString kSemCadastro = QStringLiteral("sem cadastro");
inline const QString kSemGrade = QStringLiteral("sem grade");

// The customer's name as a printed order shows it: the customer's row's name, or, when that row
// is gone (its key `numero` reads empty), the name the order stored with the mark after it.
inline QString NomeDoClienteImpresso(const QString& numero, const QString& nome,
                                     const QString& nomeNoPedido) {
    if (!numero.isEmpty())
        return nome;
    return (nomeNoPedido.isEmpty() ? QString() : nomeNoPedido + QLatin1Char(' ')) + u'(' +
           kSemCadastro + u')';
}
