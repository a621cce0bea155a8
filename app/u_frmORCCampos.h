#pragma once
// How the orders screen and the movement window show and edit field values: the Brazilian
// text of a value under a display mask (grid cells, footers and bound labels alike), and the
// link that keeps a label, a line edit or a memo showing one field of a data source's current
// record and writes what the user types back into that field.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class DataSource;
class Field;
class QWidget;

// A value as users read it: numbers under a mask such as "#,##0.00" or "#,#00 registros"
// ("," decimal, "." thousands), dates and times under a date-time mask, or, without a mask,
// "dd/mm/yyyy hh:nn:ss" (the time left out at midnight) and the shortest number. Null shows
// as empty text.
QString FormataValor(const QVariant& valor, const QString& mascara);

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
