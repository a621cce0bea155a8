#pragma once
// The program's links of dataset fields to controls (platform/data/kvfieldlink.h): what the
// user types that cannot go into the field reaches the default error box, as any handler's
// error does, and a memo keeps its cursor at the end of the text it is given. A memo bound to
// a text column of fixed size takes no edit that would pass the column's size and shows,
// under it, how many characters are left.
#include "platform/data/kvfieldlink.h"

class QLabel;
class QWidget;

// Links the field of the data source's dataset to the control (its user property unless
// another is named), owned by `dono` (the control when none).
FieldLink* LigaCampoGuardado(DataSource* fonte, const QString& campo, QObject* controle,
                             const QByteArray& propriedade = QByteArray(), QObject* dono = nullptr);

// A label showing the field as the grids show it (FormataValor with its display format);
// empty without a record.
FieldLink* MostraCampo(DataSource& fonte, const QString& campo, QLabel* rotulo);

// A line edit or memo that edits the field of the record on show: typing with no record
// starts none, and cleared text is stored as empty text.
FieldLink* EditaCampo(DataSource& fonte, const QString& campo, QWidget* controle);
