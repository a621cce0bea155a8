/*
 * A modal dialog that shows one prepared page at a time as a pixmap inside a scroll area. It has
 * first, previous, next and last buttons, a zoom box, and print, save and close buttons.
 * Navigation and zoom both clamp their input, store it in current_ or zoom_, and call showCurrent,
 * which re-renders the current page at the screen's pixel ratio. Printing goes to the shared
 * report printer through its dialog. Saving copies the default PDF filter, fills in the file name
 * and, when it is empty, the title. Errors from printing or saving are shown in a message box
 * instead of propagating.
 */
#include "platform/report/rppreview.h"

#include "platform/report/rppdf.h"
#include "platform/report/rpprinter.h"
#include "platform/report/rptexts.h"
#include "posprinter/util/kvexception.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

ReportPreview::ReportPreview(QList<PreparedPage> pages, QString jobTitle, QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), jobTitle_(std::move(jobTitle)) {
    setModal(true);
    auto* bar = new QHBoxLayout;
    const ReportTexts& texts = reportTexts();
    // Each button is parented to the dialog and connected with the dialog as context. autoDefault
    // is off, so pressing Enter does not fire whichever button had focus last.
    auto button = [this, bar](const QString& text, const QString& tip, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("|<"), texts.firstPage, [this] { goToPage(1); });
    // Out-of-range targets such as page 0 are clamped by goToPage, so the buttons need no checks
    // of their own.
    button(QStringLiteral("<"), texts.priorPage, [this] { goToPage(current_ - 1); });
    pageLabel_ = new QLabel(this);
    bar->addWidget(pageLabel_);
    button(QStringLiteral(">"), texts.nextPage, [this] { goToPage(current_ + 1); });
    button(QStringLiteral(">|"), texts.lastPage, [this] { goToPage(pageCount()); });
    zoomBox_ = new QSpinBox(this);
    // This is the same 25–400 range that setZoom clamps to.
    zoomBox_->setRange(25, 400);
    zoomBox_->setSingleStep(25);
    zoomBox_->setSuffix(QStringLiteral(" %"));
    zoomBox_->setValue(zoom_);
    // setZoom writes the value back to the box. An unchanged value emits no signal, and setZoom
    // returns early on it anyway, so this does not loop.
    connect(zoomBox_, &QSpinBox::valueChanged, this, [this](int z) { setZoom(z); });
    auto* zoomLabel = new QLabel(texts.zoom, this);
    zoomLabel->setBuddy(zoomBox_);
    bar->addWidget(zoomLabel);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    button(texts.print, QString(), &ReportPreview::printJob);
    button(texts.save, QString(), &ReportPreview::saveJob);
    button(texts.close, QString(), &QDialog::reject);

    // The label is unparented here; setWidget below hands its ownership to the scroll area.
    view_ = new QLabel;
    view_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    resize(900, 1000);
    // This renders page 1, or clears the view when there are no pages.
    showCurrent();
}

void ReportPreview::goToPage(int page) {
    // The upper bound is kept at least 1, so an empty preview stays on page 1. With 5 pages, 9
    // becomes 5 and 0 becomes 1.
    const int clamped = qBound(1, page, qMax(1, pageCount()));
    if (clamped == current_)
        return;
    current_ = clamped;
    showCurrent();
}

void ReportPreview::setZoom(int percent) {
    const int clamped = qBound(25, percent, 400);
    if (clamped == zoom_)
        return;
    zoom_ = clamped;
    // This keeps the box in step when the zoom is set from code.
    zoomBox_->setValue(zoom_);
    showCurrent();
}

QString ReportPreview::pageText() const {
    // With no pages the label reads 0 of 0.
    return reportTexts().pageOf.arg(pageCount() ? current_ : 0).arg(pageCount());
}

QPixmap ReportPreview::pagePixmap() const {
    return view_->pixmap();
}

void ReportPreview::showCurrent() {
    pageLabel_->setText(pageText());
    if (pages_.isEmpty()) {
        view_->clear();
        return;
    }
    // The page is rendered at devicePixelRatioF times the zoomed resolution and then tagged with
    // that ratio, so it stays sharp at its logical size on high-density screens. 150 % on a 2×
    // screen renders at 3 × kReportDpi.
    const double dpi = kReportDpi * zoom_ / 100.0 * devicePixelRatioF();
    // current_ counts from 1, while the list counts from 0.
    QPixmap pixmap = QPixmap::fromImage(renderReportPageImage(pages_[current_ - 1], dpi));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    view_->setPixmap(pixmap);
}

void ReportPreview::printJob() {
    try {
        // true asks for the print dialog; a cancelled dialog simply returns.
        reportPrinter().print(pages_, jobTitle_, true, this);
    } catch (const Exception& e) {
        QMessageBox::critical(this, windowTitle(), e.message());
    }
}

void ReportPreview::saveJob() {
    const ReportPdfFilter* filter = defaultReportFilter();
    const QString name =
        QFileDialog::getSaveFileName(this, reportTexts().save, filter->fileName,
                                     filter->displayName + QStringLiteral(" (*.pdf)"));
    if (name.isEmpty())
        return;
    try {
        saveJobTo(name);
    } catch (const Exception& e) {
        QMessageBox::critical(this, windowTitle(), e.message());
    }
}

void ReportPreview::saveJobTo(const QString& fileName) {
    // This is a copy, so the file name and title set here never change the shared default filter.
    ReportPdfFilter filter = *defaultReportFilter();
    filter.fileName = fileName;
    // A title already set in the default filter takes precedence over the job title.
    if (filter.title.isEmpty())
        filter.title = jobTitle_;
    filter.writePages(pages_);
}
