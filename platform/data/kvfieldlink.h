#pragma once
// Binding of a dataset field to a control: the control shows the field of the data source's
// active record, and what the user changes in it goes back into the field.
//
//   FieldLink nome(&dsUsuarios, "NOME", edtNome);                 // a line edit's text
//   FieldLink inativo(&dsUsuarios, "INATIVO", chkInativo);        // a check box ...
//   inativo.setCheckValues("S", "N");                             // ... storing "S" or "N"
//   FieldLink titulo(&dsUsuarios, "NOME", lblNome, "text");       // a label, shown only
//   titulo.setReadOnly(true);
//
// It works through Qt's property system alone, so this layer needs no widget library: the
// control is any object with a property the link writes (its user property unless another is
// named: the text of a line edit, the check of a check box) whose notify signal tells a
// change. A change made while the dataset is browsing puts it into edit state first (an empty
// dataset starts a new record), as typing into a data-aware control does; every change is
// written into the field at once, so a post never misses what the control shows. Text that
// does not convert to the field's type (a half-typed number) leaves the field as it was until
// it does; when the control's editing ends with such text, the control shows the field again
// and the error handler hears of it. A control whose change cannot be written at all
// (read-only field or link, closed or read-only dataset) shows the field again at once.
//
// Empty text writes NULL. A string field's size becomes the control's "maxLength" when it has
// one. Links live on the thread of their data source, like the datasets.
#include "platform/data/kvdatasource.h"

#include <QByteArray>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <exception>
#include <functional>

class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(DataSource* source, const QString& fieldName, QObject* control,
              const QByteArray& property = QByteArray(), QObject* parent = nullptr);
    ~FieldLink() override;

    DataSource* dataSource() const { return source_; }
    const QString& fieldName() const { return fieldName_; }
    QObject* control() const { return control_; }
    // The field in the data source's dataset now; nullptr without a dataset or such a field.
    Field* field() const;

    // For a boolean property: the field value that ticks the control and the one an unticked
    // control writes. Any other value, NULL included, shows unticked.
    void setCheckValues(const QVariant& checked, const QVariant& unchecked);
    // Shows only; the user's changes are undone.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }
    // Shows the field's display text (through the display formatter) instead of its text.
    void setShowDisplayText(bool on) { displayText_ = on; }

    // Shows the field's present value in the control.
    void refresh();
    // Hears what a change of the user could not write (a conversion, the dataset refusing to
    // edit); without a handler it is dropped. The control shows the field again before.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) {
        errorHandler_ = std::move(handler);
    }

    // The link bound to a control; nullptr when none.
    static FieldLink* linkOf(const QObject* control);
    // The first link that edits the field, else the first that shows it; nullptr when none.
    static FieldLink* linkOf(const Field& field);
    // Gives the input focus to the control bound to the field (through its setFocus slot);
    // false when no control is bound to it.
    static bool focusControlOf(const Field& field);

private slots:
    void controlChanged();
    void editingFinished();

private:
    bool writable(const Field* f) const;
    QVariant controlValue(const Field* f) const;
    QVariant fieldValue(const QVariant& shown) const;
    void report(std::exception_ptr error);

    QPointer<DataSource> source_;
    QString fieldName_;
    QPointer<QObject> control_;
    QMetaProperty property_;
    QVariant checked_;
    QVariant unchecked_;
    bool readOnly_ = false;
    bool displayText_ = false;
    bool showing_ = false;       // the link is writing the control
    bool writing_ = false;       // the link is writing the field
    std::exception_ptr invalid_; // why the control's text could not go into the field
    std::function<void(std::exception_ptr)> errorHandler_;
};
