/*
 * Tells INI text, XML text and file names apart by the characters they contain. It loads INI
 * settings either from text, after decoding its \x escapes, or from a named file.
 */
#include "posprinter/util/kvutil_ini.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_texto.h"

#include <QFileInfo>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool PareceIni(const QString& texto) {
    return texto.contains(u'[') && texto.contains(u']') && texto.contains(u'=');
}

bool PareceXML(const QString& texto) {
    return texto.contains(u'<') && texto.contains(u'>');
}

bool PareceNomeArquivo(const QString& texto) {
    return !texto.isEmpty() && !PareceXML(texto) && !PareceIni(texto) && texto.size() <= 254;
}

QByteArray DecodificarEscapesHexa(const QString& texto) {
    const QByteArray in = TextoParaAnsi(texto);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The check i + 3 < size makes sure both digits exist. "A\x41B" becomes "AAB", while
        // "\x4G" and a "\x" too near the end stay as written.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            const int hi = hexDigit(in[i + 2]);
            const int lo = hexDigit(in[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out.append(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return out;
}

void CarregarIni(const QString& origem, IniFile& ini) {
    // INI text is tested first, so text holding '[', ']' and '=' is never looked up as a file.
    if (PareceIni(origem)) {
        ini.setText(AnsiParaTexto(DecodificarEscapesHexa(origem)));
        return;
    }
    if (!PareceNomeArquivo(origem))
        throw Exception(TextoNativo(QString::fromUtf8("String INI informada não é válida.")));
    // isFile is false for a folder as well as for a missing path.
    if (!QFileInfo(origem).isFile())
        throw Exception(TextoNativo(QString::fromUtf8("Arquivo: %1 não encontrado.").arg(origem)));
    ini.setLines(IniFile(origem).lines());
}
