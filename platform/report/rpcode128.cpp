/*
 * Turns a text into Code 128 symbol values, and those values into bar and space widths. encode
 * picks subset B or subset C for each run of characters; a text made only of digits, in even
 * number, goes to encodeC instead. Both encoders end the list with the weighted check value modulo
 * 103 and the stop symbol. moduleWidths looks each value up in the pattern table, and totalModules
 * adds those widths so a caller can size one module to its box.
 */
#include "platform/report/rpcode128.h"

#include "posprinter/util/kvexception.h"

namespace {

// Bar and space widths of the 107 symbols of the Code 128 standard (value 0 to 106).
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The length of the run of digits starting at i.
qsizetype digitRun(const QString& text, qsizetype i) {
    // Counts digits from i until the first non-digit or the end of the text; gives 0 when i is at
    // the end or text[i] is not a digit.
    qsizetype n = 0;
    while (i + n < text.size() && isDigit(text[i + n]))
        ++n;
    return n;
}

// A run of digits is worth subset C from four digits on: it saves more symbols than the
// switch costs.
bool worthC(const QString& text, qsizetype i) {
    return digitRun(text, i) >= 4;
}

QList<int> withCheckAndStop(QList<int> symbols) {
    // The check value is the start value plus each later value times its position. For "AB12345",
    // encode builds 104, 33, 34, 17, 99, 23, 45; the sum is 104+33+68+51+396+115+270 = 1037, and
    // 1037 % 103 = 7.
    int sum = symbols.first();
    for (qsizetype i = 1; i < symbols.size(); ++i)
        sum += symbols[i] * int(i);
    symbols << sum % 103 << kStop;
    return symbols;
}

} // namespace

namespace Code128 {

QList<int> encodeC(const QString& digits) {
    if (digits.isEmpty())
        throw Exception(QStringLiteral("Código de barras vazio"));
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw Exception(QStringLiteral("Código de barras 128C aceita só dígitos: ") + digits);
    // An odd count gets a leading '0' so the digits pair up: "123" becomes "0123", which gives the
    // values 1 and 23. The check is then 105 + 1·1 + 23·2 = 152, and 152 % 103 = 49.
    const QString even = digits.size() % 2 ? QLatin1Char('0') + digits : digits;
    QList<int> symbols{kStartC};
    int sum = kStartC;
    for (qsizetype i = 0; i < even.size(); i += 2) {
        const int value = even[i].digitValue() * 10 + even[i + 1].digitValue();
        // The size of symbols before the append is the value's position, which is its weight in
        // the check sum.
        sum += value * int(symbols.size());
        symbols << value;
    }
    symbols << sum % 103 << kStop;
    return symbols;
}

QList<int> encode(const QString& text) {
    if (text.isEmpty())
        throw Exception(QStringLiteral("Código de barras vazio"));
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            throw Exception(QStringLiteral("Código de barras 128 aceita só texto ASCII: ") + text);
    // A text of digits with an odd count goes through the loop below, so it gets no padding '0'
    // and still decodes as given.
    if (digitRun(text, 0) == text.size() && text.size() % 2 == 0)
        return encodeC(text);
    QList<int> symbols;
    // The code starts straight in subset C when the text opens with four or more digits. "12345"
    // gives start C, 12, 34, a switch to B, and then '5' in subset B.
    bool inC = worthC(text, 0);
    symbols << (inC ? kStartC : kStartB);
    qsizetype i = 0;
    while (i < text.size()) {
        if (inC) {
            if (digitRun(text, i) >= 2) {
                // A run of at least two digits means text[i + 1] exists and is a digit.
                symbols << text[i].digitValue() * 10 + text[i + 1].digitValue();
                i += 2;
                continue;
            }
            symbols << kCodeB;
            inC = false;
        }
        // An odd run worth subset C leaves its first digit in subset B.
        if (worthC(text, i) && digitRun(text, i) % 2 == 0) {
            symbols << kCodeC;
            inC = true;
            continue;
        }
        // In subset B a value is the character's code minus 32; 'A' (65) becomes 33.
        symbols << text[i].unicode() - 32;
        ++i;
    }
    return withCheckAndStop(symbols);
}

// Every value must lie between 0 and 106 to index kPatterns. encode and encodeC produce only
// values in that range.
QList<int> moduleWidths(const QList<int>& symbols) {
    QList<int> widths;
    for (int s : symbols)
        for (const char* p = kPatterns[s]; *p; ++p)
            widths << (*p - '0');
    return widths;
}

int totalModules(const QList<int>& widths) {
    int total = 0;
    for (int w : widths)
        total += w;
    return total;
}

} // namespace Code128
