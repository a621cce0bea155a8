#pragma once
// The tree the grid's view shows: the master model's rows at the top level and, under each
// master row, its detail rows (a caption line first, then the rows of the detail model whose
// key columns equal the master's, or one "no data" line). Summaries and the detail rows of a
// key are computed once after each change of the underlying models, on first use.
#include "platform/widgets/gridlevel.h"

#include <QHash>

class GridTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GridTreeModel(QObject* parent = nullptr);

    const GridLevel& master() const { return master_; }
    const GridLevel& detail() const { return detail_; }

    void setMasterModel(QAbstractItemModel* model);
    void setMasterColumns(const QList<GridColumn>& columns);
    void setDetail(QAbstractItemModel* model, const QStringList& masterKeys,
                   const QStringList& detailKeys, const QList<GridColumn>& columns);
    bool hasDetail() const { return detail_.model() != nullptr; }
    // The view's first column holds the expand buttons when there is a detail level.
    int columnOffset() const { return hasDetail() ? 1 : 0; }

    // Layout changes that keep the rows: the view applies them to its header.
    void setColumnWidth(int column, int width) {
        if (column >= 0 && column < master_.columns().size())
            master_.columns()[column].width = width;
    }
    void setColumnVisible(int column, bool visible) {
        if (column >= 0 && column < master_.columns().size())
            master_.columns()[column].visible = visible;
    }

    void setFormatter(const GridFormatter& formatter);
    void setRowStyleHook(const GridRowStyleHook& hook);
    void setSummaries(const QList<GridSummary>& summaries);
    const QList<GridSummary>& summaries() const { return summaries_; }
    QVariant summaryValue(int index) const;
    QString summaryText(int index) const;
    // The summaries shown under a declared master column, in their order.
    QList<int> summariesUnder(int column) const;

    // Detail-model rows that belong to a master row, in the detail model's order.
    QList<int> detailRows(int masterRow) const;
    // For a view index: the master row, and the detail row (-1 on master rows, caption and
    // "no data" lines).
    int masterRowOf(const QModelIndex& index) const;
    int detailRowOf(const QModelIndex& index) const;
    bool isDetailLine(const QModelIndex& index) const { return index.internalId() != 0; }

    GridRowStyle rowStyle(int masterRow) const;
    void clearStyleCache() const { styleRow_ = -1; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // After every reset of this model; masterChanged tells whether the master rows changed
    // (a detail-only change keeps the master rows, so the view restores what was expanded).
    void resetFinished(bool masterChanged);
    void summariesChanged();

private:
    void connectModel(QAbstractItemModel* model, bool isMaster);
    void beginSourceReset(bool isMaster);
    void endSourceReset();
    void onMasterDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void invalidateDerived(bool master, bool detail);
    void buildDetailIndex() const;
    void computeSummaries() const;

    GridLevel master_;
    GridLevel detail_;
    GridFormatter formatter_;
    GridRowStyleHook styleHook_;
    QStringList masterKeys_;
    QStringList detailKeys_;
    QList<GridSummary> summaries_;

    int resetDepth_ = 0;
    bool resetTouchesMaster_ = false;

    mutable bool detailIndexValid_ = false;
    mutable QHash<QString, QList<int>> detailIndex_;
    mutable bool summariesValid_ = false;
    mutable QList<QVariant> summaryValues_;
    mutable int styleRow_ = -1;
    mutable GridRowStyle styleCache_;
};
