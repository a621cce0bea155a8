/*
 * Turns an amount into Brazilian Portuguese words, takes the bank code from a CMC7 line, and keeps
 * the per-bank cheque layouts. ValorPorExtenso splits the amount into reais and centavos. Inteiro
 * writes the reais as groups of three digits, each written by Centena from the word tables, and
 * joins them. Centena also writes the centavos. TKvPosCheques keeps one layout per bank, in the
 * order the banks were first added, and that order decides the fallback that Achar returns.
 */
#include "posprinter/kvposprinter_cheque.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by value, 0 to 19: the numbers below twenty are single words, so Centena takes any
// remainder under 20 straight from here. Index 0 is empty and is never used, because a zero
// remainder adds no word.
const char* const kUnidades[] = {"",       "um",        "dois",      "três",    "quatro",
                                 "cinco",  "seis",      "sete",      "oito",    "nove",
                                 "dez",    "onze",      "doze",      "treze",   "catorze",
                                 "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Entries 0 and 1 are empty: remainders below 20 never reach this table.
const char* const kDezenas[] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// The tables are UTF-8 because of accented words such as "três" and "milhão", so they cannot go
// through a Latin-1 conversion.
QString Palavra(const char* texto) {
    return QString::fromUtf8(texto);
}

// 1 to 999 in words.
QString Centena(int n) {
    // A bare 100 is "cem"; every other hundred-plus number takes kCentenas, so 101 becomes "cento
    // e um".
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes << Palavra(kCentenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        partes << Palavra(kDezenas[resto / 10]);
        if (resto % 10 != 0)
            partes << Palavra(kUnidades[resto % 10]);
    } else if (resto > 0) {
        partes << Palavra(kUnidades[resto]);
    }
    // All parts are joined by "e". For example, 345 gives "trezentos", "quarenta" and "cinco",
    // which become "trezentos e quarenta e cinco".
    return partes.join(QStringLiteral(" e "));
}

struct Escala {
    const char* singular;
    const char* plural;
};
// Groups of three digits from the lowest: units, thousands, millions, billions.
constexpr Escala kEscalas[] = {
    {"", ""}, {"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"}};

// A whole number up to 999,999,999,999 in words; "mil" alone stands for 1,000.
QString Inteiro(qint64 n) {
    // The groups are stored lowest first: 1234567 gives [567, 234, 1]. The number 0 gives no
    // groups at all.
    std::vector<int> grupos;
    for (qint64 v = n; v > 0; v /= 1000)
        grupos.push_back(static_cast<int>(v % 1000));
    QStringList partes;
    std::vector<int> valores;
    // Walks from the highest group down. Zero groups are skipped, so valores lines up with partes,
    // not with grupos.
    for (int g = static_cast<int>(grupos.size()) - 1; g >= 0; --g) {
        const int v = grupos[static_cast<std::size_t>(g)];
        if (v == 0)
            continue;
        // One thousand is just "mil", with no "um" before it. A single million still reads "um
        // milhão", and 2000 reads "dois mil".
        QString parte = (g == 1 && v == 1) ? QString() : Centena(v);
        if (g > 0) {
            const QString escala = Palavra(v == 1 ? kEscalas[g].singular : kEscalas[g].plural);
            parte = parte.isEmpty() ? escala : parte + u' ' + escala;
        }
        partes << parte;
        valores.push_back(v);
    }
    if (partes.isEmpty())
        return QStringLiteral("zero");
    QString texto = partes.first();
    for (int i = 1; i < partes.size(); ++i) {
        // The last group joins with "e" when it is a round hundred or below one hundred.
        const int v = valores[static_cast<std::size_t>(i)];
        // 1100 gives ["mil", "cem"]. The last value, 100, is a round hundred, so the result is
        // "mil e cem". 1234 gives "mil, duzentos e trinta e quatro", and 2000005 gives "dois
        // milhões e cinco".
        const bool ultimo = i == partes.size() - 1;
        texto +=
            (ultimo && (v < 100 || v % 100 == 0)) ? QStringLiteral(" e ") : QStringLiteral(", ");
        texto += partes[i];
    }
    return texto;
}

} // namespace

QString ValorPorExtenso(double valor) {
    // fabs drops the sign, so a negative amount is written as if it were positive. Rounding to
    // whole cents happens before the split: 12.3 becomes 1230, which is 12 reais and 30 centavos.
    const qint64 centavosTotais = std::llround(std::fabs(valor) * 100.0);
    const qint64 reais = centavosTotais / 100;
    const int centavos = static_cast<int>(centavosTotais % 100);
    QString texto;
    if (reais > 0) {
        texto = Inteiro(reais);
        // Whole millions and billions take "de": "um milhão de reais".
        if (reais >= 1000000 && reais % 1000000 == 0)
            texto += QStringLiteral(" de");
        texto += reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += Centena(centavos) +
                 (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    // Only an amount that rounds to 0 cents gets here with empty text; 0.004, for example, becomes
    // "zero reais".
    return texto.isEmpty() ? QStringLiteral("zero reais") : texto;
}

// Non-digit characters such as the CMC7 separators are skipped. The count is checked after each
// character, so the rest of the line is not read. For example, "<001..." gives "001", which
// becomes 1.
int BancoDoCMC7(const QByteArray& cmc7) {
    QByteArray digitos;
    for (char c : cmc7) {
        if (c >= '0' && c <= '9')
            digitos.append(c);
        if (digitos.size() == 3)
            return digitos.toInt();
    }
    return 0;
}

// A replacement keeps its position, so the first bank added stays first, and it is the one Achar
// falls back to.
void TKvPosCheques::Add(const TKvPosCheque& cheque) {
    const auto it = std::find_if(cheques_.begin(), cheques_.end(),
                                 [&](const TKvPosCheque& c) { return c.Banco == cheque.Banco; });
    if (it != cheques_.end())
        *it = cheque;
    else
        cheques_.push_back(cheque);
}

const TKvPosCheque* TKvPosCheques::Achar(int banco) const {
    for (const TKvPosCheque& c : cheques_)
        if (c.Banco == banco)
            return &c;
    // The fallback is the first stored layout, not the one nearest to the asked bank. The caller
    // finds the substitution by comparing Banco.
    return cheques_.empty() ? nullptr : &cheques_.front();
}
