/*
 * Shows a label that showPage rewrites with the page number. The window appears on the first call,
 * and pending non-input events are processed so it repaints during a long job while clicks and
 * keys wait.
 */
#include "platform/report/rpstatus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

ReportStatusWindow::ReportStatusWindow(const QString& title, QWidget* parent)
    : QDialog(parent), label_(new QLabel(this)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    label_->setMinimumWidth(240);
}

void ReportStatusWindow::showPage(const QString& text, int page) {
    label_->setText(QString(text).replace(QLatin1String("%p"), QString::number(page)));
    if (!isVisible())
        show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ReportStatusWindow::text() const {
    return label_->text();
}
