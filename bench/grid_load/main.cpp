// Time to show the orders list: 100,000 orders with 300,000 movements in a grid with footer
// sums and a detail level, offscreen. One line a figure.
#include "platform/widgets/gridexport.h"
#include "platform/widgets/gridview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <vector>

namespace {

// Values held per cell, as a dataset's table model holds them.
class TableModel : public QAbstractTableModel {
public:
    // A flat model: a valid parent has no rows or columns, so every row is top level. Values are
    // indexed by row, then by field, in the order of fields.
    TableModel(QStringList fields, std::vector<QVariantList> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(fields_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the display and edit roles carry values; any other role gets an empty QVariant.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return rows_[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return fields_[section];
        return {};
    }

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
};

// Eighteen columns; each row built by orders() lists its values in this same order.
const QStringList kOrderFields = {"KV_STATUS",    "LOJA",    "ID",       "DATA",
                                  "CODCLI",       "CLIENTE", "CPF",      "FONE1",
                                  "FONE2",        "VEND",    "VENDEDOR", "VALOR_BRUTO",
                                  "DESCONTO",     "FRETE",   "VALOR",    "KV_CORREIOS_STATUS",
                                  "KV_DATA_HORA", "USUARIO"};

std::vector<QVariantList> orders(int count) {
    std::vector<QVariantList> rows;
    rows.reserve(count);
    const QDate start(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Amounts vary with i. For i = 3, 3×37 = 111, so the gross is 61.1, the discount 3.055,
        // the freight 15 and the value 73.045.
        const double gross = 50.0 + (i * 37 % 5000) / 10.0;
        // LOJA cycles "01" to "09" and dates run over 700 days from the start. FONE2 and
        // KV_CORREIOS_STATUS hold null values.
        rows.push_back({i % 6, QStringLiteral("%1").arg(1 + i % 9, 2, 10, QLatin1Char('0')), i,
                        start.addDays(i % 700), 1000 + i % 20000,
                        QStringLiteral("CLIENTE %1").arg(i % 20000), QStringLiteral("00000000191"),
                        QStringLiteral("1133334444"), QVariant(), i % 40,
                        QStringLiteral("VENDEDOR %1").arg(i % 40), gross, gross / 20, 15.0,
                        gross - gross / 20 + 15.0, QVariant(),
                        QDateTime(start.addDays(i % 700), QTime(10, 30)),
                        QStringLiteral("USUARIO %1").arg(i % 12)});
    }
    return rows;
}

std::vector<QVariantList> movements(int orders) {
    std::vector<QVariantList> rows;
    rows.reserve(orders * 3);
    for (int i = 0; i < orders; ++i) {
        for (int step = 1; step <= 3; ++step) {
            // Three movements per order, with the same LOJA and the order's ID as
            // CODIGO_ORCAMENTO. Through the keys given to setDetail, each master row matches three
            // detail rows.
            rows.push_back({QStringLiteral("%1").arg(1 + i % 9, 2, 10, QLatin1Char('0')), i, step,
                            QStringLiteral("Pedido Pago"), QDateTime::currentDateTime(),
                            QStringLiteral("USUARIO"), QStringLiteral("obs")});
        }
    }
    return rows;
}

GridColumn column(const QString& field, const QString& caption, const QString& format = {},
                  bool visible = true) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.format = format;
    c.visible = visible;
    return c;
}

// The format string is ignored: doubles get two decimals, dates dd/MM/yyyy, date-times add the
// time with seconds, and anything else gets its string form.
QString formatter(const QVariant& value, const QString&) {
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return value.toString();
}

void figure(const char* name, double value, const char* unit) {
    std::printf("grid_load.%s %.1f %s\n", name, value, unit);
    // Flushed so each figure shows up at once when stdout is piped.
    std::fflush(stdout);
}

double ms(QElapsedTimer& timer) {
    // Restarting here makes each call measure only the time since the previous call.
    const double result = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    // A non-numeric first argument gives 0 rows.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    TableModel master(kOrderFields, orders(count));
    TableModel detail({"LOJA", "CODIGO_ORCAMENTO", "TIPO", "STATUS_", "DATA_HORA", "NOME", "OBS"},
                      movements(count));

    QElapsedTimer timer;
    // The timer is restarted after show, so building and configuring the grid are left out of
    // attach_ms.
    timer.start();
    GridView grid;
    grid.resize(1280, 800);
    grid.setFormatter(formatter);
    QList<GridColumn> columns;
    for (const QString& field : kOrderFields)
        columns.append(column(field, field, field.startsWith("V") ? "#,##0.00" : QString(),
                              field != "CPF" && field != "VEND"));
    grid.setColumns(columns);
    grid.setSummaries({{"ID", GridSummaryKind::Count, "#,#00 registros", {}},
                       {"VALOR_BRUTO", GridSummaryKind::Sum, "#,##0.00", {}},
                       {"DESCONTO", GridSummaryKind::Sum, "#,##0.00", {}},
                       {"FRETE", GridSummaryKind::Sum, "#,##0.00", {}},
                       {"VALOR", GridSummaryKind::Sum, "#,##0.00", {}}});
    grid.setDetail(&detail, {"LOJA", "ID"}, {"LOJA", "CODIGO_ORCAMENTO"},
                   {column("STATUS_", "Status"), column("DATA_HORA", "Data/Hora"),
                    column("NOME", "Usuario"), column("OBS", "Observações")});
    grid.setRowStyleHook([&grid](int row, GridRowStyle& style) {
        // Every sixth order, KV_STATUS 5 (i % 6 == 5), is drawn in green.
        if (grid.value(row, "KV_STATUS").toInt() == 5)
            style.foreground = QColor(0, 128, 0);
    });
    grid.show();
    timer.restart();

    grid.setModel(&master);
    figure("attach_ms", ms(timer), "ms");
    // Rendering into an image forces a paint while offscreen; the second render times a repaint of
    // the same view.
    QImage image(grid.size(), QImage::Format_RGB32);
    grid.render(&image);
    figure("first_paint_ms", ms(timer), "ms");
    grid.render(&image);
    figure("repaint_ms", ms(timer), "ms");
    // Opens the first row's detail level and times that together with the paint after it.
    grid.setExpanded(0, true);
    grid.render(&image);
    figure("first_expand_ms", ms(timer), "ms");
    grid.view()->scrollToBottom();
    grid.render(&image);
    figure("scroll_to_end_ms", ms(timer), "ms");

    QTemporaryDir dir;
    // The timer restarts for each export so each one is timed alone. The files go to a temporary
    // folder that is removed when dir is destroyed.
    for (const char* extension : {"xls", "txt", "html", "xml"}) {
        timer.restart();
        exportGrid(grid, dir.filePath(QStringLiteral("pedidos.") + extension));
        figure((QByteArray("export_") + extension + "_ms").constData(), ms(timer), "ms");
    }
    figure("rows", count, "rows");
    return 0;
}
