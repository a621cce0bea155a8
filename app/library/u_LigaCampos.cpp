#include "app/library/u_LigaCampos.h"

#include "app/library/u_Formatacao.h"
#include "app/library/u_Guarda.h"

#include <QLabel>
#include <QPlainTextEdit>

FieldLink* LigaCampoGuardado(DataSource* fonte, const QString& campo, QObject* controle,
                             const QByteArray& propriedade, QObject* dono) {
    auto* link = new FieldLink(fonte, campo, controle, propriedade, dono ? dono : controle);
    link->setErrorHandler(
        [](std::exception_ptr erro) { ExecutaGuardado([&] { std::rethrow_exception(erro); }); });
    if (auto* memo = qobject_cast<QPlainTextEdit*>(controle)) {
        QObject::connect(link, &FieldLink::controlUpdated, memo,
                         [memo] { memo->moveCursor(QTextCursor::End); });
        memo->moveCursor(QTextCursor::End); // the text the link gave it at once
    }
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
