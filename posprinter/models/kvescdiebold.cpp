/*
 * Adapts the ESC/POS set to Diebold printers. Italic returns through ESC 4 / ESC 5 and its tags
 * are printed again, and Code 128 C is dropped as a tag. Barcodes use the selector-less Code 128
 * form. The QR code is sent as five ESC ( k functions, and the stored logo is chosen by a number
 * read from the key codes.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_bytes.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

} // namespace

TKvEscDiebold::TKvEscDiebold(TKvPosPrinterBase* AOwner) : TKvEscPosEpson(AOwner) {
    SetModeloStr(QStringLiteral("EscDiebold"));
    TKvPosComandos& c = Cmd();
    // ESC ! 0 writes the whole print-mode byte, so ending double width here resets every other
    // mode bit too.
    c.DesligaExpandido = ComandoBytes({ESC, '!', 0});
    c.LigaItalico = ComandoBytes({ESC, '4'});
    c.DesligaItalico = ComandoBytes({ESC, '5'});
    QStringList& tags = TagsNaoSuportadas();
    tags.append(QStringLiteral("<code128c>"));
    // Taking <i> and </i> out of the inherited list lets the ESC 4 / ESC 5 commands set above be
    // used.
    tags.removeAll(QStringLiteral("<i>"));
    tags.removeAll(QStringLiteral("</i>"));
}

QByteArray TKvEscDiebold::ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) {
    const TKvECFConfigBarras& b = PosPrinter()->ConfigBarras;
    return ComandoCode128Simples(ATag, ACodigo, b.MostrarCodigo, b.LarguraLinha, b.Altura);
}

QByteArray TKvEscDiebold::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvPosPrinterBase& p = *PosPrinter();
    const TKvConfigQRCode& q = p.ConfigQRCode;
    const int modulo = LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), q.LarguraModulo());
    // The symbol follows the text's alignment: "0" left, "1" otherwise.
    const char alinhamento = p.Alinhamento == alEsquerda ? '0' : '1';
    QByteArray r;
    r += ComandoFuncaoQrCode(ESC, 'B', QByteArray(1, alinhamento));
    // The module width goes as one raw byte, but the level below goes as decimal digits: a width
    // of 4 is the byte 0x04, and a level of 2 is the character '2'.
    r += ComandoFuncaoQrCode(ESC, 'C', QByteArray(1, CaractereDoByte(modulo)));
    r += ComandoFuncaoQrCode(ESC, 'E', QByteArray::number(q.ErrorLevel()));
    // The data is preceded by the character '0' inside the same function.
    r += ComandoFuncaoQrCode(ESC, 'P', '0' + ACodigo);
    // The functions are concatenated in this order into one block, with Q last after the data.
    r += ComandoFuncaoQrCode(ESC, 'Q', "0");
    return r;
}

QByteArray TKvEscDiebold::ComandoLogo() {
    const TKvConfigLogo& logo = PosPrinter()->ConfigLogo;
    // Logos 0 to 9; blank key codes select logo 0.
    const int n = std::min(NumeroDosKeyCodes(logo.KeyCode1, logo.KeyCode2, 0), 9);
    return ComandoBytes({GS, '0', '9', n});
}

QString TKvEscDiebold::LerInfo() {
    QString info;
    AdicionarLinhaInfo(info, QStringLiteral("Fabricante"), QStringLiteral("Diebold"));
    return info;
}
