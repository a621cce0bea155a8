/*
 * Writes a GridView to a file in one of four formats, picked by the file's extension. exportGrid
 * wraps the grid in a GridExportSource, and each writer walks it the same way: column captions,
 * then each row, followed where showsDetail says so by a block of detail captions and detail rows,
 * then the footer if there is one. The Excel writer stores numbers and dates as numbers with
 * formats, while the other writers use the cell texts the grid shows. Each format is built fully
 * in memory and handed to saveFile, and failures are thrown as EGridExport.
 */
#include "platform/widgets/gridexport.h"

#include "platform/widgets/gridexportsource.h"
#include "platform/widgets/gridlevel.h"
#include "platform/widgets/gridview.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/xlsformat.h"
#include "platform/widgets/xlsworkbook.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_variante.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace {

// The line ending of the text export on every platform.
const QString kCrLf = QStringLiteral("\r\n");

// Written whole or not at all: a failure keeps any earlier file of the same name.
void saveFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    // The checks run in order and stop at the first failure, so errorString describes the step
    // that failed. Without commit, QSaveFile discards what it wrote.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EGridExport(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                              .arg(fileName, file.errorString()));
    }
}

// --- Excel ---------------------------------------------------------------------------------

struct XlsNumber {
    double value;
    QString format;
};

// Excel's calendar counts days as the grid's date type does only from March 1900 on.
std::optional<XlsNumber> xlsMoment(const QDateTime& moment, const QString& mask) {
    // An invalid moment, or one before March 1900, is left to the caller, which writes the grid's
    // text instead.
    if (!moment.isValid() || moment.date() < QDate(1900, 3, 1))
        return std::nullopt;
    QString format = excelDateFormat(mask);
    // Without a grid mask, a moment at midnight gets a date-only format and any other moment gets
    // date and time.
    if (mask.isEmpty()) {
        format = moment.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                              : QStringLiteral("dd/mm/yyyy hh:mm:ss");
    }
    return XlsNumber{DataHoraDeQDateTime(moment), format};
}

// Numbers, dates and times go into the workbook as numbers under the grid's mask, so a
// spreadsheet can compute with them; anything else as the text the grid shows.
std::optional<XlsNumber> xlsNumber(const ExportValue& cell) {
    const QVariant& value = cell.value;
    if (gridValueIsNull(value))
        return std::nullopt;
    if (VarianteNumerica(value)) {
        const double number = value.toDouble();
        // Infinities and NaN cannot be stored as workbook numbers, so they go as text.
        if (!std::isfinite(number))
            return std::nullopt;
        return XlsNumber{number, excelNumberFormat(cell.mask)};
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return xlsMoment(QDateTime(value.toDate(), QTime(0, 0)), cell.mask);
    case QMetaType::QDateTime:
        return xlsMoment(value.toDateTime(), cell.mask);
    case QMetaType::QTime:
        if (!value.toTime().isValid())
            return std::nullopt;
        // A time is stored as a fraction of a day: 12:00:00 is 43 200 000 / 86 400 000 = 0.5.
        return XlsNumber{value.toTime().msecsSinceStartOfDay() / 86400000.0,
                         cell.mask.isEmpty() ? QStringLiteral("hh:mm:ss")
                                             : excelDateFormat(cell.mask)};
    default:
        return std::nullopt;
    }
}

class XlsExport {
public:
    explicit XlsExport(const GridExportSource& source) : source_(source) {}

    QByteArray write() {
        // Detail columns start one column to the right of the master columns (c + 1 in
        // writeDetail), so there must be fewer of them than the limit. The check runs before any
        // sheet is built.
        if (source_.columns().size() > XlsWorkbook::kMaxColumns ||
            source_.detailColumns().size() >= XlsWorkbook::kMaxColumns) {
            throw EGridExport(QStringLiteral("O Excel 97-2003 aceita no máximo %1 colunas.")
                                  .arg(XlsWorkbook::kMaxColumns));
        }
        startSheet();
        // Row 0 of each sheet holds the captions, and nextRow runs before every row, so data
        // starts at row 1.
        for (int r = 0; r < source_.rowCount(); ++r) {
            nextRow();
            for (int c = 0; c < source_.columns().size(); ++c)
                put(c, source_.value(r, c), source_.text(r, c));
            if (source_.showsDetail(r))
                writeDetail(r);
        }
        if (source_.hasFooter()) {
            nextRow();
            for (int c = 0; c < source_.columns().size(); ++c)
                put(c, source_.footerValue(c), source_.footerText(c), true);
        }
        return book_.file();
    }

private:
    void put(int column, const ExportValue& value, const QString& text, bool bold = false) {
        // The shown text is used when the value is null, not a finite number, not a date from
        // March 1900 on, or of another type.
        if (const std::optional<XlsNumber> number = xlsNumber(value))
            book_.addNumber(row_, column, number->value, number->format, bold);
        else
            book_.addText(row_, column, text, bold);
    }

    void startSheet() {
        ++sheets_;
        // Sheets are numbered from 1 in the order they are created.
        book_.addSheet(QStringLiteral("Planilha%1").arg(sheets_));
        for (int c = 0; c < source_.columns().size(); ++c) {
            book_.setColumnWidth(c, source_.columns()[c].width);
            book_.addText(0, c, source_.columns()[c].caption, true);
        }
        row_ = 0;
    }

    // A list longer than one sheet goes on in the next, under the captions again.
    void nextRow() {
        // When the next row would reach the sheet limit, a new sheet starts with its caption row
        // and the row lands at index 1, so no row is written at kMaxRows.
        if (++row_ >= XlsWorkbook::kMaxRows) {
            startSheet();
            ++row_;
        }
    }

    void writeDetail(int masterRow) {
        // A detail block is a caption row shifted one column right, followed by either the
        // empty-detail text in column 1 or one row per detail row. Each row goes through nextRow,
        // so a block can continue on the next sheet.
        const QList<ExportColumn>& columns = source_.detailColumns();
        nextRow();
        for (int c = 0; c < columns.size(); ++c)
            book_.addText(row_, c + 1, columns[c].caption, true);
        const QList<int> rows = source_.detailRows(masterRow);
        if (rows.isEmpty()) {
            nextRow();
            book_.addText(row_, 1, source_.emptyDetailText());
        }
        for (int detailRow : rows) {
            nextRow();
            for (int c = 0; c < columns.size(); ++c)
                put(c + 1, source_.detailValue(detailRow, c), source_.detailText(detailRow, c));
        }
    }

    // The source is held by reference and must outlive the export, as it does within exportGrid.
    const GridExportSource& source_;
    XlsWorkbook book_;
    int sheets_ = 0;
    int row_ = 0;
};

// --- XML -----------------------------------------------------------------------------------

void writeXmlColumns(QXmlStreamWriter& xml, const QList<ExportColumn>& columns) {
    // Each column is an empty element with its field and caption as attributes. exportableText is
    // applied to every value written to the XML.
    xml.writeStartElement(QStringLiteral("columns"));
    for (const ExportColumn& column : columns) {
        xml.writeEmptyElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("field"), exportableText(column.field));
        xml.writeAttribute(QStringLiteral("caption"), exportableText(column.caption));
    }
    xml.writeEndElement();
}

void writeXmlCell(QXmlStreamWriter& xml, const ExportColumn& column, const QString& text) {
    xml.writeStartElement(QStringLiteral("cell"));
    xml.writeAttribute(QStringLiteral("field"), exportableText(column.field));
    xml.writeCharacters(exportableText(text));
    xml.writeEndElement();
}

QByteArray xmlExport(const GridExportSource& source) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    writeXmlColumns(xml, source.columns());
    xml.writeStartElement(QStringLiteral("rows"));
    for (int r = 0; r < source.rowCount(); ++r) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < source.columns().size(); ++c)
            writeXmlCell(xml, source.columns()[c], source.text(r, c));
        // The detail sits inside its master row element and repeats its own column list. A detail
        // with no rows leaves an empty detail element, because this writer does not write the
        // empty-detail text.
        if (source.showsDetail(r)) {
            xml.writeStartElement(QStringLiteral("detail"));
            writeXmlColumns(xml, source.detailColumns());
            for (int detailRow : source.detailRows(r)) {
                xml.writeStartElement(QStringLiteral("row"));
                for (int c = 0; c < source.detailColumns().size(); ++c)
                    writeXmlCell(xml, source.detailColumns()[c], source.detailText(detailRow, c));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    if (source.hasFooter()) {
        xml.writeStartElement(QStringLiteral("footer"));
        for (int c = 0; c < source.columns().size(); ++c)
            writeXmlCell(xml, source.columns()[c], source.footerText(c));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// --- Text ----------------------------------------------------------------------------------

// Lines of cells padded to the longest text of each column, numbers to the right.
class TextTable {
public:
    // Each width starts at its caption's length, so the caption line fits as well.
    explicit TextTable(const QList<ExportColumn>& columns) : columns_(columns) {
        for (const ExportColumn& column : columns)
            widths_.append(int(column.caption.size()));
    }

    void measure(const QStringList& cells) {
        // Widths only grow, and a row may not have more cells than there are columns.
        for (int c = 0; c < cells.size(); ++c)
            widths_[c] = std::max(widths_[c], int(cells[c].size()));
    }

    QString line(const QStringList& cells) const {
        QString out;
        for (int c = 0; c < cells.size(); ++c) {
            const bool last = c + 1 == cells.size();
            // Right-aligned cells are padded on the left to the column width. Every cell but the
            // last is then padded on the right to width + 1, the extra one being the space between
            // columns. With widths 5 and 3, the cells "ab" and a right-aligned "7" give "ab", four
            // spaces, then "  7".
            const bool right = columns_[c].alignment & Qt::AlignRight;
            QString cell = right ? cells[c].rightJustified(widths_[c]) : cells[c];
            if (!last)
                cell = cell.leftJustified(widths_[c] + 1);
            out += cell;
        }
        // Trailing spaces left by a short last cell or by empty trailing columns are removed.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        return out;
    }

    QStringList captions() const {
        QStringList result;
        for (const ExportColumn& column : columns_)
            result.append(column.caption);
        return result;
    }

private:
    QList<ExportColumn> columns_;
    QList<int> widths_;
};

// These helpers return row, detail and footer cells as the texts the grid shows, in column order.
// Both passes call them, so each text is fetched twice.
QStringList rowCells(const GridExportSource& source, int row) {
    QStringList cells;
    for (int c = 0; c < source.columns().size(); ++c)
        cells.append(source.text(row, c));
    return cells;
}

QStringList detailCells(const GridExportSource& source, int detailRow) {
    QStringList cells;
    for (int c = 0; c < source.detailColumns().size(); ++c)
        cells.append(source.detailText(detailRow, c));
    return cells;
}

QStringList footerCells(const GridExportSource& source) {
    QStringList cells;
    for (int c = 0; c < source.columns().size(); ++c)
        cells.append(source.footerText(c));
    return cells;
}

QByteArray textExport(const GridExportSource& source) {
    // First pass: the widths; second pass: the lines.
    TextTable master(source.columns());
    TextTable detail(source.detailColumns());
    for (int r = 0; r < source.rowCount(); ++r) {
        master.measure(rowCells(source, r));
        if (source.showsDetail(r)) {
            for (int detailRow : source.detailRows(r))
                detail.measure(detailCells(source, detailRow));
        }
    }
    if (source.hasFooter())
        master.measure(footerCells(source));

    // Detail lines are indented four spaces under their master row, and the indent is not counted
    // in any width.
    const QString indent(4, QLatin1Char(' '));
    QString out = master.line(master.captions()) + kCrLf;
    for (int r = 0; r < source.rowCount(); ++r) {
        out += master.line(rowCells(source, r)) + kCrLf;
        if (!source.showsDetail(r))
            continue;
        out += indent + detail.line(detail.captions()) + kCrLf;
        const QList<int> rows = source.detailRows(r);
        // The empty-detail text is written as it is and is not counted in the widths.
        if (rows.isEmpty())
            out += indent + source.emptyDetailText() + kCrLf;
        for (int detailRow : rows)
            out += indent + detail.line(detailCells(source, detailRow)) + kCrLf;
    }
    if (source.hasFooter())
        out += master.line(footerCells(source)) + kCrLf;
    // The UTF-8 byte-order mark is prepended so editors that look for it read the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// --- HTML ----------------------------------------------------------------------------------

QString htmlCell(const QString& tag, const ExportColumn& column, const QString& text) {
    QString align;
    // Only right and centre alignment are marked, and any other alignment falls back to the
    // table's left default.
    if (column.alignment & Qt::AlignRight)
        align = QStringLiteral(" style=\"text-align:right\"");
    else if (column.alignment & Qt::AlignHCenter)
        align = QStringLiteral(" style=\"text-align:center\"");
    return QLatin1Char('<') + tag + align + QLatin1Char('>') +
           exportableText(text).toHtmlEscaped() + QStringLiteral("</") + tag + QLatin1Char('>');
}

QString htmlCaptionRow(const QList<ExportColumn>& columns) {
    QString out = QStringLiteral("<tr>");
    for (const ExportColumn& column : columns)
        out += htmlCell(QStringLiteral("th"), column, column.caption);
    return out + QStringLiteral("</tr>\n");
}

QString htmlDetail(const GridExportSource& source, int row) {
    // The detail table is nested in one cell that spans all master columns. The max with 1 keeps
    // the colspan valid when there are no columns.
    QString out = QStringLiteral("<tr class=\"detail\"><td colspan=\"%1\"><table>\n")
                      .arg(std::max<qsizetype>(1, source.columns().size()));
    out += htmlCaptionRow(source.detailColumns());
    const QList<int> rows = source.detailRows(row);
    if (rows.isEmpty()) {
        out += QStringLiteral("<tr><td colspan=\"%1\">%2</td></tr>\n")
                   .arg(std::max<qsizetype>(1, source.detailColumns().size()))
                   .arg(source.emptyDetailText().toHtmlEscaped());
    }
    for (int detailRow : rows) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < source.detailColumns().size(); ++c)
            out += htmlCell(QStringLiteral("td"), source.detailColumns()[c],
                            source.detailText(detailRow, c));
        out += QStringLiteral("</tr>\n");
    }
    return out + QStringLiteral("</table></td></tr>\n");
}

QByteArray htmlExport(const GridExportSource& source, const QString& title) {
    // The page title is the escaped file base name. The style draws the cell borders, shades the
    // captions and makes the footer bold.
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n"
                       "<title>%1</title>\n<style>\ntable { border-collapse: collapse; }\n"
                       "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; }\n"
                       "th { background: #e8e8e8; }\ntfoot td { font-weight: bold; }\n"
                       "</style>\n</head>\n<body>\n<table>\n<thead>\n")
            .arg(exportableText(title).toHtmlEscaped());
    out += htmlCaptionRow(source.columns());
    out += QStringLiteral("</thead>\n<tbody>\n");
    for (int r = 0; r < source.rowCount(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < source.columns().size(); ++c)
            out += htmlCell(QStringLiteral("td"), source.columns()[c], source.text(r, c));
        out += QStringLiteral("</tr>\n");
        if (source.showsDetail(r))
            out += htmlDetail(source, r);
    }
    out += QStringLiteral("</tbody>\n");
    if (source.hasFooter()) {
        out += QStringLiteral("<tfoot>\n<tr>");
        for (int c = 0; c < source.columns().size(); ++c)
            out += htmlCell(QStringLiteral("td"), source.columns()[c], source.footerText(c));
        out += QStringLiteral("</tr>\n</tfoot>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    // The page is encoded as UTF-8, matching its meta charset.
    return out.toUtf8();
}

} // namespace

GridExportFormat gridExportFormat(const QString& fileName) {
    // The extension is compared in lower case, so "DATA.XLS" is an Excel file. Any other
    // extension, "htm" included, gives None.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("xls"))
        return GridExportFormat::Xls;
    if (extension == QLatin1String("xml"))
        return GridExportFormat::Xml;
    if (extension == QLatin1String("txt"))
        return GridExportFormat::Text;
    if (extension == QLatin1String("html"))
        return GridExportFormat::Html;
    return GridExportFormat::None;
}

bool exportGrid(const GridView& grid, const QString& fileName) {
    const GridExportFormat format = gridExportFormat(fileName);
    // An unknown extension writes nothing and returns false. A failed write throws instead of
    // returning false.
    if (format == GridExportFormat::None)
        return false;
    const GridExportSource source(grid);
    switch (format) {
    case GridExportFormat::Xls:
        saveFile(fileName, XlsExport(source).write());
        break;
    case GridExportFormat::Xml:
        saveFile(fileName, xmlExport(source));
        break;
    case GridExportFormat::Text:
        saveFile(fileName, textExport(source));
        break;
    case GridExportFormat::Html:
        // The title is the name without its path and last extension, so "/tmp/report.v1.html"
        // gives "report.v1".
        saveFile(fileName, htmlExport(source, QFileInfo(fileName).completeBaseName()));
        break;
    case GridExportFormat::None:
        break;
    }
    return true;
}

QString exportGridToChosenFile(const GridView& grid) {
    FileDialogOptions options;
    options.title = QStringLiteral("Exportar Dados");
    options.filter = QStringLiteral("Excel (*.xls) |*.xls|XML (*.xml) |*.xml|"
                                    "Arquivo Texto (*.txt) |*.txt|Página Web (*.html)|*.html");
    options.defaultSuffix = QStringLiteral("xls");
    const QString fileName = interaction().saveFileName(options);
    // A cancelled dialog (empty name) and an extension outside the four formats both return an
    // empty string. EGridExport thrown while writing reaches the caller.
    if (fileName.isEmpty() || !exportGrid(grid, fileName))
        return {};
    return fileName;
}
