#pragma once
// What the printer models share: building command bytes (ESC/POS too), the QR-code pieces,
// the identification lines, the status bits and the check of the legacy logo's key codes.
#include "posprinter/models/kvposprinter_tipos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

// The bytes of the values' low 8 bits, in order.
QByteArray ComandoBytes(std::initializer_list<int> valores);

// One function of the ESC/POS-style QR-code command (prefix "(" "k" pL pH cn fn parameters),
// cn being "1" (the QR-code symbol); the prefix byte is ESC or GS.
QByteArray ComandoFuncaoQrCode(char prefixo, char funcao, const QByteArray& parametro);

// The tags of page mode, for the printers that have none.
const QStringList& TagsModoPagina();

// The error-correction level as its letter: 1 "M", 2 "Q", 3 "H", any other "L".
char LetraNivelQRCode(int ErrorLevel);

// One identification line: name, "=", value, CR LF.
void AdicionarLinhaInfo(QString& info, const QString& nome, const QString& valor);
// An identification answer trimmed, without a leading "_".
QString ValorInfoAparado(const QByteArray& resposta);

// The number the two key codes form as the characters of a decimal number (blanks may lead);
// the default when they do not form one.
int NumeroDosKeyCodes(quint8 KeyCode1, quint8 KeyCode2, int padrao);
// Printers that keep one logo only accept KeyCode1 1 with KeyCode2 0; otherwise
// EPosPrinterException with the printer's name in front of the rule.
void VerificarKeyCodesLegado(const TKvConfigLogo& logo, const QString& nomeImpressora);

// One meaning of a status byte: the status holds when the bit is set (or clear, with
// `ligado` false).
struct TKvBitStatus {
    int bit;
    bool ligado;
    TKvPosTipoStatus status;
};
// Adds to the set every status whose bit in the byte is as its meaning says.
void AplicarBitsStatus(quint8 byte, std::span<const TKvBitStatus> significados,
                       TKvPosPrinterStatus& AStatus);
