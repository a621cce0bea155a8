#pragma once
// The small status window shown while a job is laid out or printed ("Printing page 3").
#include <QDialog>

class QLabel;

class ReportStatusWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportStatusWindow(const QString& title, QWidget* parent = nullptr);
    // Shows text with "%p" replaced by the page number and lets the window repaint.
    void showPage(const QString& text, int page);
    QString text() const;

private:
    QLabel* label_;
};
