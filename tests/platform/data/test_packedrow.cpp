// Records packed into one block of bytes: every kind of value a dataset holds comes back as it
// went in, however the row was built.
#include "platform/data/kvpackedrow.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ValueCase {
    const char* name;
    QVariant value;
};

const ValueCase kValues[] = {
    {"null", QVariant()},
    {"empty_text", QVariant(QString())},
    {"ascii_text", QVariant(QStringLiteral("PEDIDO 15"))},
    {"latin1_text", QVariant(QStringLiteral("Conceição é ÿ"))},
    {"wider_text", QVariant(QStringLiteral("€ 😀 Ω"))},
    {"long_text", QVariant(QString(300, u'x'))},
    {"integer_min", QVariant(std::numeric_limits<qint64>::min())},
    {"integer_max", QVariant(std::numeric_limits<qint64>::max())},
    {"integer_negative", QVariant(qint64(-1))},
    {"int_kind", QVariant(int(-42))},
    {"double", QVariant(1234.5678)},
    {"double_negative_zero", QVariant(-0.0)},
    {"true", QVariant(true)},
    {"false", QVariant(false)},
    {"date", QVariant(QDate(1899, 12, 30))},
    {"time", QVariant(QTime(23, 59, 59, 999))},
    {"datetime_utc", QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0, 5), Qt::UTC))},
    {"datetime_before_1970", QVariant(QDateTime(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC))},
    {"datetime_local", QVariant(QDateTime(QDate(2024, 3, 10), QTime(2, 30), Qt::LocalTime))},
    {"invalid_date", QVariant(QDate())},
    {"bytes", QVariant(QByteArray("\x00\xff\x01", 3))},
    {"float_kind", QVariant(1.5f)},
    {"string_list", QVariant(QStringList{"a", "b"})},
};

TEST(PackedRow, EveryKindOfValueComesBackAsItWentIn) {
    QVariantList all;
    for (const ValueCase& c : kValues)
        all.append(c.value);
    const PackedRow row(all);
    ASSERT_EQ(row.count(), int(std::size(kValues)));
    for (int i = 0; i < row.count(); ++i) {
        SCOPED_TRACE(kValues[i].name);
        const QVariant back = row.at(i);
        EXPECT_EQ(back.isValid(), kValues[i].value.isValid());
        EXPECT_EQ(back.typeId(), kValues[i].value.typeId());
        EXPECT_EQ(back, kValues[i].value);
    }
    EXPECT_EQ(row.toList(), all);
    EXPECT_FALSE(row.at(row.count()).isValid()); // past the end: NULL
}

TEST(PackedRow, SettingAValueKeepsTheOthersAndEqualRowsHaveEqualBytes) {
    PackedRow row = PackedRow::nulls(3);
    EXPECT_EQ(row.count(), 3);
    row.set(1, QStringLiteral("ANA"));
    row.set(0, qint64(7));
    row.set(2, QStringLiteral("São Paulo — SP"));
    row.set(1, QStringLiteral("ANA MARIA"));
    EXPECT_EQ(row.toList(), (QVariantList{qint64(7), QStringLiteral("ANA MARIA"),
                                          QStringLiteral("São Paulo — SP")}));
    row.set(4, true); // past the end: grows with NULLs
    EXPECT_EQ(row.count(), 5);
    EXPECT_FALSE(row.at(3).isValid());

    const PackedRow same(row.toList());
    EXPECT_EQ(row, same);
    PackedRow other = same;
    other.set(2, QStringLiteral("Rio"));
    EXPECT_NE(row, other);
    EXPECT_TRUE(row.sameAt(1, other));
    EXPECT_FALSE(row.sameAt(2, other));
}

// The builder, as the answer's reader uses it: values in any order, the fast forms of the
// wire's texts, numbers and dates packed as the variants they stand for would be.
TEST(PackedRow, TheBuilderPacksAsTheVariantsWould) {
    PackedRow::Builder b;
    b.start(9);
    b.addDateTime(8, 2024, 6, 15, 13, 45, 1, 500);
    b.addUtf8(0, "ASCII");
    b.addUtf8(1, "Conceição");
    b.addUtf8(2, "€");
    b.addInteger(3, -5);
    b.addDouble(4, 0.1);
    b.addDate(5, 2024, 2, 29);
    b.addTime(6, 8, 0, 0, 1);
    // 7 is never given: NULL.
    const PackedRow built = b.finish();
    const QVariantList expected{QStringLiteral("ASCII"),
                                QStringLiteral("Conceição"),
                                QStringLiteral("€"),
                                qint64(-5),
                                0.1,
                                QDate(2024, 2, 29),
                                QTime(8, 0, 0, 1),
                                QVariant(),
                                QDateTime(QDate(2024, 6, 15), QTime(13, 45, 1, 500), Qt::UTC)};
    EXPECT_EQ(built.toList(), expected);
    EXPECT_EQ(built, PackedRow(expected));

    // A date the wire may carry but the calendar lacks stays an invalid one.
    b.start(1);
    b.addDate(0, 2023, 2, 31);
    EXPECT_FALSE(b.finish().at(0).toDate().isValid());
}

} // namespace
