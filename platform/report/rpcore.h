#pragma once
// Units and value types shared by the report engine. Every position and size of a report is in
// report pixels: 1/96 inch, so a template designed in screen pixels (A4 portrait is 794 x 1123)
// uses its numbers as they are and a layout in inches or millimetres converts them once.
#include <QColor>
#include <QString>

#include <cmath>

constexpr double kReportDpi = 96.0;

inline double inchToPx(double inches) {
    return inches * kReportDpi;
}
inline double mmToPx(double mm) {
    return mm * kReportDpi / 25.4;
}
inline double pxToMm(double px) {
    return px * 25.4 / kReportDpi;
}

// A font as a report designer sets it: a family name (Windows names are mapped to the
// program's fonts, see rpfonts.h), a size in points and the styles.
struct ReportFont {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    // Templates may give character heights in pixels (96 per inch).
    void setPixelHeight(double px) { size = px * 72.0 / kReportDpi; }
    double pixelHeight() const { return size * kReportDpi / 72.0; }

    bool operator==(const ReportFont&) const = default;
};

// Page margins in millimetres.
struct ReportMargins {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

// A pen for rules, frames and lines; width in report pixels.
struct ReportPen {
    QColor color = Qt::black;
    double width = 1;
    Qt::PenStyle style = Qt::SolidLine;

    bool operator==(const ReportPen&) const = default;
};
