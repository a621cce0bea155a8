#pragma once
// A workbook written as Excel 97-2003 records (BIFF8): text cells through the shared string
// table, number cells (RK for whole numbers, NUMBER otherwise) under Excel number formats, plain
// or bold, column widths, any number of sheets.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class XlsWorkbook {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;

    // The cells added next go on this new sheet.
    void addSheet(const QString& name);
    void setColumnWidth(int column, int pixels);
    // Cells go in row order; an empty text writes no cell.
    void addText(int row, int column, const QString& text, bool bold = false);
    // A number (dates and times as Excel's day counts) shown under an Excel format code such
    // as "#,##0.00" or "dd/mm/yyyy"; "General" or empty for Excel's general form.
    void addNumber(int row, int column, double value, const QString& format, bool bold = false);

    QByteArray workbookStream() const; // the BIFF8 records of the "Workbook" stream
    QByteArray file() const;           // the whole .xls file

private:
    enum class CellKind : quint8 { Text, Rk, Number };
    struct Cell {
        quint32 row;
        quint16 column;
        quint16 xf;
        CellKind kind;
        quint32 payload; // the string's index, or the RK value
        double number;
    };
    struct CellFormat {
        quint16 numberFormat; // 0 general, from 164 the workbook's own
        bool bold;
    };
    struct Sheet {
        QString name;
        QList<Cell> cells;
        QList<int> widths; // pixels, 0 for the default
        int rows = 0;
        int columns = 0;
    };

    Sheet& cellSheet(int row, int column);
    void addCell(const Cell& cell);
    quint16 cellFormat(const QString& format, bool bold);
    QByteArray globals(const QList<quint32>& sheetOffsets) const;
    QByteArray sheetRecords(const Sheet& sheet, bool first) const;
    void appendSharedStrings(QByteArray& out) const;
    void appendFormats(QByteArray& out) const;

    QList<Sheet> sheets_;
    QHash<QString, quint32> stringIndex_;
    QStringList strings_;
    quint32 stringUses_ = 0;
    QStringList numberFormats_;                            // the workbook's own, from 164 on
    QList<CellFormat> cellFormats_{{0, false}, {0, true}}; // cell formats from 15 on
};
