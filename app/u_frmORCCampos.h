#pragma once
// How the orders screen and the movement window show and edit field values: the link that
// keeps a label, a line edit or a memo showing one field of a data source's current record and
// writes what the user types back into that field (values shown with FormataValor).
#include "app/u_Formatacao.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class DataSource;
class Field;
class QWidget;

// Shows the field `campo` of the data source's current record in `controle` (a QLabel, a
// QLineEdit or a QPlainTextEdit) and follows every move, edit, open and close of its dataset.
// Unless read-only, what the user types puts the dataset into edit state and is written into
// the field at once, cut to the field's width. Owned by the control.
class LigacaoCampo : public QObject {
    Q_OBJECT
public:
    LigacaoCampo(DataSource& fonte, const QString& campo, QWidget* controle,
                 bool somenteLeitura = false);

    // Reads the field into the control again.
    void Atualiza();

private:
    Field* campo() const;
    void Escreve(const QString& texto);

    QPointer<DataSource> fonte_;
    QString campo_;
    QWidget* controle_;
    bool somenteLeitura_;
    bool atualizando_ = false;
};
