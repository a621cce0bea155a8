/*
 * Presents a grid as a two-level tree. Each top-level row is a master row; when a detail is set,
 * it gets child lines made of a caption line and then the detail rows whose key matches its own.
 * Each change of a source model's shape goes through beginSourceReset and endSourceReset, which
 * nest by a depth counter and become one reset of this model. That reset resolves the fields again
 * and drops the cached summaries and detail index. Summaries, the detail index and one row's style
 * are computed lazily in mutable members and rebuilt after invalidateDerived.
 */
#include "platform/widgets/gridmodel.h"

#include <QBrush>

namespace {

constexpr int kCaptionLine = 0; // first line under an expanded master row

} // namespace

GridTreeModel::GridTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    // Both levels point at the one formatter_ member, so setFormatter reaches both without setting
    // the pointers again.
    master_.setFormatter(&formatter_);
    detail_.setFormatter(&formatter_);
}

void GridTreeModel::connectModel(QAbstractItemModel* model, bool isMaster) {
    if (!model)
        return;
    auto begin = [this, isMaster] { beginSourceReset(isMaster); };
    auto end = [this] { endSourceReset(); };
    // Any change of shape rebuilds the tree; the view restores what it can afterwards.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(model, &QAbstractItemModel::modelReset, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(model, &QAbstractItemModel::rowsInserted, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(model, &QAbstractItemModel::rowsRemoved, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
    connect(model, &QAbstractItemModel::rowsMoved, this, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
    connect(model, &QAbstractItemModel::columnsInserted, this, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
    connect(model, &QAbstractItemModel::columnsRemoved, this, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, begin);
    connect(model, &QAbstractItemModel::columnsMoved, this, end);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
    connect(model, &QAbstractItemModel::layoutChanged, this, end);
    // This signal and destroyed come with no matching about-to signal, so both halves run at once.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [begin, end] {
        begin();
        end();
    });
    connect(model, &QObject::destroyed, this, [begin, end] {
        begin();
        end();
    });
    if (isMaster) {
        // A master value change keeps the tree's shape and only drops the derived caches.
        connect(model, &QAbstractItemModel::dataChanged, this, &GridTreeModel::onMasterDataChanged);
    } else {
        // A detail value may be a key column: the rows of each master are found again.
        connect(model, &QAbstractItemModel::dataChanged, this, [begin, end] {
            begin();
            end();
        });
    }
}

void GridTreeModel::beginSourceReset(bool isMaster) {
    // The flag sticks across nested calls: one master change among several makes the whole reset
    // count as a master change.
    resetTouchesMaster_ = resetTouchesMaster_ || isMaster;
    // Only the outermost call starts a reset, so overlapping source signals give the view a single
    // reset.
    if (resetDepth_++ == 0)
        beginResetModel();
}

void GridTreeModel::endSourceReset() {
    // An end without a begin is ignored, and only the outermost end finishes the reset.
    if (resetDepth_ == 0 || --resetDepth_ > 0)
        return;
    // Fields are resolved before the view is told, so its first reads after endResetModel already
    // use the new model columns.
    master_.resolveFields();
    detail_.resolveFields();
    invalidateDerived(resetTouchesMaster_, true);
    const bool masterChanged = resetTouchesMaster_;
    // The flag is cleared before any signal goes out, so a reset started from a slot begins with a
    // clean flag.
    resetTouchesMaster_ = false;
    endResetModel();
    emit resetFinished(masterChanged);
}

void GridTreeModel::onMasterDataChanged(const QModelIndex& topLeft,
                                        const QModelIndex& bottomRight) {
    invalidateDerived(true, false);
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // Source columns do not match the tree's columns, so the full width of the changed rows is
    // reported.
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
}

void GridTreeModel::invalidateDerived(bool master, bool detail) {
    if (master) {
        summariesValid_ = false;
        // The master keys may have changed too.
        detailIndexValid_ = false;
        emit summariesChanged();
    }
    if (detail)
        detailIndexValid_ = false;
    styleRow_ = -1;
}

void GridTreeModel::setMasterModel(QAbstractItemModel* model) {
    // The whole swap is one reset; all of the old model's connections to this model are dropped
    // before the new one is connected.
    beginSourceReset(true);
    if (master_.model())
        master_.model()->disconnect(this);
    master_.setModel(model);
    connectModel(model, true);
    endSourceReset();
}

void GridTreeModel::setMasterColumns(const QList<GridColumn>& columns) {
    beginSourceReset(true);
    master_.setColumns(columns);
    endSourceReset();
}

void GridTreeModel::setDetail(QAbstractItemModel* model, const QStringList& masterKeys,
                              const QStringList& detailKeys, const QList<GridColumn>& columns) {
    // This counts as a master change, because the child lines of every master row change with the
    // detail.
    beginSourceReset(true);
    if (detail_.model())
        detail_.model()->disconnect(this);
    detail_.setModel(model);
    detail_.setColumns(columns);
    masterKeys_ = masterKeys;
    detailKeys_ = detailKeys;
    connectModel(model, false);
    endSourceReset();
}

void GridTreeModel::setFormatter(const GridFormatter& formatter) {
    formatter_ = formatter;
    invalidateDerived(true, false);
    // Any shown text may change with the formatter, so every top-level cell is reported; with no
    // rows nothing is reported.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridTreeModel::setRowStyleHook(const GridRowStyleHook& hook) {
    styleHook_ = hook;
    styleRow_ = -1;
}

void GridTreeModel::setSummaries(const QList<GridSummary>& summaries) {
    summaries_ = summaries;
    summariesValid_ = false;
    emit summariesChanged();
}

void GridTreeModel::computeSummaries() const {
    summaryValues_.clear();
    const int rows = master_.rowCount();
    struct Accumulator {
        int column = -1;
        long double sum = 0;
        bool any = false;
    };
    QList<Accumulator> sums;
    for (const GridSummary& summary : summaries_) {
        Accumulator a;
        if (summary.kind == GridSummaryKind::Sum)
            a.column = master_.modelColumn(summary.field);
        sums.append(a);
    }
    // One pass over the rows for every sum: this runs over the whole list after each load.
    QAbstractItemModel* model = master_.model();
    for (int r = 0; r < rows; ++r) {
        for (Accumulator& a : sums) {
            if (a.column < 0)
                continue;
            const QVariant v = model->data(model->index(r, a.column), Qt::EditRole);
            if (gridValueIsNull(v))
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            // Null values and values that do not convert to a number are skipped: 10, null, "x"
            // and 2.5 sum to 12.5, while a count over the same rows gives 4.
            if (ok) {
                a.sum += d;
                a.any = true;
            }
        }
    }
    for (int i = 0; i < summaries_.size(); ++i) {
        if (summaries_[i].kind == GridSummaryKind::Count)
            summaryValues_.append(QVariant(qlonglong(rows)));
        else
            summaryValues_.append(sums[i].any ? QVariant(double(sums[i].sum)) : QVariant());
    }
    summariesValid_ = true;
}

QVariant GridTreeModel::summaryValue(int index) const {
    if (!summariesValid_)
        computeSummaries();
    // An index outside the summaries gives an invalid value.
    return summaryValues_.value(index);
}

QString GridTreeModel::summaryText(int index) const {
    if (index < 0 || index >= summaries_.size())
        return {};
    return master_.formatValue(summaryValue(index), summaries_[index].format);
}

QList<int> GridTreeModel::summariesUnder(int column) const {
    QList<int> result;
    for (int i = 0; i < summaries_.size(); ++i) {
        // A summary is shown under the column it names; when it names none, it is shown under its
        // field's column.
        const QString& shownUnder =
            summaries_[i].column.isEmpty() ? summaries_[i].field : summaries_[i].column;
        if (master_.columnIndex(shownUnder) == column)
            result.append(i);
    }
    return result;
}

void GridTreeModel::buildDetailIndex() const {
    detailIndex_.clear();
    const QList<int> keyColumns = detail_.modelColumns(detailKeys_);
    const int rows = detail_.rowCount();
    detailIndex_.reserve(rows);
    // Detail rows are grouped by their joined key text, in model order, so each master row costs
    // one hash lookup.
    for (int r = 0; r < rows; ++r)
        detailIndex_[detail_.keyOf(r, keyColumns)].append(r);
    detailIndexValid_ = true;
}

QList<int> GridTreeModel::detailRows(int masterRow) const {
    if (!hasDetail() || masterRow < 0 || masterRow >= master_.rowCount())
        return {};
    if (!detailIndexValid_)
        buildDetailIndex();
    // The master key is joined the same way, so masterKeys_ and detailKeys_ pair by position and
    // match by text: master ID 10 finds the detail rows whose key reads "10".
    return detailIndex_.value(master_.keyOf(masterRow, master_.modelColumns(masterKeys_)));
}

int GridTreeModel::masterRowOf(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    // Top-level indexes carry internal id 0; child lines carry their master row plus one.
    return index.internalId() == 0 ? index.row() : int(index.internalId() - 1);
}

int GridTreeModel::detailRowOf(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0 || index.row() == kCaptionLine)
        return -1;
    // Line n holds detail row n - 1; the caption line and the empty line after the last detail row
    // give -1.
    return detailRows(masterRowOf(index)).value(index.row() - 1, -1);
}

GridRowStyle GridTreeModel::rowStyle(int masterRow) const {
    if (!styleHook_)
        return {};
    // Only the last row asked for is cached; the hook fills a fresh default style each time the
    // row changes.
    if (styleRow_ != masterRow) {
        styleCache_ = {};
        styleHook_(masterRow, styleCache_);
        styleRow_ = masterRow;
    }
    return styleCache_;
}

QModelIndex GridTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    if (parent.internalId() != 0)
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GridTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int GridTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return master_.rowCount();
    // A master row with a detail gets the caption line plus its rows, or plus one empty line: 3
    // detail rows give 4 lines, and none gives 2.
    if (parent.internalId() != 0 || !hasDetail())
        return 0;
    // The caption line, then the rows, or one line saying there are none.
    return 1 + std::max<int>(1, detailRows(parent.row()).size());
}

int GridTreeModel::columnCount(const QModelIndex&) const {
    return columnOffset() + int(master_.columns().size());
}

bool GridTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return master_.rowCount() > 0;
    // With a detail, every master row can expand, even one with no detail rows.
    return parent.internalId() == 0 && hasDetail();
}

QVariant GridTreeModel::data(const QModelIndex& index, int role) const {
    // Only master cells carry data here; child lines return nothing.
    if (!index.isValid() || index.internalId() != 0)
        return {};
    const int column = index.column() - columnOffset();
    if (column < 0 || column >= master_.columns().size())
        return {};
    const GridColumn& declared = master_.columns()[column];
    switch (role) {
    case Qt::DisplayRole:
        return master_.displayText(index.row(), column);
    case Qt::DecorationRole: {
        const QIcon icon = master_.icon(index.row(), column);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(declared.alignment | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        // A colour from the row style hook wins over the column's own colour.
        const QColor colour = rowStyle(index.row()).foreground;
        if (colour.isValid())
            return QBrush(colour);
        return declared.foreground.isValid() ? QVariant(QBrush(declared.foreground)) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QColor colour = rowStyle(index.row()).background;
        if (colour.isValid())
            return QBrush(colour);
        return declared.background.isValid() ? QVariant(QBrush(declared.background)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const int column = section - columnOffset();
    if (orientation != Qt::Horizontal || column < 0 || column >= master_.columns().size())
        return {};
    const GridColumn& declared = master_.columns()[column];
    if (role == Qt::DisplayRole)
        return declared.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(declared.headerAlignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags GridTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without a detail, master rows tell views that they never have children.
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable |
               (hasDetail() ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
    const Qt::ItemFlags line = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Only real detail rows can be selected; the caption line and the empty line cannot.
    return detailRowOf(index) >= 0 ? line | Qt::ItemIsSelectable : line;
}
