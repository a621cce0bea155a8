#pragma once
// Writes every row of a grid to a file, as the grid shows it: its visible columns with their
// captions, the texts of its cells, the detail rows of the master rows that stand open, and
// the footer. The file's extension (in any case) picks the format:
//   .xls   an Excel 97-2003 workbook (BIFF8 in an OLE2 compound file): numbers, dates and
//          times (the footer's sums and counts too) as numeric cells under the column's mask
//          turned into Excel's number format, everything else as the grid's text; a list
//          longer than a sheet's 65,536 rows goes on in further sheets, each starting with the
//          captions;
//   .xml   <grid><columns><column field="ID" caption="Pedido"/>...</columns>
//          <rows><row><cell field="ID">10</cell>...[<detail><columns>...</columns>
//          <row>...</row></detail>]</row>...</rows>[<footer><cell field="VALOR">..</cell>
//          </footer>]</grid>, UTF-8;
//   .txt   one line a row, each column padded to its longest text (numbers to the right),
//          no separator, begin or end strings, UTF-8 with CR LF line ends; detail lines
//          indented by four blanks;
//   .html  a page holding one table; detail rows as a table inside a row.
#include "posprinter/util/kvexception.h"

#include <QString>

class GridView;

class EGridExport : public Exception {
public:
    using Exception::Exception;
};

enum class GridExportFormat { None, Xls, Xml, Text, Html };

GridExportFormat gridExportFormat(const QString& fileName);

// Writes the file; false (and nothing written) when the extension names no format. A file that
// cannot be written raises EGridExport and leaves any earlier file of that name untouched.
bool exportGrid(const GridView& grid, const QString& fileName);

// Asks for the file name through the interaction service ("Exportar Dados", the four formats,
// "xls" by default) and writes it; the name written, or empty when the user cancelled or the
// name's extension names no format, so callers never open a file that was not written.
QString exportGridToChosenFile(const GridView& grid);
