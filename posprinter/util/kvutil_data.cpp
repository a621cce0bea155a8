/*
 * Converts between TDateTime values and calendar parts, and writes and reads them as text. A
 * TDateTime's whole part counts days from 30/12/1899 and its fraction is the time of day. Encoding
 * goes through daysFromCivil plus kUnixEpoch, adding a millisecond fraction; decoding rounds to
 * the millisecond and goes back through civilFromDays. The Tentar functions return false on bad
 * input, where their plain forms raise EConvertError. Text goes through kvutil_dataformato:
 * formatting uses a regional copy with "/" and ":" fixed, and reading uses the current settings
 * with the date order and separator of an optional format laid over them.
 */
#include "posprinter/util/kvutil_data.h"

#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_regional.h"
#include "posprinter/util/kvutil_texto.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr qint64 kMsPerDay = 86400000;
// Days from 30/12/1899 to 01/01/1970.
constexpr qint64 kUnixEpoch = 25569;
// 01/01/0001 and 31/12/9999 as day counts: the range a date can have.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958466;

// Days since 01/01/1970 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    // For 15/01/2024 the year becomes 2023 and the month is counted from March, so doy =
    // (153*10+2)/5 + 14 = 320; doe is 23*365 + 5 + 320 = 8720, and era 5 then gives 19737.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// The inverse of daysFromCivil: z = 19737 gives back 15/01/2024.
void civilFromDays(qint64 z, int& y, int& m, int& d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<qint64>(yoe) + era * 400 + (m <= 2));
}

// FormatarDataHora keeps its result in a function-local static, so the regional settings are
// copied on its first call only, and later changes to them do not reach formatting.
TFormatoRegional fixedSeparators() {
    TFormatoRegional f = CopiarFormatoRegional();
    f.separadorData = u'/';
    f.separadorHora = u':';
    return f;
}

// The date separator a format asks for: the settings' own unless the format uses another of
// "/", "-" and ".".
QChar separatorOfFormat(const QString& format, QChar current) {
    for (QChar candidate : {QChar(u'/'), QChar(u'-'), QChar(u'.')})
        if (current != candidate && format.contains(candidate))
            return candidate;
    return current;
}

int numberOrZero(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

bool AnoBissexto(int ano) {
    return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
}

int DiasNoMes(int ano, int mes) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return 0;
    return days[mes - 1] + (mes == 2 && AnoBissexto(ano) ? 1 : 0);
}

bool TentarCodificarData(int ano, int mes, int dia, TDateTime& resultado) {
    // The month is checked only through DiasNoMes, which gives 0 for a month outside 1..12, so no
    // day can pass.
    if (ano < 1 || ano > 9999 || dia < 1 || dia > DiasNoMes(ano, mes))
        return false;
    resultado = static_cast<double>(
        daysFromCivil(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) + kUnixEpoch);
    return true;
}

bool TentarCodificarHora(int hora, int minuto, int segundo, int milissegundo,
                         TDateTime& resultado) {
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 ||
        milissegundo < 0 || milissegundo > 999)
        return false;
    const qint64 ms = ((hora * 60LL + minuto) * 60 + segundo) * 1000 + milissegundo;
    resultado = static_cast<double>(ms) / kMsPerDay;
    return true;
}

// Both parts are validated before they are joined. For 29/12/1899 12:00 the date -1 and the time
// 0.5 give -1.5.
bool TentarCodificarDataHora(const TPartesDataHora& p, TDateTime& resultado) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TentarCodificarData(p.ano, p.mes, p.dia, date) ||
        !TentarCodificarHora(p.hora, p.minuto, p.segundo, p.milissegundo, time))
        return false;
    // Before 30/12/1899 the fraction still counts forward from midnight.
    resultado = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime CodificarData(int ano, int mes, int dia) {
    TDateTime d = 0;
    if (!TentarCodificarData(ano, mes, dia, d))
        throw EConvertError(
            TextoNativo(QString::fromUtf8("Argumento inválido para codificar data")));
    return d;
}

TDateTime CodificarHora(int hora, int minuto, int segundo, int milissegundo) {
    TDateTime t = 0;
    if (!TentarCodificarHora(hora, minuto, segundo, milissegundo, t))
        throw EConvertError(
            TextoNativo(QString::fromUtf8("Argumento inválido para codificar hora")));
    return t;
}

TDateTime CodificarDataHora(const TPartesDataHora& partes) {
    // These two calls only raise EConvertError for a bad date or time, and their values are
    // dropped. TentarCodificarDataHora then joins the parts and can no longer fail.
    CodificarData(partes.ano, partes.mes, partes.dia);
    CodificarHora(partes.hora, partes.minuto, partes.segundo, partes.milissegundo);
    TDateTime dt = 0;
    TentarCodificarDataHora(partes, dt);
    return dt;
}

TPartesDataHora DecodificarDataHora(TDateTime valor) {
    TPartesDataHora p;
    if (!std::isfinite(valor) || valor < kFirstDay || valor >= kLastDay)
        return p;
    const auto total = static_cast<qint64>(std::llround(valor * kMsPerDay));
    const qint64 days = total / kMsPerDay; // towards zero: the fraction is the time of day
    // The time comes from the magnitude, matching the subtraction before 1899: -1.5 gives total
    // -129600000, days -1 and ms 43200000, so 29/12/1899 12:00.
    qint64 ms = std::llabs(total) % kMsPerDay;
    civilFromDays(days - kUnixEpoch, p.ano, p.mes, p.dia);
    p.milissegundo = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.segundo = static_cast<int>(ms % 60);
    ms /= 60;
    p.minuto = static_cast<int>(ms % 60);
    p.hora = static_cast<int>(ms / 60);
    return p;
}

int DiaDaSemana(TDateTime valor) {
    // The date is decoded and encoded again rather than truncated, so the weekday follows the same
    // millisecond rounding as the decoded date. The added 7 keeps a negative remainder in range:
    // 45306 (15/01/2024) gives 2, Monday; -1 gives 6, Friday.
    const TPartesDataHora p = DecodificarDataHora(valor);
    const qint64 days =
        daysFromCivil(p.ano, static_cast<unsigned>(p.mes), static_cast<unsigned>(p.dia)) +
        kUnixEpoch;
    // Day 0 was a Saturday.
    return static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
}

TDateTime DataHoraAtual() {
    return DataHoraDeQDateTime(QDateTime::currentDateTime());
}

TDateTime DataHoraDeQDateTime(const QDateTime& valor) {
    if (!valor.isValid())
        return 0;
    const QDate d = valor.date();
    const QTime t = valor.time();
    TDateTime dt = 0;
    TentarCodificarDataHora(
        {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()}, dt);
    return dt;
}

QDateTime QDateTimeDeDataHora(TDateTime valor) {
    const TPartesDataHora p = DecodificarDataHora(valor);
    return QDateTime(QDate(p.ano, p.mes, p.dia),
                     QTime(p.hora, p.minuto, p.segundo, p.milissegundo));
}

QString FormatarDataHora(TDateTime valor, const QString& mascara) {
    static const TFormatoRegional formato = fixedSeparators();
    return FormatarDataHoraComMascara(
        valor, mascara.isEmpty() ? QStringLiteral("DD/MM/YYYY hh:nn:ss") : mascara, formato);
}

QString FormatarData(TDateTime valor, const QString& mascara) {
    // std::trunc cuts towards zero, which also drops the time of a date before 1899 since it sits
    // in the fraction's magnitude. A mask with time fields then shows 00:00.
    return FormatarDataHora(std::trunc(valor),
                            mascara.isEmpty() ? QStringLiteral("DD/MM/YYYY") : mascara);
}

QString DataHoraCompacta(TDateTime valor) {
    return FormatarDataHora(valor, QStringLiteral("yyyymmddhhnnss"));
}

QString TrocarSeparadoresDataHora(const QString& texto, QChar separadorData, QChar separadorHora) {
    QString t = Aparar(texto);
    for (QChar& c : t) {
        if ((c == u'.' || c == u'-' || c == u'/') && c != separadorData)
            c = separadorData;
        else if (c == u':')
            c = separadorHora;
    }
    return t;
}

TDateTime TextoParaDataHora(const QString& texto, const QString& formato) {
    if (texto.isEmpty() || texto == QLatin1String("0"))
        return 0;
    TFormatoRegional f = CopiarFormatoRegional();
    if (!formato.isEmpty()) {
        // The format splits at its first blank into the short date format, which sets the field
        // order, and the short time format. "yyyy-mm-dd hh:nn" under the settings' "/" gives the
        // separator "-", so the text "2024/01/15 10:30" is rewritten to "2024-01-15 10:30" and
        // read year first.
        const qsizetype blank = formato.indexOf(u' ');
        f.formatoDataCurta = Aparar(blank < 0 ? formato : formato.left(blank));
        if (blank >= 0)
            f.formatoHoraCurta = Aparar(formato.mid(blank + 1));
        f.separadorData = separatorOfFormat(formato, f.separadorData);
    }
    return ConverterTextoParaDataHora(
        TrocarSeparadoresDataHora(texto, f.separadorData, f.separadorHora), f);
}

TDateTime TextoCompactoParaDataHora(const QString& texto) {
    // Fields sit at fixed offsets. Missing trailing fields read as 0, so "20240115" is midnight of
    // 15/01/2024, while a missing month or day makes the date invalid and gives 0.
    const QString t = Aparar(texto);
    const TPartesDataHora p{numberOrZero(t.mid(0, 4)),
                            numberOrZero(t.mid(4, 2)),
                            numberOrZero(t.mid(6, 2)),
                            numberOrZero(t.mid(8, 2)),
                            numberOrZero(t.mid(10, 2)),
                            numberOrZero(t.mid(12, 2)),
                            0};
    TDateTime dt = 0;
    return TentarCodificarDataHora(p, dt) ? dt : 0;
}
