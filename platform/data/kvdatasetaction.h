#pragma once
// A dataset action behind a control (the "Incluir", "Salvar", "Cancelar" and "Excluir" buttons
// of a register): the control is enabled only while its action can run on the data source's
// dataset, and execute() runs the action between two hooks.
//
//   DataSetActionLink salvar(DataSetAction::Post, butSalvar);
//   salvar.setDataSource(&dsUsuarios);
//   salvar.afterAction = [] { ... };
//   connect(butSalvar, &QPushButton::clicked, [&] { salvar.execute(); });
//
// Like FieldLink it only needs Qt's property system: the control's "enabled" property is set.
#include "platform/data/kvdatasource.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

enum class DataSetAction {
    Append, // a new record at the end
    Post,
    Cancel,
    Delete,
};

class DataSetActionLink : public QObject {
    Q_OBJECT
public:
    DataSetActionLink(DataSetAction action, QObject* control, QObject* parent = nullptr);

    DataSetAction action() const { return action_; }
    QObject* control() const { return control_; }
    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source);

    // Whether the action can run now: Append needs an open dataset that is neither read-only
    // nor being edited; Delete also a record; Post and Cancel need it being edited or inserted.
    static bool available(DataSetAction action, const RemoteDataSet* dataSet);
    bool available() const;

    // Runs beforeAction, the action and afterAction when the action is available; an exception
    // of beforeAction stops the action, one of the action skips afterAction. Both propagate.
    void execute();
    std::function<void()> beforeAction;
    std::function<void()> afterAction;

private:
    void updateControl();

    DataSetAction action_;
    QPointer<QObject> control_;
    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
};
