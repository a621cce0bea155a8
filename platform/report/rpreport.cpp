#include "platform/report/rpreport.h"

#include "platform/report/rpengine.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpprinter.h"
#include "platform/report/rpstatus.h"

Report::Report(QString name)
    : ReportSection(std::move(name)),
      pageBand_(std::make_unique<ReportBand>(this, BandType::Header, QStringLiteral("page"), 0)) {}

Report::~Report() = default;

void Report::setLandscape(bool landscape) {
    if (landscape != isLandscape())
        pageSize.transpose();
}

void Report::setParam(const QString& name, const QString& value) {
    params_.insert(name.toUpper(), value);
}

QString Report::param(const QString& name) const {
    return params_.value(name.toUpper());
}

void Report::prepare() {
    pages_ = ReportEngine(this).run();
}

QString Report::format(const QVariant& value, const QString& displayFormat) const {
    return formatter ? formatter(value, displayFormat) : reportFormatter()(value, displayFormat);
}

double Report::bodyWidth() const {
    return pageSize.width() - mmToPx(margins.left) - mmToPx(margins.right);
}

void Report::previewModal(QWidget* parent) {
    if (pages_.isEmpty())
        prepare();
    ReportPreview preview(pages_, title, parent);
    preview.setWindowTitle(previewCaption);
    if (previewMaximized)
        preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

bool Report::print(QWidget* parent) {
    if (pages_.isEmpty())
        prepare();
    return reportPrinter().print(pages_, title, printDialog, parent);
}
