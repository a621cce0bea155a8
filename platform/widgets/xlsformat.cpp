#include "platform/widgets/xlsformat.h"

#include "posprinter/util/kvutil_formato.h"

#include <QStringList>
#include <QStringView>

namespace {

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

// Index past the quoted text that starts at `i` (past its closing quote, or the end).
qsizetype quotedEnd(QStringView s, qsizetype i) {
    qsizetype j = i + 1;
    while (j < s.size() && s[j] != s[i])
        ++j;
    return j < s.size() ? j + 1 : j;
}

// The text between the quotes that start at `i`.
QStringView quotedText(QStringView s, qsizetype i) {
    const qsizetype end = quotedEnd(s, i);
    const bool closed = end - 1 > i && s[end - 1] == s[i];
    return s.mid(i + 1, end - i - 1 - (closed ? 1 : 0));
}

// Text Excel shows as it stands: in double quotes, a double quote itself escaped outside them.
QString literal(QStringView text) {
    QString out;
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            out += u'"' + run + u'"';
        run.clear();
    };
    for (QChar c : text) {
        if (c == u'"') {
            flush();
            out += QStringLiteral("\\\"");
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

bool isDigitPart(QChar c) {
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Excel's digits for the placeholders: its grouping needs a comma between placeholders, and a
// comma at the end of the integer part would divide by a thousand, so it goes in the usual
// place; a point without decimals would show.
QString digitsCode(const TSecaoMascara& d) {
    QString integer =
        QString(d.casasInteiras - d.minimoInteiras, u'#') + QString(d.minimoInteiras, u'0');
    if (d.agrupa) {
        if (integer.size() < 4)
            integer.prepend(QString(4 - integer.size(), u'#'));
        integer.insert(integer.size() - 3, u',');
    }
    if (d.casasDecimais == 0)
        return integer;
    return integer + u'.' + QString(d.minimoDecimais, u'0') +
           QString(d.casasDecimais - d.minimoDecimais, u'#');
}

// Texts before the first placeholder stay before the digits; all others follow them.
QString numberSection(QStringView section) {
    QString out;
    QString pending;
    bool digitsWritten = false;
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section[i];
        if (isQuote(c)) {
            pending += quotedText(section, i);
            i = quotedEnd(section, i);
            continue;
        }
        if (isDigitPart(c)) {
            if (!digitsWritten) {
                out += literal(pending) + digitsCode(LerSecaoMascara(section));
                pending.clear();
                digitsWritten = true;
            }
        } else {
            pending += c;
        }
        ++i;
    }
    return out + literal(pending);
}

// Letters of a date mask, "am/pm" and its kin first.
QString dateToken(QStringView mask, qsizetype& i) {
    static const std::pair<QLatin1String, QLatin1String> markers[] = {
        {QLatin1String("am/pm"), QLatin1String("AM/PM")},
        {QLatin1String("ampm"), QLatin1String("AM/PM")},
        {QLatin1String("a/p"), QLatin1String("A/P")}};
    for (const auto& [delphi, excel] : markers) {
        if (mask.mid(i, delphi.size()).compare(delphi, Qt::CaseInsensitive) == 0) {
            i += delphi.size();
            return excel;
        }
    }
    const QChar letter = mask[i].toLower();
    qsizetype run = 1;
    while (i + run < mask.size() && mask[i + run].toLower() == letter)
        ++run;
    i += run;
    switch (letter.unicode()) {
    case u'd':
        if (run <= 4)
            return QString(run, u'd');
        return run == 5 ? QStringLiteral("dd/mm/yyyy")
                        : QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy");
    case u'm':
        return QString(qMin<qsizetype>(run, 4), u'm');
    case u'y':
        return run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'h':
        return run == 1 ? QStringLiteral("h") : QStringLiteral("hh");
    case u'n': // minutes
        return run == 1 ? QStringLiteral("m") : QStringLiteral("mm");
    case u's':
        return run == 1 ? QStringLiteral("s") : QStringLiteral("ss");
    case u'z':
        return QStringLiteral("000");
    case u'c':
        return QStringLiteral("dd/mm/yyyy hh:mm:ss");
    case u't':
        return run == 1 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss");
    default:
        break;
    }
    const QString text(run, mask[i - run]);
    return QStringLiteral("/:.- ").contains(text[0]) ? text : literal(text);
}

} // namespace

QString excelNumberFormat(const QString& mask) {
    if (mask.isEmpty())
        return QStringLiteral("General");
    const std::vector<QStringView> parts = SecoesDaMascara(mask);
    QStringList out{numberSection(parts[0])};
    // An empty section takes the first one's form, as the grid does (negatives with a sign).
    if (parts.size() > 1)
        out.append(parts[1].isEmpty() ? u'-' + out[0] : numberSection(parts[1]));
    if (parts.size() > 2 && !parts[2].isEmpty())
        out.append(numberSection(parts[2]));
    return out.join(u';');
}

QString excelDateFormat(const QString& mask) {
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        if (isQuote(mask[i])) {
            out += literal(quotedText(mask, i));
            i = quotedEnd(mask, i);
        } else {
            out += dateToken(mask, i);
        }
    }
    return out;
}
