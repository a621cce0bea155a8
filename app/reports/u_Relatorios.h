#pragma once
// The A4 report engine of the data module: the report system (output options, status window,
// modal preview, PDF and RTF renderers), the report project with its two reports "relORC" (one
// order) and "relCRM" (the CRM listing of the CRM screen), and the data connections from the
// shared datasets that the reports' data views read. The layouts are built in
// u_RelatoriosORC.cpp and u_RelatoriosCRM.cpp.
#include "app/reports/u_RelatoriosDados.h"
#include "platform/report/rpreport.h"
#include "platform/report/rpsystem.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class TRvProject : public QObject {
    Q_OBJECT
public:
    // Owned by the data module, whose datasets it reads: the CRM listing's and the order's
    // three print datasets.
    TRvProject(QObject* dono, RemoteDataSet& crm, RemoteDataSet& pedido, RemoteDataSet& itens,
               RemoteDataSet& loja);
    ~TRvProject() override;

    ReportSystem RvSystem1;
    // The data connections, one per shared dataset the reports read.
    TConexaoDataSet rvDsCRM;
    TConexaoDataSet rvDsPrintCADORC;
    TConexaoItensPedido rvDsPrintCADIORC;
    TConexaoDataSet rvDsPrintCADLOJ;

    // Runs before each report, so the parameters it sets are those of the moment of printing.
    std::function<void()> BeforeOpen;

    // The project's parameters, read by every report; names compared without regard to case.
    void SetParam(const QString& nome, const QString& valor);
    QString GetParam(const QString& nome) const;

    // Runs a report of the project: the output options, then the destination the user chose
    // (the modal preview by default, from which the user prints). False when the user cancelled
    // the options. An unknown name and errors of the report or of its output are exceptions.
    bool ExecuteReport(const QString& nome);

    // The report of that name ("relORC", "relCRM"), or nullptr.
    Report* Relatorio(const QString& nome) const;

private:
    std::unique_ptr<Report> relORC_;
    std::unique_ptr<Report> relCRM_;
    QHash<QString, QString> parametros_;
};

// The layouts, as the project holds them.
std::unique_ptr<Report> CriaRelORC(TRvProject& projeto);
std::unique_ptr<Report> CriaRelCRM(TRvProject& projeto);
