/*
 * Builds QStandardItemModel tables from field names and rows of values, GridColumn values, and a
 * formatter that writes back the mask and value it was given. OrdersFixture holds two such tables
 * and attaches them to a GridView as a master grid of orders with a detail grid of movements,
 * column summaries and the tracing formatter. A test reads the formatter's "mask|value" output in
 * the cells to see which format each column used.
 */
#pragma once
// Small table models shaped like the program's datasets: field names as header texts, values
// in Qt::EditRole, nulls as invalid variants.
#include "platform/widgets/gridview.h"

#include <QStandardItemModel>

#include <initializer_list>
#include <memory>

inline std::unique_ptr<QStandardItemModel> tableModel(const QStringList& fields,
                                                      std::initializer_list<QVariantList> rows) {
    // Starts with no rows and one column per field; each row's items are appended in the order of
    // its values.
    auto model = std::make_unique<QStandardItemModel>(0, int(fields.size()));
    model->setHorizontalHeaderLabels(fields);
    for (const QVariantList& values : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& value : values) {
            auto* item = new QStandardItem;
            // An invalid variant leaves the item with no EditRole data, so a null reads back as an
            // invalid QVariant rather than as an empty or zero value.
            if (value.isValid())
                item->setData(value, Qt::EditRole);
            items.append(item);
        }
        model->appendRow(items);
    }
    return model;
}

inline GridColumn column(const QString& field, const QString& caption,
                         Qt::Alignment alignment = Qt::AlignLeft, const QString& format = {}) {
    // Alignment defaults to left and format to empty, so a column without a mask reaches the
    // formatter with an empty format.
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.alignment = alignment;
    c.format = format;
    return c;
}

// Shows which value and which mask reached the formatter: "mask|value".
inline QString traceFormatter(const QVariant& value, const QString& format) {
    // Doubles get two decimals: 100.5 with "#,##0.00" gives "#,##0.00|100.50", and 20.25 with no
    // mask gives "20.25".
    const QString text = value.typeId() == QMetaType::Double
                             ? QString::number(value.toDouble(), 'f', 2)
                             : value.toString();
    return format.isEmpty() ? text : format + QLatin1Char('|') + text;
}

// The orders of two stores with their movements, like the orders screen's two datasets.
struct OrdersFixture {
    // The third order, store 02 and ID 10, has a null client and value; its ID is the same as
    // store 01's first order, so only the store tells them apart.
    std::unique_ptr<QStandardItemModel> orders = tableModel(
        {"LOJA", "ID", "CLIENTE", "VALOR", "KV_STATUS"}, {{"01", 10, "ANA", 100.5, 0},
                                                          {"01", 11, "BETO", 20.25, 5},
                                                          {"02", 10, QVariant(), QVariant(), 2}});
    // Order 01/11 has two movements, 02/10 has one with a null OBS, and 01/99 matches no order.
    std::unique_ptr<QStandardItemModel> movements =
        tableModel({"LOJA", "CODIGO_ORCAMENTO", "TIPO", "STATUS_", "OBS"},
                   {{"01", 11, 1, "Pedido Pago", "pago"},
                    {"02", 10, 1, "Pedido Pago", QVariant()},
                    {"01", 11, 2, "Pedido Separado", "separado"},
                    {"01", 99, 1, "Pedido Pago", "sem pedido"}});

    void attach(GridView& grid) {
        grid.setModel(orders.get());
        grid.setColumns({column("LOJA", "Loja"), column("ID", "Pedido", Qt::AlignRight),
                         column("CLIENTE", "Nome"),
                         column("VALOR", "Vr. Liquido", Qt::AlignRight, "#,##0.00")});
        // Detail rows match a master row when the master's LOJA and ID equal the detail's LOJA and
        // CODIGO_ORCAMENTO.
        grid.setDetail(movements.get(), {"LOJA", "ID"}, {"LOJA", "CODIGO_ORCAMENTO"},
                       {column("STATUS_", "Status"), column("OBS", "Observações")});
        // Counts the ID column and sums VALOR, each summary with its own mask.
        grid.setSummaries({{"ID", GridSummaryKind::Count, "#,#00 registros", {}},
                           {"VALOR", GridSummaryKind::Sum, "#,##0.00", {}}});
        // Every cell and summary text goes through traceFormatter, so the tests can see which mask
        // and value reached it.
        grid.setFormatter(traceFormatter);
    }
};
