#pragma once
// The access key as the DANFE prints it, and the contingency data: the 36 digits printed
// under a second barcode on a DANFE issued in contingency on security paper.
#include <QString>

struct TNFe;

// The note's contingency data: state, emission type, recipient, total in cents, ICMS and
// ICMS-ST indicators, day of issue and check digit. Reads only the note. A recipient of an
// alphanumeric CNPJ (not abroad) has no such data: EKvNFeException naming the CNPJ.
QString GerarChaveContingencia(const TNFe& FNFe);

// The check digit of the first 35 digits of the text (other characters are skipped). True
// only when the text holds exactly 35 digits; with fewer the digit is 0.
bool GerarDigitoContingencia(const QString& texto, int& digito);

// The characters of an access key: its letters and digits (a key may hold an alphanumeric
// CNPJ), without the "NFe" that heads the note's Id.
QString CaracteresDaChave(const QString& texto);

// The key's characters in groups of four separated by one blank ("3519 0600 ...").
QString FormatarChaveAcesso(const QString& texto);

// A CNPJ or CPF as the DANFE prints it: 14 digits, or 12 letters and digits followed by two
// check digits (the alphanumeric CNPJ), with the CNPJ mask; 11 digits with the CPF mask; any
// other value as it is written, so nothing of it is lost.
QString FormatarDocumento(const QString& texto);

// The integer's decimal text left-padded with "0" and cut to its last `largura` characters.
QString ZerosAEsquerda(qint64 valor, int largura);

// The first value when the condition holds, otherwise the second.
template <typename T> T EscolherVariante(bool condicao, const T& verdadeiro, const T& falso) {
    return condicao ? verdadeiro : falso;
}
