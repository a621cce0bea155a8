#pragma once
// The words of the engine's own windows (the output options, the preview and its file
// dialogs), in Brazilian Portuguese. The program may give its own (its localizer does); the
// titles and page texts a report system is configured with stay the report system's.
#include <QString>

struct ReportTexts {
    // Output options.
    QString printer = QStringLiteral("Impressora");
    QString preview = QStringLiteral("Visualizar na tela");
    QString file = QStringLiteral("Arquivo");
    QString copies = QStringLiteral("Cópias");
    QString format = QStringLiteral("Formato");
    QString fileName = QStringLiteral("Nome do arquivo");
    QString chooseFile = QStringLiteral("Escolher o arquivo");
    // Preview.
    QString firstPage = QStringLiteral("Primeira página");
    QString priorPage = QStringLiteral("Página anterior");
    QString nextPage = QStringLiteral("Próxima página");
    QString lastPage = QStringLiteral("Última página");
    QString pageOf = QStringLiteral("Página %1 de %2"); // %1 the page shown, %2 the page count
    QString zoom = QStringLiteral("Ampliação");
    QString print = QStringLiteral("Imprimir");
    QString save = QStringLiteral("Salvar PDF");
    QString close = QStringLiteral("Fechar");
};

const ReportTexts& reportTexts();
void setReportTexts(const ReportTexts& texts);
