/*
 * Holds one function-local ReportTexts that setReportTexts overwrites by copy.
 */
#include "platform/report/rptexts.h"

namespace {

ReportTexts& current() {
    static ReportTexts texts;
    return texts;
}

} // namespace

const ReportTexts& reportTexts() {
    return current();
}

void setReportTexts(const ReportTexts& texts) {
    current() = texts;
}
