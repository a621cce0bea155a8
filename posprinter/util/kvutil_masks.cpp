/*
 * Formats document numbers by filling masks from the right with AplicarMascara, the single engine.
 * Each formatter only prepares the value (keeping digits, zero-padding, cutting, adding an area or
 * country code) and picks a mask. A "*" takes one character of the value; any other mask character
 * is copied as it stands. Telephone masks are chosen by digit count, and state-registration masks
 * by federation unit, with length or first letter for some units and a table for the rest.
 */
#include "posprinter/util/kvutil_masks.h"

#include "posprinter/util/kvutil_preenchimento.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"

#include <array>

namespace {

// The digits, left-padded with "0" or cut to the width, in the mask.
QString digitosNaMascara(const QString& texto, qsizetype largura, const QString& mascara) {
    // CompletarZeros pads on the left but keeps only the first `largura` characters of a longer
    // value, so extra digits at the end are dropped before masking.
    return AplicarMascara(CompletarZeros(SomenteDigitos(texto), largura), mascara);
}

// Telephone digits from the right: number, area code, country code.
QString mascaraTelefone(const QString& digitos, bool comecaComZero) {
    // Fewer than 9 digits take the eight-digit mask, and more than 12 the long international one;
    // missing places print as "0".
    switch (digitos.size()) {
    case 9:
        return QStringLiteral("*****-****");
    case 10:
        // 0800, 0300 and the like: "0" + "800" lost its zero with the leading zeros.
        if (comecaComZero && digitos.mid(1, 2) == u"00")
            return QStringLiteral("****-***-****");
        return QStringLiteral("(**)****-****");
    case 11:
        return QStringLiteral("(**)*****-****");
    case 12:
        return QStringLiteral("+**(**)****-****");
    default:
        return digitos.size() > 12 ? QStringLiteral("+**(**)*****-****")
                                   : QStringLiteral("****-****");
    }
}

// One row of kMascarasIE, both strings being static literals.
struct MascaraUF {
    const char16_t* ufs; // federation units sharing the mask, "|" between them
    const char16_t* mascara;
};

// The units whose mask does not depend on the registration.
constexpr std::array<MascaraUF, 13> kMascarasIE = {{
    {u"AC", u"**.***.***/***-**"},
    {u"AL|AP|ES|MA|PI", u"*********"},
    {u"AM|GO|MS|SE", u"**.***.***-*"},
    {u"BA", u"*******-**"},
    {u"CE|PB|RR", u"********-*"},
    {u"DF", u"***********-**"},
    {u"MT", u"**********-*"},
    {u"MG", u"***.***.***/****"},
    {u"PA", u"**-******-*"},
    {u"PR", u"***.*****-**"},
    {u"RJ", u"**.***.**-*"},
    {u"RS", u"***/*******"},
    {u"SC", u"***.***.***"},
}};

} // namespace

// Walks the mask from its last character, giving each "*" the value's character at `proximo`. For
// example, "12345" in "**-**" gives "23-45" (the "1" is dropped), and "7" gives "00-07".
QString AplicarMascara(const QString& valor, const QString& mascara) {
    const QString v = Aparar(valor);
    QString out = mascara;
    qsizetype proximo = v.size() - 1; // the value's character the next "*" takes
    for (qsizetype i = mascara.size() - 1; i >= 0; --i) {
        if (mascara[i] != u'*')
            continue;
        out[i] = proximo >= 0 ? v[proximo] : QChar(u'0');
        --proximo;
    }
    return out;
}

QString FormatarTelefone(const QString& telefone, const QString& dddPadrao) {
    const QString todos = SomenteDigitos(telefone);
    const bool comecaComZero = todos.startsWith(u'0');
    // The leading-zero flag is taken before the zeros go, since it is the only trace of a
    // 0800-style prefix. For example, "0800 123 4567" becomes "8001234567", ten digits with "00"
    // after the first, and prints "0800-123-4567".
    QString digitos = RemoverZerosEsquerda(todos);
    if (digitos.isEmpty() || digitos == u"0")
        return {};
    // Nine digits or fewer carry no area code: "3333-4444" with default "031" becomes "3133334444"
    // and prints "(31)3333-4444". An empty default adds nothing.
    if (digitos.size() <= 9) {
        // Only digits of the area code count, without the trunk "0" ("031" is 31).
        const QString ddd = RemoverZerosEsquerda(SomenteDigitos(dddPadrao));
        if (ddd != u"0")
            digitos.prepend(ddd.left(2));
    }
    // For example, "+55 031 3333-4444" has 13 digits; "55" and "3133334444" join to 12, printed
    // "+55(31)3333-4444".
    if (digitos.size() > 12) // country code, then the trunk zeros of the area code
        digitos = digitos.left(2) + RemoverZerosEsquerda(digitos.mid(2));
    return AplicarMascara(digitos, mascaraTelefone(digitos, comecaComZero));
}

QString FormatarCPF(const QString& texto) {
    return digitosNaMascara(texto, 11, QStringLiteral("***.***.***-**"));
}

QString FormatarCNPJ(const QString& texto) {
    return digitosNaMascara(texto, 14, QStringLiteral("**.***.***/****-**"));
}

QString FormatarCAEPF(const QString& texto) {
    return digitosNaMascara(texto, 14, QStringLiteral("***.***.***/***-**"));
}

QString FormatarCNPJCPF(const QString& texto) {
    const QString digitos = SomenteDigitos(texto);
    if (digitos.isEmpty())
        return {};
    // Only exactly 14 digits make a CNPJ; any other count is padded or cut as a CPF.
    return digitos.size() == 14 ? FormatarCNPJ(digitos) : FormatarCPF(digitos);
}

QString FormatarCEP(const QString& texto) {
    QString digitos = SomenteDigitos(texto);
    // Under five digits, the value is first padded on the left to five, then a five-digit code is
    // completed on the right. So "123" gives "00123-000", while "1234567" is padded on the left to
    // "01234-567".
    if (digitos.size() < 5)
        digitos = CompletarZeros(digitos, 5);
    digitos = digitos.size() == 5 ? CompletarDireita(digitos, 8, u'0') : CompletarZeros(digitos, 8);
    return AplicarMascara(digitos, QStringLiteral("*****-***"));
}

QString FormatarCEPInteiro(qint64 cep) {
    return FormatarCEP(QString::number(cep));
}

QString MascaraIE(const QString& inscricao, const QString& uf) {
    const QString u = uf.toUpper();
    const qsizetype n = inscricao.size();
    // Units whose mask depends on length or first letter come before the table. The length counts
    // the text as given.
    if (u == u"PE")
        return n > 9 ? QStringLiteral("**.*.***.*******-*") : QStringLiteral("*******-**");
    if (u == u"RN")
        return n > 9 ? QStringLiteral("**.*.***.***-*") : QStringLiteral("**.***.***-*");
    if (u == u"RO")
        return n > 13 ? QStringLiteral("*************-*") : QStringLiteral("***.*****-*");
    if (u == u"SP")
        return n >= 2 && inscricao.startsWith(u'P', Qt::CaseInsensitive)
                   ? QStringLiteral("*-********.*/***")
                   : QStringLiteral("***.***.***.***");
    if (u == u"TO")
        return n == 11 ? QStringLiteral("**.**.******-*") : QStringLiteral("**.***.***-*");
    // Two-letter units are looked up in the table. An unknown unit gets one "*" per character of
    // the registration.
    if (u.size() == 2) {
        for (const MascaraUF& m : kMascarasIE)
            if (QStringView(m.ufs).split(u'|').contains(QStringView(u)))
                return QString::fromUtf16(m.mascara);
    }
    return QString(n, u'*');
}

QString FormatarIE(const QString& inscricao, const QString& uf) {
    if (Aparar(inscricao).compare(u"ISENTO", Qt::CaseInsensitive) == 0)
        return inscricao;
    // The mask is chosen from the raw text but filled with its letters and digits only, so a
    // leading "P" is printed.
    return AplicarMascara(SomenteLetrasEDigitos(inscricao), MascaraIE(inscricao, uf));
}

QString FormatarNumCheque(const QString& texto) {
    return AplicarMascara(CompletarZeros(texto, 7), QStringLiteral("******-*"));
}

QString FormatarPIS(const QString& texto) {
    return AplicarMascara(CompletarZeros(texto, 11), QStringLiteral("**.*****.***.*"));
}

QString FormatarPlaca(const QString& texto) {
    const QString placa = Aparar(texto).toUpper();
    // No padding: the first three characters, a hyphen and up to four more; anything past seven
    // characters is dropped.
    return placa.left(3) + u'-' + placa.mid(3, 4);
}

QString FormatarSuframa(const QString& texto) {
    return texto;
}
