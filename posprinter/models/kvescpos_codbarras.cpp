// ESC/POS barcodes, QR codes and the key-code check of the stored logos.
#include "posprinter/models/kvescpos.h"

#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>

namespace {

constexpr char GS = 0x1D;

struct Simbologia {
    const char* tag;
    char m;              // GS k function B symbology byte
    const char* prefixo; // Code 128 code-set selector
};

constexpr Simbologia kSimbologias[] = {
    {"<upca>", 0x41, ""},       {"<upce>", 0x42, ""},       {"<ean13>", 0x43, ""},
    {"<ean8>", 0x44, ""},       {"<code39>", 0x45, ""},     {"<inter>", 0x46, ""},
    {"<codabar>", 0x47, ""},    {"<code93>", 0x48, ""},     {"<code128>", 0x49, "{B"},
    {"<code128b>", 0x49, "{B"}, {"<code128a>", 0x49, "{A"}, {"<code128c>", 0x49, "{C"},
    {"<msi>", 0x52, ""},
};

// Digits two by two, each pair one byte of its value; an odd count gets a "0" in front.
QByteArray ParesDeDigitos(const QByteArray& codigo) {
    QByteArray digitos;
    for (char c : codigo)
        if (c >= '0' && c <= '9')
            digitos.append(c);
    if (digitos.size() % 2 != 0)
        digitos.prepend('0');
    QByteArray pares;
    for (qsizetype i = 0; i + 1 < digitos.size(); i += 2)
        pares.append(static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0')));
    return pares;
}

constexpr qsizetype kMaiorCodBarras = 255; // GS k counts the code in one byte

QByteArray ComandoQrCodeParte(int funcao, const QByteArray& parametro) {
    QByteArray r = QByteArray(1, GS) + "(k" + InteiroParaBytesLE(parametro.size() + 2, 2);
    return r + '1' + static_cast<char>(funcao) + parametro;
}

// A count that does not fit its bytes would wrap and leave the rest of the data to print as
// garbage: such data is refused.
[[noreturn]] void FalharTamanho(const QString& oque, qsizetype tamanho, qsizetype maximo) {
    throw EPosPrinterException(
        TextoNativo(QStringLiteral("%1 com %2 bytes, acima do máximo de %3 bytes do comando")
                        .arg(oque)
                        .arg(tamanho)
                        .arg(maximo)));
}

} // namespace

QByteArray ComandoCodBarrasEscPos(const QString& ATag, const QByteArray& ACodigo,
                                  bool MostrarCodigo, int LarguraLinha, int Altura) {
    const QString tag = ATag.toLower();
    const auto s = std::find_if(std::begin(kSimbologias), std::end(kSimbologias),
                                [&](const Simbologia& x) { return tag == QLatin1String(x.tag); });
    if (s == std::end(kSimbologias))
        return ACodigo;
    QByteArray codigo = tag == u"<code128c>" ? ParesDeDigitos(ACodigo) : ACodigo;
    if (s->m == 0x49 && !codigo.startsWith('{'))
        codigo.prepend(s->prefixo);
    if (codigo.size() > kMaiorCodBarras)
        FalharTamanho(QStringLiteral("Código de barras"), codigo.size(), kMaiorCodBarras);
    const int w = LarguraLinha == 0 ? 2 : std::clamp(LarguraLinha, 1, 4);
    const int h = Altura == 0 ? 50 : std::clamp(Altura, 1, 255);
    const int p = MostrarCodigo ? 2 : 0;
    QByteArray r;
    r += QByteArray(1, GS) + 'w' + CaractereDoByte(w);
    r += QByteArray(1, GS) + 'h' + CaractereDoByte(h);
    r += QByteArray(1, GS) + 'H' + CaractereDoByte(p);
    r += QByteArray(1, GS) + 'k' + s->m + CaractereDoByte(static_cast<int>(codigo.size()));
    return r + codigo;
}

QByteArray ComandoCode128Simples(const QString& ATag, const QByteArray& ACodigo, bool MostrarCodigo,
                                 int LarguraLinha, int Altura) {
    const QString tag = ATag.toLower();
    if (!tag.startsWith(u"<code128"))
        return ComandoCodBarrasEscPos(ATag, ACodigo, MostrarCodigo, LarguraLinha, Altura);
    QByteArray r = ComandoCodBarrasEscPos(QStringLiteral("<code128>"), ACodigo, MostrarCodigo,
                                          LarguraLinha, Altura);
    // The command ends with the count, the selector put in front of the code, and the code.
    qsizetype inicioCodigo = r.size() - ACodigo.size();
    if (!ACodigo.startsWith('{')) {
        r.remove(inicioCodigo - 2, 2);
        inicioCodigo -= 2;
    }
    r[inicioCodigo - 1] = CaractereDoByte(static_cast<int>(ACodigo.size()));
    return r;
}

QByteArray TKvEscPosEpson::ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) {
    const TKvECFConfigBarras& b = PosPrinter()->ConfigBarras;
    return ComandoCodBarrasEscPos(ATag, ACodigo, b.MostrarCodigo, b.LarguraLinha, b.Altura);
}

QByteArray TKvEscPosEpson::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    const int modulo = LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), q.LarguraModulo());
    QByteArray r;
    r += ComandoQrCodeParte('A', QByteArray::number(q.Tipo()) + '\0'); // model 1 or 2
    r += ComandoQrCodeParte('C', QByteArray(1, CaractereDoByte(modulo)));
    r += ComandoQrCodeParte('E', QByteArray::number(q.ErrorLevel())); // "0".."3": L, M, Q, H
    r += ComandoQrCodeParte('P', '0' + ACodigo);                      // store the data
    r += ComandoQrCodeParte('Q', "0");                                // print the symbol
    return r;
}

void TKvEscPosEpson::VerificarKeyCodes() {
    const TKvConfigLogo& logo = PosPrinter()->ConfigLogo;
    const auto verificar = [](int kc, const char* nome) {
        if (kc < 32 || kc > 126)
            throw EPosPrinterException(
                TextoNativo(QLatin1String(nome) + QStringLiteral(" deve estar entre 32 a 126")));
    };
    verificar(logo.KeyCode1, "KeyCode1");
    verificar(logo.KeyCode2, "KeyCode2");
}
