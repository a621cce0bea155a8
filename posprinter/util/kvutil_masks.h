#pragma once
// Brazilian document numbers as they print: telephone, CPF, CNPJ, CAEPF, CEP, state
// registration by federation unit, PIS, cheque number, vehicle plate and SUFRAMA. None raises.
#include <QString>

// Document kinds; the formatter of each is named in its comment (the others have none).
enum TKvValTipoDocto {
    docCPF,  // FormatarCPF
    docCNPJ, // FormatarCNPJ
    docUF,
    docInscEst,   // FormatarIE
    docNumCheque, // FormatarNumCheque
    docPIS,       // FormatarPIS
    docCEP,       // FormatarCEP
    docCartaoCredito,
    docSuframa, // FormatarSuframa
    docGTIN,
    docRenavam,
    docEmail,
    docCNH,
    docPrefixoGTIN,
    docCAEPF,         // FormatarCAEPF
    docPlacaMercosul, // FormatarPlaca
    docCNS,
};

// The mask (every "*" one character of the value, anything else printed as it stands)
// filled from the right with the trimmed value: places the value does not reach get "0",
// characters of the value beyond the places are dropped at its left.
QString AplicarMascara(const QString& valor, const QString& mascara);

// "(31)3333-4444", "(31)99999-8888", "0800-123-4567", "+55(31)3333-4444" and the like, by
// the number of digits; a short number takes the default area code. Empty for no number.
QString FormatarTelefone(const QString& telefone, const QString& dddPadrao = QString());

QString FormatarCPF(const QString& texto);   // 999.999.999-99
QString FormatarCNPJ(const QString& texto);  // 99.999.999/9999-99
QString FormatarCAEPF(const QString& texto); // 999.999.999/999-99
// 14 digits as a CNPJ, any other count as a CPF, no digits empty.
QString FormatarCNPJCPF(const QString& texto);
// 99999-999; an old five-digit code is completed on the right ("30140" gives "30140-000").
QString FormatarCEP(const QString& texto);
QString FormatarCEPInteiro(qint64 cep);

// The mask of a state registration of that length in that federation unit.
QString MascaraIE(const QString& inscricao, const QString& uf);
// The registration, expected without punctuation, in its federation unit's mask; "ISENTO"
// (in any case) unchanged.
QString FormatarIE(const QString& inscricao, const QString& uf);

QString FormatarNumCheque(const QString& texto); // 999999-9
QString FormatarPIS(const QString& texto);       // 99.99999.999.9
QString FormatarPlaca(const QString& texto);     // ABC-1D23
QString FormatarSuframa(const QString& texto);   // unchanged
