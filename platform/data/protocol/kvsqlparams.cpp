/*
 * Walks SQL text one position at a time, and at each position skipQuoted first tells whether a
 * string literal, q-quoted literal, quoted identifier or comment starts there. Such a span is
 * copied or blanked as a whole, so a colon inside it is never read as a parameter. Outside those
 * spans, ScanSqlParams turns each ":name" into "?" and records the name, while SqlCodeOnly empties
 * the spans instead. SqlParamNames builds on ScanSqlParams, and every call rescans the text with
 * no shared state.
 */
#include "platform/data/protocol/kvsqlparams.h"

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Index just past the literal, quoted identifier or comment starting at i, or i when none
// starts there.
qsizetype skipQuoted(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        // The quote doubled inside stands for itself.
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                // With 'it''s' the scan steps over the doubled quote and returns just past the
                // final one, so the whole 'it''s' is one span.
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed quote takes the rest of the text.
        return n;
    }
    // After a ":" the "q" is a parameter's name, not the start of a q'...' literal.
    if ((c == u'q' || c == u'Q') && i + 2 < n && s[i + 1] == u'\'' &&
        (i == 0 || (!isIdentChar(s[i - 1]) && s[i - 1] != u':'))) {
        // For q'[a:b]' the closing looked for is "]'", and the span ends just past it; the
        // preceding-character test keeps the q ending a word such as seq' from opening one.
        const QChar close = SqlQuoteClosing(s[i + 2]);
        const qsizetype end = s.indexOf(QString(close) + u'\'', i + 3);
        return end < 0 ? n : end + 2;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        // The database ends this comment at a line feed or a carriage return.
        qsizetype end = i + 2;
        while (end < n && s[end] != u'\n' && s[end] != u'\r')
            ++end;
        // The line break belongs to the comment's span; a comment on the last line runs to the end
        // of the text.
        return end < n ? end + 1 : n;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

} // namespace

// Example: "a = :id and b = ':x'" gives sql "a = ? and b = ':x'" and occurrences ["id"]. A name
// starts with a letter or "_" and goes on with letters, digits, "_" or "$", so ":1" or a lone ":"
// stay as text.
SqlParamScan ScanSqlParams(const QString& sql) {
    SqlParamScan out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped != i) {
            out.sql.append(QStringView(sql).mid(i, skipped - i));
            i = skipped;
            continue;
        }
        if (sql[i] == u':' && i + 1 < n && isIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            // A name used twice is recorded twice, so each "?" keeps its own entry by position.
            out.occurrences.append(sql.mid(i + 1, j - i - 1));
            out.sql.append(u'?');
            i = j;
            continue;
        }
        out.sql.append(sql[i]);
        ++i;
    }
    return out;
}

QString SqlCodeOnly(const QString& sql, bool keepQuotedIdentifiers) {
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped == i) {
            out.append(sql[i++]);
            continue;
        }
        const QChar c = sql[i];
        if (c == u'"')
            out.append(keepQuotedIdentifiers ? QStringView(sql).mid(i, skipped - i)
                                             : QStringView(u"\"\""));
        else if (c == u'-' || c == u'/')
            out.append(u' ');
        else
            out.append(QStringLiteral("''"));
        i = skipped;
    }
    return out;
}

// Example: ":A, :b, :a" gives ["A", "b"]; the first spelling of a name is the one kept.
QStringList SqlParamNames(const QString& sql) {
    QStringList names;
    for (const QString& name : ScanSqlParams(sql).occurrences)
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    return names;
}

QChar SqlQuoteClosing(QChar open) {
    switch (open.unicode()) {
    case '(':
        return u')';
    case '[':
        return u']';
    case '{':
        return u'}';
    case '<':
        return u'>';
    default:
        return open;
    }
}
