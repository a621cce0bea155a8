#pragma once
// The engine's preview window: one prepared page at a time with page and zoom controls, from
// which the user prints (through the print dialog) or saves the job as PDF (through the default
// filter).
#include "platform/report/rppage.h"

#include <QDialog>
#include <QList>

class QLabel;
class QScrollArea;
class QSpinBox;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(QList<PreparedPage> pages, QString jobTitle, QWidget* parent = nullptr);

    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return current_; } // from 1
    void goToPage(int page);
    int zoom() const { return zoom_; } // percent
    void setZoom(int percent);
    // The displayed page's picture.
    QPixmap pagePixmap() const;
    // "Página 2 de 5".
    QString pageText() const;

public slots:
    void printJob();
    void saveJob();
    // Saves through the default filter without asking for a name.
    void saveJobTo(const QString& fileName);

private:
    void showCurrent();

    QList<PreparedPage> pages_;
    QString jobTitle_;
    int current_ = 1;
    int zoom_ = 100;
    QScrollArea* scroll_;
    QLabel* view_;
    QLabel* pageLabel_;
    QSpinBox* zoomBox_;
};
