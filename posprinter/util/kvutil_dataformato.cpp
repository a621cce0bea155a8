/*
 * Writes TDateTime values as text by a mask and reads text back, both by the rules of one
 * TFormatoRegional. DateTimeWriter decodes the value once and walks the mask token by token,
 * writing numbers, names and regional separators, and expanding the named regional formats.
 * DateTimeScanner moves one position over the text and reads a date, optionally followed by a
 * time, or else a time alone. It takes the field order from the short date format. The public
 * functions build one writer or scanner per call; the converting form raises EConvertError where
 * the Tentar form returns false.
 */
#include "posprinter/util/kvutil_dataformato.h"

#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_texto.h"

#include <QStringView>

namespace {

QChar asciiUpper(QChar c) {
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

bool startsWithNoCase(QStringView text, qsizetype at, QLatin1StringView word) {
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

class DateTimeWriter {
public:
    DateTimeWriter(TDateTime value, const TFormatoRegional& f)
        : value_(value), p_(DecodificarDataHora(value)), f_(f) {}

    QString take() { return std::move(out_); }

    // The formats named by c, ddddd, dddddd, t and tt are expanded inside the mask, two
    // levels deep at most, so a format that names itself cannot recurse forever.
    void append(QStringView fmt) {
        // The mask runs at level 1 and a named format inside it at level 2. A named format met
        // there writes nothing: with the mask "c", a "t" inside formatoDataCurta is skipped.
        if (level_ >= 2)
            return;
        ++level_;
        for (qsizetype i = 0; i < fmt.size();)
            i = token(fmt, i);
        --level_;
    }

private:
    // Handles the token starting at `i`; returns the index after it.
    qsizetype token(QStringView fmt, qsizetype i) {
        const QChar starter = fmt[i++];
        QChar t = asciiUpper(starter);
        if (t >= u'A' && t <= u'Z') {
            // In "hh:mm" the ":" is no letter, so lastToken_ is still H when the m comes.
            // lastToken_ is a member, so it also carries into and out of nested formats.
            if (t == u'M' && lastToken_ == u'H')
                t = u'N';
            lastToken_ = t;
        }
        qsizetype count = 1;
        // Only repeats of the exact starter, case included, join a run: "YYyy" is two two-letter
        // year tokens and writes the two-digit year twice.
        auto run = [&] {
            while (i < fmt.size() && fmt[i] == starter) {
                ++i;
                ++count;
            }
        };
        switch (t.unicode()) {
        case u'Y':
            run();
            count <= 2 ? number(p_.ano % 100, 2) : number(p_.ano, 4);
            break;
        case u'M':
            run();
            // rightJustified pads without cutting, so the widths are minimums. Three m's write the
            // short month name and four or more the long one, indexed from month 1.
            if (count <= 2)
                number(p_.mes, count);
            else
                out_ += count == 3 ? f_.nomesMesesCurtos[p_.mes - 1] : f_.nomesMeses[p_.mes - 1];
            break;
        case u'D':
            run();
            day(count);
            break;
        case u'H':
            run();
            hour(fmt, i, count);
            break;
        case u'N':
            run();
            number(p_.minuto, std::min<qsizetype>(count, 2));
            break;
        case u'S':
            run();
            number(p_.segundo, std::min<qsizetype>(count, 2));
            break;
        case u'Z':
            run();
            // "z" writes the milliseconds unpadded and any longer run pads to 3: 5 ms is "5" or
            // "005".
            number(p_.milissegundo, count == 1 ? 1 : 3);
            break;
        case u'T':
            run();
            append(count == 1 ? f_.formatoHoraCurta : f_.formatoHoraLonga);
            break;
        case u'C':
            run();
            append(f_.formatoDataCurta);
            // Milliseconds are not checked, so midnight plus a few milliseconds prints the date
            // alone.
            if (p_.hora != 0 || p_.minuto != 0 || p_.segundo != 0) {
                out_ += u' ';
                append(f_.formatoHoraLonga);
            }
            break;
        case u'A':
            return amPm(fmt, i, starter);
        case u'/':
            out_ += f_.separadorData;
            break;
        case u':':
            out_ += f_.separadorHora;
            break;
        case u'\'':
        case u'"': {
            // Quoted text is copied without its quotes up to the next quote of the same kind; with
            // none, the rest of the mask is copied.
            const qsizetype end = fmt.indexOf(starter, i);
            out_ += fmt.mid(i, (end < 0 ? fmt.size() : end) - i);
            return end < 0 ? fmt.size() : end + 1;
        }
        default:
            out_ += starter;
        }
        return i;
    }

    void number(int value, qsizetype width) {
        out_ += QString::number(value).rightJustified(width, u'0');
    }

    void day(qsizetype count) {
        const int dow = DiaDaSemana(value_) - 1;
        switch (count) {
        case 1:
        case 2:
            number(p_.dia, count);
            break;
        case 3:
            out_ += f_.nomesDiasCurtos[dow];
            break;
        case 4:
            out_ += f_.nomesDias[dow];
            break;
        case 5:
            append(f_.formatoDataCurta);
            break;
        default:
            append(f_.formatoDataLonga);
        }
    }

    // 12-hour clock when an am/pm marker follows before the next hour token.
    void hour(QStringView fmt, qsizetype from, qsizetype count) {
        // The search goes forward only and stops at the first unquoted a or h. "hh:nn am/pm" turns
        // the 12-hour clock on, while in "am/pm hh" the marker comes first and 15:00 prints as 15.
        bool twelve = false;
        bool quoted = false;
        for (qsizetype j = from; j < fmt.size(); ++j) {
            const QChar c = fmt[j];
            if (c == u'\'' || c == u'"') {
                quoted = !quoted;
            } else if (!quoted && (c == u'a' || c == u'A')) {
                twelve = startsWithNoCase(fmt, j, QLatin1StringView("am/pm")) ||
                         startsWithNoCase(fmt, j, QLatin1StringView("a/p")) ||
                         startsWithNoCase(fmt, j, QLatin1StringView("ampm"));
                break;
            } else if (!quoted && (c == u'h' || c == u'H')) {
                break;
            }
        }
        int h = p_.hora;
        if (twelve)
            h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
        number(h, std::min<qsizetype>(count, 2));
    }

    qsizetype amPm(QStringView fmt, qsizetype i, QChar starter) {
        const qsizetype at = i - 1;
        const bool pm = p_.hora >= 12;
        if (startsWithNoCase(fmt, at, QLatin1StringView("am/pm"))) {
            // "am/pm" copies two letters from the mask, either the first two or the two three
            // places on, so "AM/PM" at 15:00 writes "PM". "a/p" copies one letter and "ampm"
            // writes the regional texts.
            out_ += fmt.mid(pm ? at + 3 : at, 2); // in the case the mask writes it
            return at + 5;
        }
        if (startsWithNoCase(fmt, at, QLatin1StringView("a/p"))) {
            out_ += fmt[pm ? at + 2 : at];
            return at + 3;
        }
        if (startsWithNoCase(fmt, at, QLatin1StringView("ampm"))) {
            out_ += pm ? f_.textoPM : f_.textoAM;
            return at + 4;
        }
        out_ += starter;
        return i;
    }

    TDateTime value_;
    TPartesDataHora p_;
    const TFormatoRegional& f_;
    QString out_;
    QChar lastToken_;
    int level_ = 0;
};

enum class DateOrder { DMY, MDY, YMD };

// The first d, m or y in any case decides: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives YMD. A
// format with none of them reads as MDY.
DateOrder dateOrder(const QString& shortDateFormat) {
    for (QChar c : shortDateFormat) {
        switch (asciiUpper(c).unicode()) {
        case u'D':
            return DateOrder::DMY;
        case u'M':
            return DateOrder::MDY;
        case u'Y':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

class DateTimeScanner {
public:
    DateTimeScanner(QStringView s, const TFormatoRegional& f) : s_(s), f_(f) {}

    bool dateTime(TDateTime& out) {
        TDateTime date = 0;
        TDateTime time = 0;
        // A time after the date needs a blank between them: "15/01/20240" is no date.
        if (date_(date) && (atEnd() || (s_[pos_ - 1] == u' ' && time_(time) && atEnd()))) {
            out = date >= 0 ? date + time : date - time;
            return true;
        }
        pos_ = 0;
        if (time_(time) && atEnd()) {
            out = time;
            return true;
        }
        return false;
    }

private:
    bool atEnd() const { return pos_ >= s_.size(); }

    void blanks() {
        while (pos_ < s_.size() && s_[pos_] == u' ')
            ++pos_;
    }

    // Up to four digits.
    bool number(int& value, int& length) {
        blanks();
        qsizetype i = pos_;
        int n = 0;
        // The loop stops once the value reaches 1000, so "20240" leaves its last 0 unread. Leading
        // zeros keep the value small, so "00015" is read whole. length counts every digit, and
        // date_ uses it for the two-digit-year rule.
        while (i < s_.size() && s_[i] >= u'0' && s_[i] <= u'9' && n < 1000)
            n = n * 10 + (s_[i++].unicode() - u'0');
        if (i == pos_)
            return false;
        length = static_cast<int>(i - pos_);
        value = n;
        pos_ = i;
        return true;
    }

    bool character(QChar c) {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool word(const QString& w) {
        blanks();
        // An empty word never matches; otherwise an empty textoAM would match at every position.
        if (w.isEmpty() || !s_.mid(pos_).startsWith(w, Qt::CaseInsensitive))
            return false;
        pos_ += w.size();
        return true;
    }

    // The year goes into the century of the current year minus janelaSeculo. With a positive
    // window it moves one century on when it falls before that base. In 2024 with window 50 the
    // base is 1974, so 30 becomes 2030 and 80 becomes 1980.
    int twoDigitYear(int year) const {
        const int window = f_.janelaSeculo;
        const int base = DecodificarDataHora(DataHoraAtual()).ano - window;
        year += base / 100 * 100;
        if (window > 0 && year < base)
            year += 100;
        return year;
    }

    bool date_(TDateTime& out) {
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        const QChar sep = f_.separadorData;
        if (!(number(n1, l1) && character(sep) && number(n2, l2)))
            return false;
        const DateOrder order = dateOrder(f_.formatoDataCurta);
        int y = 0, m = 0, d = 0;
        // With a third number the order picks the year, and in YMD the year's length is the first
        // number's. With two numbers the year is the current one; they are read day then month in
        // DMY, and month then day otherwise, so under "yyyy-mm-dd" the text "01-15" is 15 January.
        if (character(sep)) {
            if (!number(n3, l3))
                return false;
            int yearLength = l3;
            switch (order) {
            case DateOrder::MDY:
                y = n3, m = n1, d = n2;
                break;
            case DateOrder::DMY:
                y = n3, m = n2, d = n1;
                break;
            case DateOrder::YMD:
                y = n1, m = n2, d = n3, yearLength = l1;
                break;
            }
            if (yearLength <= 2)
                y = twoDigitYear(y);
        } else {
            y = DecodificarDataHora(DataHoraAtual()).ano;
            if (order == DateOrder::DMY)
                d = n1, m = n2;
            else
                m = n1, d = n2;
        }
        character(sep); // a separator after the year is allowed
        blanks();
        return TentarCodificarData(y, m, d, out);
    }

    bool meridian(int& base) {
        if (word(f_.textoAM) || word(QStringLiteral("AM")))
            base = 0;
        else if (word(f_.textoPM) || word(QStringLiteral("PM")))
            base = 12;
        else
            return false;
        return true;
    }

    bool time_(TDateTime& out) {
        int base = -1;
        meridian(base);
        int hour = 0, minute = 0, second = 0, ms = 0, length = 0;
        if (!number(hour, length))
            return false;
        // Minutes, seconds and milliseconds are each optional, but only in that order, and
        // milliseconds need the regional decimal separator after the seconds. "10" is 10:00.
        if (character(f_.separadorHora)) {
            if (!number(minute, length))
                return false;
            if (character(f_.separadorHora)) {
                if (!number(second, length))
                    return false;
                if (character(f_.separadorDecimal) && !number(ms, length))
                    return false;
            }
        }
        if (base < 0)
            meridian(base);
        if (base >= 0) {
            // With a marker the hour must be 1 to 12: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
            if (hour == 0 || hour > 12)
                return false;
            hour = (hour == 12 ? 0 : hour) + base;
        }
        blanks();
        return TentarCodificarHora(hour, minute, second, ms, out);
    }

    QStringView s_;
    const TFormatoRegional& f_;
    qsizetype pos_ = 0;
};

} // namespace

QString FormatarDataHoraComMascara(TDateTime valor, const QString& mascara,
                                   const TFormatoRegional& formato) {
    DateTimeWriter w(valor, formato);
    w.append(mascara);
    return w.take();
}

bool TentarConverterTextoParaDataHora(const QString& texto, const TFormatoRegional& formato,
                                      TDateTime& resultado) {
    return DateTimeScanner(texto, formato).dateTime(resultado);
}

TDateTime ConverterTextoParaDataHora(const QString& texto, const TFormatoRegional& formato) {
    TDateTime dt = 0;
    if (!TentarConverterTextoParaDataHora(texto, formato, dt))
        throw EConvertError(
            TextoNativo(QString::fromUtf8("'%1' não é uma data e hora válida").arg(texto)));
    return dt;
}
