#pragma once
// The values of one record packed into one block of bytes. A dataset of a hundred thousand
// orders holds millions of values: as variants, each string and each list cost a heap block of
// their own and a record some 2 KB; packed, a record costs little more than its text.
//
// Each value is a tag and its bytes, in field order: text as Latin-1 when every character fits
// (one byte each), else UTF-16; whole numbers as variable-length integers; dates, times and
// time stamps as numbers; any other kind of value through QDataStream. The packing of equal
// values is the same, so rows compare by their bytes.
#include <QByteArray>
#include <QVariant>
#include <QVariantList>

#include <string_view>
#include <vector>

class PackedRow {
public:
    PackedRow() = default;
    explicit PackedRow(const QVariantList& values);
    // `count` NULL values.
    static PackedRow nulls(int count);

    // Whether the row holds no values at all (an empty "original" of an unchanged record).
    bool isEmpty() const { return bytes_.isEmpty(); }
    void clear() { bytes_.clear(); }
    int count() const;
    // Value i (a NULL when the row has fewer values).
    QVariant at(int i) const;
    void set(int i, const QVariant& value);
    QVariantList toList() const;
    // Whether value i is the same in both rows.
    bool sameAt(int i, const PackedRow& other) const;

    bool operator==(const PackedRow& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const PackedRow& other) const { return bytes_ != other.bytes_; }

    // Builds a row from values that come in any order (an answer's columns are not in the
    // order of the dataset's fields); a value not given is NULL.
    class Builder {
    public:
        // Starts a row of `count` values.
        void start(int count);
        void addNull(int i);
        // Text given as UTF-8 bytes.
        void addUtf8(int i, std::string_view utf8);
        void addInteger(int i, qint64 value);
        void addDouble(int i, double value);
        void addBool(int i, bool value);
        void addDate(int i, int year, int month, int day);
        void addTime(int i, int hour, int minute, int second, int msec);
        void addDateTime(int i, int year, int month, int day, int hour, int minute, int second,
                         int msec);
        void addBytes(int i, std::string_view bytes);
        void add(int i, const QVariant& value);
        PackedRow finish();

    private:
        struct Slot {
            qsizetype at = -1;
            qsizetype size = 0;
        };
        QByteArray& slot(int i);
        void endSlot(int i);

        QByteArray scratch_;
        std::vector<Slot> slots_;
    };

private:
    friend class Builder;
    // The start of value i and the end of the row, as offsets into bytes_.
    qsizetype offsetOf(int i) const;
    qsizetype sizeAt(qsizetype at) const;

    QByteArray bytes_;
};
