#pragma once
// A workbook of text cells written as Excel 97-2003 records (BIFF8): shared string table,
// one bold and one plain cell format, column widths, any number of sheets.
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

    QByteArray workbookStream() const; // the BIFF8 records of the "Workbook" stream
    QByteArray file() const;           // the whole .xls file

private:
    struct Cell {
        quint32 row;
        quint16 column;
        quint16 format;
        quint32 string;
    };
    struct Sheet {
        QString name;
        QList<Cell> cells;
        QList<int> widths; // pixels, 0 for the default
        int rows = 0;
        int columns = 0;
    };

    QByteArray globals(const QList<quint32>& sheetOffsets) const;
    QByteArray sheetRecords(const Sheet& sheet, bool first) const;
    void appendSharedStrings(QByteArray& out) const;

    QList<Sheet> sheets_;
    QHash<QString, quint32> stringIndex_;
    QStringList strings_;
    quint32 stringUses_ = 0;
};
