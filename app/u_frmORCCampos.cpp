/*
 * Binds one widget to one field of a DataSource's current record. Every change signal of the
 * source re-reads the field into the widget through Atualiza, and user edits reach the field
 * through Escreve. While Atualiza fills the widget, atualizando_ stays set, so the memo's
 * textChanged, which also fires on programmatic changes, is not written back; the line edit
 * listens to textEdited, which fires only on user input. The field is looked up by name on each
 * use, so a dataset reopened with new Field objects keeps working.
 */
#include "app/u_frmORCCampos.h"

#include "app/u_Guarda.h"
#include "platform/data/kvdatasource.h"
#include "posprinter/kvutil_data.h"
#include "posprinter/kvutil_dataformato.h"
#include "posprinter/kvutil_formato.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// The control is the QObject parent, so the link dies with the widget; fonte_ is a QPointer and
// reads as null if the source goes first.
LigacaoCampo::LigacaoCampo(DataSource& fonte, const QString& nomeCampo, QWidget* controle,
                           bool somenteLeitura)
    : QObject(controle), fonte_(&fonte), campo_(nomeCampo), controle_(controle),
      somenteLeitura_(somenteLeitura) {
    const auto atualiza = [this] { Atualiza(); };
    connect(&fonte, &DataSource::stateChanged, this, atualiza);
    connect(&fonte, &DataSource::dataSetChanged, this, atualiza);
    connect(&fonte, &DataSource::currentChanged, this, atualiza);
    connect(&fonte, &DataSource::recordChanged, this, atualiza);
    // A field change refreshes the control only when it is this link's own field.
    connect(&fonte, &DataSource::fieldChanged, this, [this](Field* f) {
        if (f == campo())
            Atualiza();
    });
    if (auto* edit = qobject_cast<QLineEdit*>(controle)) {
        edit->setReadOnly(somenteLeitura);
        LigaGuardado(edit, &QLineEdit::textEdited, this, [this, edit] { Escreve(edit->text()); });
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(controle)) {
        memo->setReadOnly(somenteLeitura);
        LigaGuardado(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            if (!atualizando_)
                Escreve(memo->toPlainText());
        });
    }
    // Fills the control once with the current value.
    Atualiza();
}

Field* LigacaoCampo::campo() const {
    RemoteDataSet* ds = fonte_ ? fonte_->dataSet() : nullptr;
    return ds ? ds->findField(campo_) : nullptr;
}

void LigacaoCampo::Atualiza() {
    RemoteDataSet* ds = fonte_ ? fonte_->dataSet() : nullptr;
    const Field* f = campo();
    // An inactive or empty dataset, or a field that is not found, shows empty text.
    const bool temRegistro = ds && f && ds->active() && !ds->isEmpty();
    atualizando_ = true;
    if (auto* rotulo = qobject_cast<QLabel*>(controle_)) {
        rotulo->setText(temRegistro ? FormataValor(f->value(), f->displayFormat()) : QString());
    } else if (auto* edit = qobject_cast<QLineEdit*>(controle_)) {
        // The length limit applies only to string fields with a positive size.
        if (f && f->size() > 0 && f->dataType() == FieldType::String)
            edit->setMaxLength(f->size());
        const QString texto = temRegistro ? f->asString() : QString();
        // The text is set only when it differs, so a refresh does not reset the cursor while the
        // user types.
        if (edit->text() != texto)
            edit->setText(texto);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(controle_)) {
        const QString texto = temRegistro ? f->asString() : QString();
        if (memo->toPlainText() != texto) {
            memo->setPlainText(texto);
            memo->moveCursor(QTextCursor::End);
        }
    }
    atualizando_ = false;
}

void LigacaoCampo::Escreve(const QString& texto) {
    RemoteDataSet* ds = fonte_ ? fonte_->dataSet() : nullptr;
    Field* f = campo();
    // Nothing to write into: an edit here must not start a new record.
    if (somenteLeitura_ || !ds || !f || !ds->active() || ds->isEmpty()) {
        // Restores the control to the field's value, or to empty, discarding what was typed.
        Atualiza();
        return;
    }
    const bool cortar = f->dataType() == FieldType::String && f->size() > 0;
    // For a string field of size 10 and 12 typed characters, the first 10 are written, and because
    // the written text differs from the typed text, Atualiza then shows the cut text.
    const QString valor = cortar ? texto.left(f->size()) : texto;
    // Only Browse is switched to edit; a dataset already editing or inserting keeps its state.
    if (ds->state() == DataSetState::Browse)
        ds->edit();
    f->setAsString(valor);
    if (valor != texto)
        Atualiza();
}
