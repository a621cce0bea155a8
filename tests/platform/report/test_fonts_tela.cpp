// The screens' font alone first, as the program starts: Tahoma resolves to the compiled-in
// stand-in while the reports' names stay unmapped; the reports' registration adds the rest.
// A program of its own, so that nothing registered the fonts before.
#include "platform/report/rpfonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

QString family(const char* requested) {
    return QFontInfo(QFont(QString::fromLatin1(requested))).family();
}

} // namespace

TEST(FontsTela, TheScreensFontFirstTheReportsFontsWhenAsked) {
    registerScreenFonts();
    registerScreenFonts(); // a second call does nothing
    EXPECT_EQ(family("Tahoma"), "Tahoma");
    for (const char* reportName : {"Arial", "Arial Narrow", "Times New Roman", "Courier New"})
        EXPECT_FALSE(family(reportName).startsWith("Liberation")) << reportName;
    registerReportFonts();
    EXPECT_EQ(family("Arial"), "Liberation Sans");
    EXPECT_EQ(family("Courier New"), "Liberation Mono");
    EXPECT_EQ(family("Tahoma"), "Tahoma");
    registerScreenFonts(); // after the reports' fonts, nothing
    EXPECT_EQ(family("Arial Narrow"), "Liberation Sans Narrow");
}
