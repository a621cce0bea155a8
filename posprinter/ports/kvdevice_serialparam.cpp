// The serial line settings of TKvDeviceSerial: their rules, defaults and text form.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_serial.h"
#include "posprinter/util/kvutil_texto.h"

#include <array>

namespace {

// The defaults that ValoresPadroes restores; ParametrosSerial leaves a setting out when it equals
// one of these and only exceptions are asked for.
constexpr int kBaudPadrao = 9600;
constexpr int kDataPadrao = 8;
constexpr QChar kParidadePadrao = u'N';

// Parity letters in TKvSerialParity order (pNone 'N', pOdd 'O', pEven 'E', pMark 'M', pSpace 'S'),
// so an index and an enum value convert both ways.
constexpr std::array<char16_t, 5> kParidades = {u'N', u'O', u'E', u'M', u'S'};
// Stop texts in TKvSerialStop order; the middle one is written with a comma, and SetParamsString
// matches only these exact texts.
const std::array<QString, 3> kTextosStop = {QStringLiteral("1"), QStringLiteral("1,5"),
                                            QStringLiteral("2")};
// Handshake texts in TKvHandShake order; hsNenhum has the empty text and is never written, since
// it is the default.
const std::array<QString, 4> kTextosHandShake = {
    QString(), QStringLiteral("XON/XOFF"), QStringLiteral("RTS/CTS"), QStringLiteral("DTR/DSR")};

QString Logico(bool valor) {
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// The value of a key in a settings text: what follows its first occurrence (at most 200
// characters), trimmed, without one leading "=", up to the first blank. Empty when absent.
QString ValorDaChave(const QString& texto, const QString& chave) {
    const qsizetype posicao = texto.indexOf(chave);
    if (posicao < 0)
        return QString();
    // Example: for "BAUD = 19200 PARITY=E", the text after "BAUD" is trimmed to "= 19200
    // PARITY=E". The "=" and the blank after it are dropped, and the value ends at the next blank,
    // giving "19200".
    QString valor = texto.mid(posicao + chave.size(), 200).trimmed();
    if (valor.startsWith(u'='))
        valor = valor.mid(1).trimmed();
    const qsizetype branco = valor.indexOf(u' ');
    return branco >= 0 ? valor.left(branco) : valor;
}

// Calls aplicar with the key's number when it has one; anything else keeps the current value.
template <class F> void AplicarNumero(const QString& texto, const QString& chave, F aplicar) {
    // toInt fails on an empty or non-numeric value such as "19200X", so a key without a clean
    // number changes nothing.
    bool ok = false;
    const int numero = ValorDaChave(texto, chave).toInt(&ok);
    if (ok)
        aplicar(numero);
}

} // namespace

// Linear search of fsParity in kParidades; the index found is the enum value, and a letter not in
// the table reads as pNone.
TKvSerialParity TKvDeviceSerial::Parity() const {
    for (std::size_t i = 0; i < kParidades.size(); ++i) {
        if (fsParity == QChar(kParidades[i]))
            return static_cast<TKvSerialParity>(i);
    }
    return pNone;
}

// Resets every line setting, including both flow flags, so they agree with hsNenhum. The port is
// then reconfigured once.
void TKvDeviceSerial::ValoresPadroes() {
    fsBaud = kBaudPadrao;
    fsData = kDataPadrao;
    fsParity = kParidadePadrao;
    fsStop = s1;
    fsHandShake = hsNenhum;
    fsHardFlow = false;
    fsSoftFlow = false;
    ConfigurarSerial();
}

// The call is logged even when the value is unchanged. An equal value returns before the range
// check, and each accepted change reconfigures the open port.
void TKvDeviceSerial::SetBaud(int AValue) {
    GravaLog(QStringLiteral("SetBaud(%1)").arg(AValue));
    if (AValue == fsBaud)
        return;
    if (AValue < 50 || AValue > 4000000)
        DoException(Exception(
            TextoNativo(QStringLiteral("Valor deve estar na faixa de 50 a 4000000.\n"
                                       "Normalmente os equipamentos Seriais utilizam: 9600"))));
    fsBaud = AValue;
    ConfigurarSerial();
}

void TKvDeviceSerial::SetData(int AValue) {
    GravaLog(QStringLiteral("SetData(%1)").arg(AValue));
    if (AValue == fsData)
        return;
    // Accepted data bits are 5 to 8.
    if (AValue < 5 || AValue > 8)
        DoException(Exception(
            TextoNativo(QStringLiteral("Valor deve estar na faixa de 5 a 8.\n"
                                       "Normalmente os equipamentos Seriais utilizam: 7 ou 8"))));
    fsData = AValue;
    ConfigurarSerial();
}

void TKvDeviceSerial::SetParity(TKvSerialParity AValue) {
    GravaLog(QStringLiteral("SetParity(%1)").arg(NomeParidade(AValue)));
    // at() checks the index, so a value outside the five parities throws std::out_of_range instead
    // of reading past the table.
    const QChar paridade(kParidades.at(static_cast<std::size_t>(AValue)));
    if (paridade == fsParity)
        return;
    fsParity = paridade;
    ConfigurarSerial();
}

void TKvDeviceSerial::SetStop(TKvSerialStop AValue) {
    GravaLog(QStringLiteral("SetStop(%1)").arg(NomeStop(AValue)));
    // The enum is compared with the int field; an unchanged value returns without reconfiguring.
    if (AValue == fsStop)
        return;
    fsStop = AValue;
    ConfigurarSerial();
}

// There is no early return here, so the port is always reconfigured. The flow flags are derived
// from the handshake: RTS/CTS sets only HardFlow, XON/XOFF sets only SoftFlow, and DTR/DSR or none
// clears both.
void TKvDeviceSerial::SetHandShake(TKvHandShake AValue) {
    GravaLog(QStringLiteral("SetHandShake(%1)").arg(NomeHandShake(AValue)));
    fsHardFlow = AValue == hsRTS_CTS;
    fsSoftFlow = AValue == hsXON_XOFF;
    fsHandShake = AValue;
    ConfigurarSerial();
}

void TKvDeviceSerial::SetHardFlow(bool AValue) {
    GravaLog(QStringLiteral("SetHardFlow(%1)").arg(Logico(AValue)));
    // True selects RTS/CTS and replaces any other handshake. False drops to none only when RTS/CTS
    // is current, so SetHardFlow(false) leaves XON/XOFF or DTR/DSR untouched.
    if (AValue || fsHandShake == hsRTS_CTS)
        SetHandShake(AValue ? hsRTS_CTS : hsNenhum);
}

void TKvDeviceSerial::SetSoftFlow(bool AValue) {
    GravaLog(QStringLiteral("SetSoftFlow(%1)").arg(Logico(AValue)));
    // Same rule for XON/XOFF: false clears the handshake only when XON/XOFF is the current one.
    if (AValue || fsHandShake == hsXON_XOFF)
        SetHandShake(AValue ? hsXON_XOFF : hsNenhum);
}

// Builds " KEY=value" words in a fixed order. Example: 19200 baud, even parity and the rest at
// their defaults, with exceptions only, gives "BAUD=19200 PARITY=E".
QString TKvDeviceSerial::ParametrosSerial(bool ApenasExcecoes) {
    QString texto;
    const auto palavra = [&](bool diferente, const QString& chave, const QString& valor) {
        if (!ApenasExcecoes || diferente)
            texto += QStringLiteral(" %1=%2").arg(chave, valor);
    };
    palavra(fsBaud != kBaudPadrao, QStringLiteral("BAUD"), QString::number(fsBaud));
    palavra(fsData != kDataPadrao, QStringLiteral("DATA"), QString::number(fsData));
    palavra(fsParity != kParidadePadrao, QStringLiteral("PARITY"), QString(fsParity));
    palavra(fsStop != s1, QStringLiteral("STOP"), kTextosStop.at(static_cast<std::size_t>(fsStop)));
    palavra(fsHandShake != hsNenhum, QStringLiteral("HANDSHAKE"),
            kTextosHandShake.at(static_cast<std::size_t>(fsHandShake)));
    // The flow flags are written as bare words, only when set, and whether or not only exceptions
    // are asked for.
    if (fsHardFlow)
        texto += QStringLiteral(" HARDFLOW");
    if (fsSoftFlow)
        texto += QStringLiteral(" SOFTFLOW");
    // The owner's pacing values are exceptions only when positive; in the full form they are
    // written even when 0.
    palavra(fpOwner.MaxBandwidth() > 0, QStringLiteral("MAXBANDWIDTH"),
            QString::number(fpOwner.MaxBandwidth()));
    palavra(fpOwner.SendBytesCount() > 0, QStringLiteral("SENDBYTESCOUNT"),
            QString::number(fpOwner.SendBytesCount()));
    palavra(fpOwner.SendBytesInterval() > 0, QStringLiteral("SENDBYTESINTERVAL"),
            QString::number(fpOwner.SendBytesInterval()));
    // Removes the blank that leads the first word.
    texto = texto.trimmed();
    GravaLog(QStringLiteral("  DeviceToString: ") + texto);
    return texto;
}

void TKvDeviceSerial::SetParamsString(const QString& AValue) {
    GravaLog(QStringLiteral("SetParamsString(%1)").arg(AValue));
    // Starting from the defaults means a line setting absent from the text returns to its default.
    // Upper-casing makes keys and values case-insensitive. Each setter below reconfigures an open
    // port on its own.
    ValoresPadroes();
    const QString texto = AValue.trimmed().toUpper();

    AplicarNumero(texto, QStringLiteral("BAUD"), [this](int valor) { SetBaud(valor); });
    // Only the value's first letter counts, so "EVEN" gives 'E'; a letter outside the table keeps
    // parity 'N'.
    const QString paridade = ValorDaChave(texto, QStringLiteral("PARITY")).left(1);
    for (std::size_t i = 0; i < kParidades.size() && !paridade.isEmpty(); ++i) {
        if (paridade.at(0) == QChar(kParidades[i]))
            SetParity(static_cast<TKvSerialParity>(i));
    }
    AplicarNumero(texto, QStringLiteral("DATA"), [this](int valor) { SetData(valor); });
    const QString stop = ValorDaChave(texto, QStringLiteral("STOP"));
    // "1.5" matches none of the texts and leaves the stop at s1.
    for (std::size_t i = 0; i < kTextosStop.size(); ++i) {
        if (stop == kTextosStop[i])
            SetStop(static_cast<TKvSerialStop>(i));
    }
    // contains() is a plain substring test. When both words appear, SOFTFLOW runs second and
    // replaces RTS/CTS with XON/XOFF. An absent word changes nothing, because the handshake is
    // none after the defaults.
    SetHardFlow(texto.contains(QStringLiteral("HARDFLOW")));
    SetSoftFlow(texto.contains(QStringLiteral("SOFTFLOW")));
    const QString handShake = ValorDaChave(texto, QStringLiteral("HANDSHAKE"));
    // HANDSHAKE is applied after the flag words, so an explicit value wins over them. Index 0 is
    // skipped because its empty text would match an absent key. "HANDSHAKE=XON/XOFF" yields
    // "XON/XOFF", since the value runs to the next blank.
    for (std::size_t i = 1; i < kTextosHandShake.size(); ++i) {
        if (handShake == kTextosHandShake[i])
            SetHandShake(static_cast<TKvHandShake>(i));
    }
    // These go straight to the owner and are not reset by ValoresPadroes, so an absent key keeps
    // the owner's current value.
    AplicarNumero(texto, QStringLiteral("MAXBANDWIDTH"),
                  [this](int valor) { fpOwner.SetMaxBandwidth(valor); });
    AplicarNumero(texto, QStringLiteral("SENDBYTESCOUNT"),
                  [this](int valor) { fpOwner.SetSendBytesCount(valor); });
    AplicarNumero(texto, QStringLiteral("SENDBYTESINTERVAL"),
                  [this](int valor) { fpOwner.SetSendBytesInterval(valor); });
}
