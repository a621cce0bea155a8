#pragma once
// The bar under a grid that moves its current row (first, a page back, one back, one on, a
// page on, last) and tells which row of how many is current, and the narrow column at the
// left of the rows that marks the current line.
#include <QWidget>

class QLabel;
class QToolButton;
class QTreeView;

struct GridNavigatorTexts {
    QString first = QStringLiteral("Primeiro");
    QString priorPage = QStringLiteral("Página anterior");
    QString prior = QStringLiteral("Anterior");
    QString next = QStringLiteral("Próximo");
    QString nextPage = QStringLiteral("Próxima página");
    QString last = QStringLiteral("Último");
    QString record = QStringLiteral("Registro %1 de %2"); // %1 current row, %2 row count
};

class GridNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Move { First, PriorPage, Prior, Next, NextPage, Last };

    explicit GridNavigator(QWidget* parent = nullptr);

    void setTexts(const GridNavigatorTexts& texts);
    GridNavigatorTexts texts() const { return texts_; }
    // Shows `current` (0-based, -1 for none) of `count` rows and enables the moves that lead
    // somewhere.
    void showPosition(int current, int count);
    QToolButton* button(Move move) const;
    QString recordText() const;

    // The row a move leads to from `current` among `count` rows, a page being `pageRows`.
    static int target(Move move, int current, int count, int pageRows);

signals:
    void moveRequested(GridNavigator::Move move);

private:
    void applyTexts();

    GridNavigatorTexts texts_;
    QList<QToolButton*> buttons_;
    QLabel* record_;
    int current_ = -1;
    int count_ = 0;
};

class GridRowIndicator : public QWidget {
    Q_OBJECT
public:
    GridRowIndicator(QTreeView* view, QWidget* parent);
    QSize sizeHint() const override;
    // Vertical centre of the mark in this widget's coordinates, -1 when no line is current.
    int markCentre() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTreeView* view_;
};
