/*
 * Builds an Excel 97-2003 (BIFF8) workbook in memory and writes it out as one compound file. Each
 * add method first checks the cell's bounds and then interns what the cell needs: its number
 * format, its cell format and, for text, its shared string. It then stores the cell on the last
 * sheet added, so addSheet must come before any column width or cell. On output the globals need
 * each sheet's byte position in their sheet list, so workbookStream builds them once to measure
 * them, then again with the real positions, followed by each sheet's records.
 */
#include "platform/widgets/xlsworkbook.h"

#include "platform/widgets/compoundfile.h"
#include "platform/widgets/lebytes.h"
#include "posprinter/util/kvexception.h"

#include <cmath>

namespace {

// The largest record body the shared string table writes before it goes on in a CONTINUE record.
constexpr int kMaxRecordBody = 8224;
constexpr quint16 kFirstCellFormat = 15; // the fifteen formats before are styles
// The two cell formats cellFormats_ starts with, general format in plain and in bold, land at XF
// 15 and 16; text cells use only these two.
constexpr quint16 kPlainFormat = kFirstCellFormat;
constexpr quint16 kBoldFormat = kFirstCellFormat + 1;
constexpr quint16 kFirstOwnNumberFormat = 164; // those below are Excel's built-in ones
// An RK value keeps a signed 30-bit integer, so whole numbers from -2^29 up to 2^29 - 1 can take
// the short record.
constexpr double kRkLimit = 536870912.0;       // 2^29: whole numbers an RK record holds

enum Record : quint16 {
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kBof = 0x0809,
    kDimensions = 0x0200,
    kColInfo = 0x007D,
    kWindow2 = 0x023E,
    kLabelSst = 0x00FD,
    kFormat = 0x041E,
    kNumber = 0x0203,
    kRk = 0x027E,
};

// Writes the 16-bit id, the 16-bit body length and the body. The length is cut to 16 bits, so a
// body must fit; appendSharedStrings keeps its own bodies within kMaxRecordBody by splitting them.
void appendRecord(QByteArray& out, quint16 id, const QByteArray& body) {
    appendU16(out, id);
    appendU16(out, quint16(body.size()));
    out.append(body);
}

// Writes count UTF-16 code units of text starting at from, two bytes each. The length fields
// elsewhere use QString sizes, which count the same units.
void appendUtf16(QByteArray& out, const QString& text, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        appendU16(out, text[i].unicode());
}

// The BOF body that opens each substream; the callers pass 0x0005 for the globals and 0x0010 for a
// worksheet.
QByteArray bof(quint16 kind) {
    QByteArray body;
    appendU16(body, 0x0600); // BIFF8
    appendU16(body, kind);
    appendU16(body, 0x0DBB); // build
    appendU16(body, 0x07CC); // year
    appendU32(body, 0);
    appendU32(body, 0x00000006);
    return body;
}

// A FONT body for 10-point Arial, regular or bold by weight, with the name stored as UTF-16 after
// an 8-bit length.
QByteArray font(bool bold) {
    QByteArray body;
    appendU16(body, 200); // 10 points, in twentieths
    appendU16(body, 0);
    appendU16(body, 0x7FFF); // automatic colour
    appendU16(body, bold ? 700 : 400);
    appendU16(body, 0); // no super- or subscript
    appendU8(body, 0);  // no underline
    appendU8(body, 0);  // family
    appendU8(body, 0);  // character set
    appendU8(body, 0);
    const QString name = QStringLiteral("Arial");
    appendU8(body, quint8(name.size()));
    appendU8(body, 1); // UTF-16 characters
    appendUtf16(body, name, 0, name.size());
    return body;
}

// An XF body. globals writes fifteen of these as styles with font 0 and format 0, then one cell
// format for each cellFormats_ entry.
QByteArray xf(quint16 fontIndex, quint16 numberFormat, bool style) {
    QByteArray body;
    appendU16(body, fontIndex);
    appendU16(body, numberFormat);
    appendU16(body, style ? 0xFFF5 : 0x0001); // locked; a style, or a cell of style 0
    appendU8(body, 0x20);                     // bottom aligned
    appendU8(body, 0);
    appendU8(body, 0);
    appendU8(body, style ? 0 : 0xFC); // a cell format states all its attributes
    appendU32(body, 0);
    appendU32(body, 0);
    appendU16(body, 0x20C0); // default pattern colours
    return body;
}

} // namespace

// Starts a new sheet, which receives the widths and cells that follow; names longer than 31
// characters are cut to 31.
void XlsWorkbook::addSheet(const QString& name) {
    Sheet sheet;
    sheet.name = name.left(31);
    sheets_.append(sheet);
}

// Sets a column width on the last sheet added. Columns outside 0 to 255 are ignored rather than
// raised. The list grows with zeros, which sheetRecords treats as the default width.
void XlsWorkbook::setColumnWidth(int column, int pixels) {
    Sheet& sheet = sheets_.last();
    if (column < 0 || column >= kMaxColumns)
        return;
    if (sheet.widths.size() <= column)
        sheet.widths.resize(column + 1);
    sheet.widths[column] = pixels;
}

// Checks a cell position against the row and column limits and raises Exception outside them;
// otherwise returns the last sheet added, which must exist.
XlsWorkbook::Sheet& XlsWorkbook::cellSheet(int row, int column) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw Exception(QStringLiteral("Célula fora dos limites de uma planilha do Excel 97-2003"));
    return sheets_.last();
}

// Keeps rows and columns at one past the highest index seen, the extent that DIMENSIONS reports.
void XlsWorkbook::addCell(const Cell& cell) {
    Sheet& sheet = cellSheet(int(cell.row), cell.column);
    sheet.cells.append(cell);
    sheet.rows = std::max(sheet.rows, int(cell.row) + 1);
    sheet.columns = std::max(sheet.columns, int(cell.column) + 1);
}

// Returns the XF index for a number format and weight, reusing earlier ones. An empty format or
// "General" maps to 0; other codes are numbered from 164 in the order first seen. The pair is then
// looked up in cellFormats_ and appended if new. Example: with no formats yet, "#,##0.00" not bold
// becomes number format 164 and, as the third cell format, XF 17; asking again returns 17.
quint16 XlsWorkbook::cellFormat(const QString& format, bool bold) {
    quint16 numberFormat = 0;
    if (!format.isEmpty() && format.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0) {
        qsizetype index = numberFormats_.indexOf(format);
        if (index < 0) {
            index = numberFormats_.size();
            numberFormats_.append(format);
        }
        numberFormat = quint16(kFirstOwnNumberFormat + index);
    }
    for (qsizetype i = 0; i < cellFormats_.size(); ++i) {
        if (cellFormats_[i].numberFormat == numberFormat && cellFormats_[i].bold == bold)
            return quint16(kFirstCellFormat + i);
    }
    cellFormats_.append({numberFormat, bold});
    return quint16(kFirstCellFormat + cellFormats_.size() - 1);
}

// Checks the bounds first, so an out-of-range cell raises before it registers a format.
void XlsWorkbook::addNumber(int row, int column, double value, const QString& format, bool bold) {
    cellSheet(row, column);
    Cell cell{quint32(row), quint16(column), cellFormat(format, bold), CellKind::Number, 0, value};
    // Whole numbers of up to 30 bits fit the short record.
    if (value == std::trunc(value) && value >= -kRkLimit && value < kRkLimit) {
        // The payload is the integer shifted left two bits, with bit 1 set to mark an integer: 5
        // gives 22, and -1 gives 0xFFFFFFFE. Fractions, infinities, NaN and values outside the
        // range stay as 8-byte NUMBER cells.
        cell.kind = CellKind::Rk;
        cell.payload = (quint32(qint32(value)) << 2) | 2;
    }
    addCell(cell);
}

void XlsWorkbook::addText(int row, int column, const QString& text, bool bold) {
    // Bounds are checked even for empty text, which then writes nothing, and before any string is
    // interned.
    cellSheet(row, column);
    if (text.isEmpty())
        return;
    // Longer text is cut to 32767 UTF-16 units. Equal strings, compared after the cut, share one
    // index in strings_ through stringIndex_.
    const QString stored = text.left(kMaxTextLength);
    auto found = stringIndex_.constFind(stored);
    quint32 index;
    if (found == stringIndex_.constEnd()) {
        index = quint32(strings_.size());
        stringIndex_.insert(stored, index);
        strings_.append(stored);
    } else {
        index = found.value();
    }
    // Counts every text cell, repeats included, for the SST header; strings_.size() counts only
    // the distinct strings.
    ++stringUses_;
    addCell({quint32(row), quint16(column), bold ? kBoldFormat : kPlainFormat, CellKind::Text,
             index, 0});
}

// Writes one FORMAT record per workbook format, numbered from 164 in numberFormats_ order as
// cellFormat assigned them, with the code as UTF-16 after a 16-bit length.
void XlsWorkbook::appendFormats(QByteArray& out) const {
    for (qsizetype i = 0; i < numberFormats_.size(); ++i) {
        const QString& code = numberFormats_[i];
        QByteArray body;
        appendU16(body, quint16(kFirstOwnNumberFormat + i));
        appendU16(body, quint16(code.size()));
        appendU8(body, 1); // UTF-16 characters
        appendUtf16(body, code, 0, code.size());
        appendRecord(out, kFormat, body);
    }
}

void XlsWorkbook::appendSharedStrings(QByteArray& out) const {
    // Strings are split over CONTINUE records at the record size limit; a string cut in two
    // repeats its option byte at the start of the continuation. EXTSST points into every
    // bucket of strings so Excel can find them quickly.
    const int perBucket = std::max(8, int((strings_.size() + 127) / 128));
    QByteArray extsst;
    appendU16(extsst, quint16(perBucket));

    QByteArray body;
    appendU32(body, stringUses_);
    appendU32(body, quint32(strings_.size()));
    quint16 id = kSst;
    // Writes the record being built; the first is SST and every later one CONTINUE.
    auto flush = [&] {
        appendRecord(out, id, body);
        body.clear();
        id = kContinue;
    };
    for (qsizetype i = 0; i < strings_.size(); ++i) {
        const QString& text = strings_[i];
        // A string starts in the current record only if its 2-byte length, option byte and first
        // character all fit, so its header is never split over records.
        if (body.size() + 3 + 2 > kMaxRecordBody)
            flush();
        if (i % perBucket == 0) {
            // The bucket entry holds the string's position in the stream: the records already in
            // out, plus this record's 4-byte header and its body so far. It also holds the offset
            // inside the record, header included. out holds only the globals here, and they open
            // the stream, so the position is absolute.
            appendU32(extsst, quint32(out.size() + 4 + body.size()));
            appendU16(extsst, quint16(4 + body.size()));
            appendU16(extsst, 0);
        }
        appendU16(body, quint16(text.size()));
        appendU8(body, 1); // UTF-16 characters
        qsizetype written = 0;
        while (written < text.size()) {
            // Room is counted in whole characters. When none is left, a CONTINUE record starts
            // with the option byte again and the rest of the string follows.
            qsizetype room = (kMaxRecordBody - body.size()) / 2;
            if (room == 0) {
                flush();
                appendU8(body, 1);
                room = (kMaxRecordBody - body.size()) / 2;
            }
            const qsizetype count = std::min(room, text.size() - written);
            appendUtf16(body, text, written, count);
            written += count;
        }
    }
    // Writes the last, partly filled record; with no strings this is an SST holding just its two
    // counts.
    flush();
    appendRecord(out, kExtSst, extsst);
}

// Builds the globals in this order: BOF, code page, window, fonts, formats, XFs, style, one
// BOUNDSHEET per sheet, shared strings and EOF. A sheet with no offset given is written at 0.
QByteArray XlsWorkbook::globals(const QList<quint32>& sheetOffsets) const {
    QByteArray out;
    appendRecord(out, kBof, bof(0x0005));
    QByteArray codePage;
    appendU16(codePage, 1200); // UTF-16
    appendRecord(out, kCodePage, codePage);
    QByteArray window;
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        appendU16(window, v);
    appendRecord(out, kWindow1, window);
    // Font 4 does not exist in this format: four fonts, of which the second is bold.
    appendRecord(out, kFont, font(false));
    appendRecord(out, kFont, font(true));
    appendRecord(out, kFont, font(false));
    appendRecord(out, kFont, font(false));
    appendFormats(out);
    // Fifteen style XFs fill indexes 0 to 14, so cell format i lands at 15 + i, matching how
    // cellFormat numbers them.
    for (int i = 0; i < kFirstCellFormat; ++i)
        appendRecord(out, kXf, xf(0, 0, true));
    for (const CellFormat& format : cellFormats_)
        appendRecord(out, kXf, xf(format.bold ? 1 : 0, format.numberFormat, false));
    QByteArray style;
    appendU16(style, 0x8000); // built-in style of format 0
    appendU8(style, 0);       // "Normal"
    appendU8(style, 0xFF);
    appendRecord(out, kStyle, style);
    for (int s = 0; s < sheets_.size(); ++s) {
        QByteArray sheet;
        // The sheet's byte position in the stream. This field has a fixed width, so the globals'
        // size does not depend on its value.
        appendU32(sheet, sheetOffsets.value(s));
        appendU16(sheet, 0); // visible worksheet
        // The name length goes in one byte, followed by the UTF-16 flag and the name, which
        // addSheet already cut to 31 characters.
        appendU8(sheet, quint8(sheets_[s].name.size()));
        appendU8(sheet, 1);
        appendUtf16(sheet, sheets_[s].name, 0, sheets_[s].name.size());
        appendRecord(out, kBoundSheet, sheet);
    }
    appendSharedStrings(out);
    appendRecord(out, kEof, {});
    return out;
}

// Writes one worksheet substream: BOF, DIMENSIONS, a COLINFO for each set width, WINDOW2, the
// cells in the order they were added, and EOF.
QByteArray XlsWorkbook::sheetRecords(const Sheet& sheet, bool first) const {
    QByteArray out;
    appendRecord(out, kBof, bof(0x0010));
    QByteArray dimensions;
    appendU32(dimensions, 0);
    appendU32(dimensions, quint32(sheet.rows));
    appendU16(dimensions, 0);
    appendU16(dimensions, quint16(sheet.columns));
    appendU16(dimensions, 0);
    appendRecord(out, kDimensions, dimensions);
    for (int c = 0; c < sheet.widths.size(); ++c) {
        if (sheet.widths[c] <= 0)
            continue;
        // For example, 70 pixels give 70 * 256 / 7 = 2560, ten zero widths; the cap is 255 zero
        // widths.
        QByteArray info;
        appendU16(info, quint16(c));
        appendU16(info, quint16(c));
        // Width in 1/256 of the width of a zero, about 7 pixels in Arial 10.
        appendU16(info, quint16(std::min(255 * 256, sheet.widths[c] * 256 / 7)));
        appendU16(info, kPlainFormat);
        appendU16(info, 0);
        appendU16(info, 0);
        appendRecord(out, kColInfo, info);
    }
    QByteArray window;
    appendU16(window, first ? 0x06B6 : 0x04B6); // grid lines, headers; the first one selected
    for (quint16 v : {0, 0, 0x40, 0, 0, 0, 0, 0})
        appendU16(window, v);
    appendRecord(out, kWindow2, window);
    // Cells go straight into out: a 4-byte header plus a 14-byte NUMBER body or a 10-byte LABELSST
    // or RK body. That makes at most 18 bytes per cell, plus 4 for EOF.
    out.reserve(out.size() + sheet.cells.size() * 18 + 4);
    for (const Cell& cell : sheet.cells) {
        const bool number = cell.kind == CellKind::Number;
        appendU16(out, cell.kind == CellKind::Text ? kLabelSst : number ? kNumber : kRk);
        appendU16(out, number ? 14 : 10);
        appendU16(out, quint16(cell.row));
        appendU16(out, cell.column);
        appendU16(out, cell.xf);
        // NUMBER ends with the 8-byte double; LABELSST and RK end with the 32-bit payload, which
        // is the string index or the RK value.
        if (number)
            appendF64(out, cell.number);
        else
            appendU32(out, cell.payload);
    }
    appendRecord(out, kEof, {});
    return out;
}

QByteArray XlsWorkbook::workbookStream() const {
    // The sheet list in the globals holds each sheet's position, which follows the globals.
    QList<quint32> offsets(sheets_.size(), 0);
    // One build with zero offsets tells where the first sheet starts. Example: 1200 bytes of
    // globals and a 500-byte first sheet put the sheets at 1200 and 1700.
    quint32 position = quint32(globals(offsets).size());
    QList<QByteArray> sheetBytes;
    for (int s = 0; s < sheets_.size(); ++s) {
        offsets[s] = position;
        sheetBytes.append(sheetRecords(sheets_[s], s == 0));
        position += quint32(sheetBytes.last().size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray& bytes : sheetBytes)
        stream.append(bytes);
    return stream;
}

// The whole .xls file: the workbook stream stored under the name "Workbook" in a compound file.
QByteArray XlsWorkbook::file() const {
    return compoundFileWithStream(QStringLiteral("Workbook"), workbookStream());
}
