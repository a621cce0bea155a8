/*
 * Runs Python with a script that reads an exported file back with xlrd, the standard HTML parser
 * or ElementTree, choosing by kind, and prints what it found as JSON. readBack starts the
 * interpreter, checks that it finished and exited with code 0, and parses what it printed. A bad
 * run fails the calling test through gtest expectations and still returns the parsed output.
 */
#pragma once
// Reads exported files back with readers that share no code with ours: Debian's Python with
// xlrd for workbooks (and their compound-file layer), its HTML parser and its XML parser.
// Each answer comes back as JSON.
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// argv[1] picks the reader. "xls" gives sheet names and cell values. "xlscells" gives each
// first-sheet cell's type, value (dates as tuples), number format and bold flag (font weight 700
// or more). "xlsinfo" gives each sheet's name, row count and first, second and last rows. "stream"
// gives the size and MD5 of the Workbook stream. "html" gives the title and each row's cells with
// tag, text, style and table nesting depth. "xml" gives the element tree.
inline const char* kReadbackScript = R"PY(
import sys, json, hashlib
kind, path = sys.argv[1], sys.argv[2]
if kind == 'xls':
    import xlrd
    book = xlrd.open_workbook(path)
    sheets = [[[s.cell_value(r, c) for c in range(s.ncols)] for r in range(s.nrows)]
              for s in book.sheets()]
    print(json.dumps({'names': book.sheet_names(), 'sheets': sheets}))
elif kind == 'xlscells':
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            known = cell.xf_index is not None and cell.xf_index >= 0 and cell.ctype != xlrd.XL_CELL_EMPTY
            xf = book.xf_list[cell.xf_index] if known else None
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = list(xlrd.xldate_as_tuple(value, book.datemode))
            row.append({'type': xlrd.sheet.ctype_text[cell.ctype], 'value': value,
                        'format': book.format_map[xf.format_key].format_str if xf else '',
                        'bold': bool(xf and book.font_list[xf.font_index].weight >= 700)})
        rows.append(row)
    print(json.dumps(rows))
elif kind == 'xlsinfo':
    import xlrd
    book = xlrd.open_workbook(path)
    info = []
    for s in book.sheets():
        info.append({'name': s.name, 'rows': s.nrows, 'first': s.row_values(0),
                     'second': s.row_values(1), 'last': s.row_values(s.nrows - 1)})
    print(json.dumps(info))
elif kind == 'stream':
    from xlrd import compdoc
    with open(path, 'rb') as f:
        doc = compdoc.CompDoc(f.read(), logfile=sys.stderr)
    data = doc.get_named_stream('Workbook')
    print(json.dumps({'size': len(data), 'md5': hashlib.md5(data).hexdigest()}))
elif kind == 'html':
    from html.parser import HTMLParser
    class Rows(HTMLParser):
        def __init__(self):
            super().__init__()
            self.depth, self.rows, self.cell, self.title, self.in_title = 0, [], None, '', False
        def handle_starttag(self, tag, attrs):
            if tag == 'table': self.depth += 1
            elif tag == 'tr': self.rows.append({'depth': self.depth, 'cells': []})
            elif tag in ('td', 'th'):
                self.cell = {'tag': tag, 'text': '', 'style': dict(attrs).get('style', '')}
            elif tag == 'title': self.in_title = True
        def handle_endtag(self, tag):
            if tag == 'table': self.depth -= 1
            elif tag in ('td', 'th') and self.cell is not None:
                self.rows[-1]['cells'].append(self.cell)
                self.cell = None
            elif tag == 'title': self.in_title = False
        def handle_data(self, data):
            if self.cell is not None: self.cell['text'] += data
            if self.in_title: self.title += data
    p = Rows()
    with open(path, encoding='utf-8') as f:
        p.feed(f.read())
    print(json.dumps({'title': p.title, 'rows': p.rows}))
elif kind == 'xml':
    import xml.etree.ElementTree as ET
    def walk(e):
        return {'tag': e.tag, 'attrs': e.attrib, 'text': (e.text or '').strip(),
                'children': [walk(c) for c in e]}
    print(json.dumps(walk(ET.parse(path).getroot())))
)PY";

// Passes the script with -c and the kind and path as its arguments, then waits up to 120 seconds
// for it to finish.
inline QJsonDocument readBack(const QString& kind, const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReadbackScript), kind, path});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and cannot
    // be used in one that returns a value.
    EXPECT_TRUE(python.waitForFinished(120000));
    const QByteArray errors = python.readAllStandardError();
    EXPECT_EQ(python.exitCode(), 0) << errors.constData();
    // Output that is not JSON parses to a null document, which the calling test's checks then
    // report.
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}
