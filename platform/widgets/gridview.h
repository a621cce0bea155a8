#pragma once
// A read-only grid over a table model: declared columns, footer summaries, an optional detail
// level whose rows open under each master row, the empty-list text, per-row colours, a
// context-menu hook, and on demand a row indicator and a navigator bar. It keeps no per-row widgets
// and no per-row state, so a list of 100,000 rows loads in one pass (the footer sums) and paints
// only what is on screen.
#include "platform/widgets/gridnavigator.h"
#include "platform/widgets/gridtypes.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QTreeView;
class GridTreeModel;
class GridTreeView;
class GridFooter;

class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // The models are not owned; they outlive the grid or are detached first.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setSummaries(const QList<GridSummary>& summaries);
    QList<GridSummary> summaries() const;

    // The detail level: rows of `model` whose `detailKeys` equal the master row's `masterKeys`.
    void setDetail(QAbstractItemModel* model, const QStringList& masterKeys,
                   const QStringList& detailKeys, const QList<GridColumn>& columns);
    bool hasDetail() const;
    QList<GridColumn> detailColumns() const;

    void setFormatter(const GridFormatter& formatter);
    void setRowStyleHook(const GridRowStyleHook& hook);
    // Called with the global position of a right click, after the clicked row became current.
    void setContextMenuHook(const std::function<void(const QPoint& globalPos)>& hook);
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }
    // Both hidden until asked for.
    void setRowIndicatorVisible(bool visible);
    bool isRowIndicatorVisible() const;
    void setNavigatorVisible(bool visible);
    bool isNavigatorVisible() const;
    void setNavigatorTexts(const GridNavigatorTexts& texts);
    GridNavigator* navigator() const { return navigator_; }
    GridRowIndicator* rowIndicator() const { return indicator_; }

    int rowCount() const;
    QVariant value(int row, const QString& field) const;
    QString displayText(int row, const QString& field) const;
    QVariant summaryValue(int index) const;
    QString summaryText(int index) const;
    QString footerText(const QString& field) const;   // summaries shown under a column
    QRect footerTextArea(const QString& field) const; // where they are drawn, in the footer

    QList<int> detailRows(int masterRow) const;
    QVariant detailValue(int detailRow, const QString& field) const;
    QString detailDisplayText(int detailRow, const QString& field) const;
    void setExpanded(int masterRow, bool expanded);
    bool isExpanded(int masterRow) const;

    int currentRow() const;       // master row of the focused line, -1 when none
    int currentDetailRow() const; // detail-model row of the focused line, -1 on a master row
    void setCurrentRow(int row);

    QTreeView* view() const;
    const GridTreeModel& treeModel() const { return *tree_; }

signals:
    void currentRowChanged(int row);
    // A master row opened: its detail rows are on screen (also when a reset gives it back open).
    void rowExpanded(int row);
    void rowDoubleClicked(int row);
    void detailRowDoubleClicked(int masterRow, int detailRow);

private:
    void applyColumnLayout();
    void onResetFinished(bool masterChanged);
    void onCurrentChanged();
    void moveTo(GridNavigator::Move move);
    int pageRows() const;

    struct SavedPosition {
        int row = -1;
        int line = -1; // line under the master row, -1 for the master row itself
        int scroll = 0;
    };

    GridTreeModel* tree_;
    GridTreeView* view_;
    GridFooter* footer_;
    GridRowIndicator* indicator_;
    GridNavigator* navigator_;
    QString emptyText_;
    QSet<int> expanded_;
    SavedPosition saved_;
    int lastCurrentRow_ = -1;
};
