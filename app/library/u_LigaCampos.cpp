#include "app/library/u_LigaCampos.h"

#include "app/library/u_Formatacao.h"
#include "app/library/u_Guarda.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A memo bound to a text column of fixed size holds no more than the column: an edit (a key,
// a paste) that would pass it is undone whole, so nothing is cut away unseen, and a line
// under the memo tells how many characters are left.
class LimiteDoMemo : public QObject {
public:
    // Made before the link, so that it sees each change of the text first.
    explicit LimiteDoMemo(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { TextoAlterado(); });
    }

    void Ligar(FieldLink* link) {
        link_ = link;
        rotulo_ = CriaRotulo(memo_);
        connect(link, &FieldLink::controlUpdated, this, [this] { Aceitar(); });
        Aceitar();
    }

private:
    // The line under the memo, where its parent lays it out in a column.
    static QLabel* CriaRotulo(QPlainTextEdit* memo) {
        QWidget* pai = memo->parentWidget();
        auto* coluna = pai ? qobject_cast<QBoxLayout*>(pai->layout()) : nullptr;
        const int posicao = coluna ? coluna->indexOf(memo) : -1;
        if (posicao < 0)
            return nullptr;
        auto* rotulo = new QLabel(pai);
        rotulo->setObjectName(memo->objectName() + QStringLiteral("Restantes"));
        coluna->insertWidget(posicao + 1, rotulo);
        rotulo->hide();
        return rotulo;
    }

    qsizetype Limite() const {
        const Field* f = link_ ? link_->field() : nullptr;
        return f && f->dataType() == FieldType::String && f->size() > 0 ? f->size() : -1;
    }

    void TextoAlterado() {
        if (!link_)
            return;
        const qsizetype limite = Limite();
        const QString texto = memo_->toPlainText();
        const Field* f = link_->field();
        // The record's own value, shown by the link, is never undone.
        if (limite < 0 || texto.size() <= limite || (f && texto == f->asString())) {
            Aceitar();
            return;
        }
        {
            const QSignalBlocker bloqueio(memo_);
            memo_->setPlainText(aceito_);
            QTextCursor cursor = memo_->textCursor();
            cursor.setPosition(std::min<int>(posicaoAceita_, int(aceito_.size())));
            memo_->setTextCursor(cursor);
        }
        QApplication::beep();
        Mostrar(QStringLiteral("Não cabe: o texto teria %1 de %2 caracteres")
                    .arg(texto.size())
                    .arg(limite));
    }

    void Aceitar() {
        aceito_ = memo_->toPlainText();
        posicaoAceita_ = memo_->textCursor().position();
        const qsizetype limite = Limite();
        if (limite < 0) {
            if (rotulo_)
                rotulo_->hide();
            return;
        }
        Mostrar(QStringLiteral("Restam %1 de %2 caracteres")
                    .arg(std::max<qsizetype>(limite - aceito_.size(), 0))
                    .arg(limite));
    }

    void Mostrar(const QString& texto) {
        if (!rotulo_)
            return;
        rotulo_->setText(texto);
        rotulo_->show();
    }

    QPlainTextEdit* memo_;
    FieldLink* link_ = nullptr;
    QLabel* rotulo_ = nullptr;
    QString aceito_;
    int posicaoAceita_ = 0;
};

} // namespace

FieldLink* LigaCampoGuardado(DataSource* fonte, const QString& campo, QObject* controle,
                             const QByteArray& propriedade, QObject* dono) {
    auto* memoEditado = qobject_cast<QPlainTextEdit*>(controle);
    LimiteDoMemo* limite =
        memoEditado && propriedade.isEmpty() ? new LimiteDoMemo(memoEditado) : nullptr;
    auto* link = new FieldLink(fonte, campo, controle, propriedade, dono ? dono : controle);
    link->setErrorHandler(
        [](std::exception_ptr erro) { ExecutaGuardado([&] { std::rethrow_exception(erro); }); });
    if (auto* memo = qobject_cast<QPlainTextEdit*>(controle)) {
        QObject::connect(link, &FieldLink::controlUpdated, memo,
                         [memo] { memo->moveCursor(QTextCursor::End); });
        memo->moveCursor(QTextCursor::End); // the text the link gave it at once
    }
    // After the cursor has moved: an edit undone puts it back where the text was taken.
    if (limite)
        limite->Ligar(link);
    return link;
}

FieldLink* MostraCampo(DataSource& fonte, const QString& campo, QLabel* rotulo) {
    FieldLink* link = LigaCampoGuardado(&fonte, campo, rotulo, "text");
    link->setReadOnly(true);
    link->setFormatter(FormataValor);
    return link;
}

FieldLink* EditaCampo(DataSource& fonte, const QString& campo, QWidget* controle) {
    FieldLink* link = LigaCampoGuardado(&fonte, campo, controle);
    link->setStartsRecords(false);
    link->setEmptyTextIsNull(false);
    return link;
}
