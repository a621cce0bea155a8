#pragma once
// Prepared INSERTs for bulk loading: values are given column by column in the table order
// named at construction, then done() writes the row.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <string>

#include "server/fbclient.h"

class Rows {
public:
    Rows(FbTransaction& tr, const char* table, std::initializer_list<const char*> columns);

    Rows& s(const QString& value); // a null QString writes NULL
    Rows& i(qint64 value);
    Rows& d(double value);
    Rows& date(const QDate& value);       // invalid: NULL
    Rows& ts(const QDateTime& value);     // invalid: NULL
    Rows& bytes(const QByteArray& value); // BLOB
    Rows& null();
    void done();
    int count() const { return count_; }

private:
    int next();
    FbStatement stmt_;
    int column_ = 0;
    int count_ = 0;
};
