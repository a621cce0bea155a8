/*
 * Tests the tag scanner for printer markup. AcharProximaTag finds the next <...> tag from a
 * 1-based start, returns its position or 0, and hands back the tag through an out parameter with
 * ASCII letters lowered. RemoverTags strips tags and keeps stray '<' and '>' as text.
 */
#include "posprinter/util/kvutil_tags.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// The out parameter starts as "stale" to show that it is cleared when no tag is found. A '<'
// followed by another '<' before any '>' is not a tag, so the scan restarts at the later one.
TEST(AcharProximaTag, FindsTheNextTag) {
    struct Case {
        const char* shows;
        const char* text;
        qsizetype start;
        const char* tag;
        qsizetype position;
    } cases[] = {
        {"a lone < before the tag is skipped", "ab<<e>x", 1, "<e>", 4},
        {"no > after the <", "a<b", 1, "", 0},
        {"a lone > is no tag", "a>b", 1, "", 0},
        {"upper-case letters lowered", "<N>", 1, "<n>", 1},
        {"closing tag", "x</CE>", 1, "</ce>", 2},
        {"from a later start", "<n>abc</n>", 2, "</n>", 7},
        {"start on the tag itself", "<n>abc</n>", 7, "</n>", 7},
        {"start past the last tag", "<n>abc</n>", 8, "", 0},
        {"start below 1 counts from the start", "<n>", 0, "<n>", 1},
        {"empty text", "", 1, "", 0},
        {"only ASCII letters lowered", "<\xC9T>", 1, "<\xC9t>", 1},
        {"attributes are part of the tag", "<a b=\"C\">", 1, "<a b=\"c\">", 1},
    };
    for (const Case& c : cases) {
        QByteArray tag = "stale";
        EXPECT_EQ(AcharProximaTag(c.text, c.start, tag), c.position) << c.shows;
        EXPECT_EQ(tag, QByteArray(c.tag)) << c.shows;
    }
}

TEST(AcharProximaTag, ScanLoopVisitsEveryTag) {
    const QByteArray text = "</zera><n>Total</n> <<ad>9,00</ad>";
    QList<QByteArray> tags;
    QByteArray tag;
    // The next start is the position plus the tag's length, which steps past the whole tag. The
    // lone '<' before "<ad>" is skipped.
    for (qsizetype p = AcharProximaTag(text, 1, tag); p > 0;
         p = AcharProximaTag(text, p + tag.size(), tag))
        tags.append(tag);
    EXPECT_EQ(tags, QList<QByteArray>({"</zera>", "<n>", "</n>", "<ad>", "</ad>"}));
}

// Tags come out in one pass. Once "<b>" is taken from "<<b>b>", the leftover "<" and "b>" stay as
// text and are not scanned again.
TEST(RemoverTags, KeepsTheText) {
    EXPECT_EQ(RemoverTags("<n>Total</n>: <ad>9,00</ad>"), "Total: 9,00");
    EXPECT_EQ(RemoverTags("a<<b>c"), "a<c");
    EXPECT_EQ(RemoverTags("a<b<c>d"), "a<bd");
    EXPECT_EQ(RemoverTags("1 < 2"), "1 < 2");
    EXPECT_EQ(RemoverTags("a > b"), "a > b");
    EXPECT_EQ(RemoverTags("<x><y>"), "");
    EXPECT_EQ(RemoverTags(""), "");
    // Removing a tag never joins the text around it into a new tag.
    EXPECT_EQ(RemoverTags("<<b>b>"), "<b>");
}

// Both inputs are large enough that restarting the search at each lone '<' would be quadratic. In
// the second, only the last '<' pairs with the '>'.
TEST(RemoverTags, LongTextIsLinear) {
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += "<n>x</n>";
    EXPECT_EQ(RemoverTags(text), QString(100000, u'x'));
    EXPECT_EQ(RemoverTags(QString(500000, u'<') + u'>'), QString(499999, u'<'));
}

} // namespace
