/*
 * Holds free helpers shared by the printer models: building byte commands, framing one QR-code
 * function, the page-mode tag list, and the level letter. They also build identification lines,
 * parse and check key codes, and decode status bits. None keeps state apart from the static tag
 * list.
 */
#include "posprinter/models/kvescmodelos_comum.h"

#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_texto.h"

QByteArray ComandoBytes(std::initializer_list<int> valores) {
    QByteArray r;
    r.reserve(static_cast<qsizetype>(valores.size()));
    for (int v : valores)
        r.append(CaractereDoByte(v));
    return r;
}

QByteArray ComandoFuncaoQrCode(char prefixo, char funcao, const QByteArray& parametro) {
    // The count covers the '1' and function bytes plus the parameter. A 3-byte parameter gives 5,
    // sent as 0x05 0x00.
    return QByteArray(1, prefixo) + "(k" + InteiroParaBytesLE(parametro.size() + 2, 2) + '1' +
           funcao + parametro;
}

const QStringList& TagsModoPagina() {
    // The list is built once on the first call and the same instance is returned to every caller.
    static const QStringList tags = {
        QStringLiteral("<mp>"),           QStringLiteral("</mp>"),
        QStringLiteral("</mp_imprimir>"), QStringLiteral("<mp_direcao>"),
        QStringLiteral("<mp_esquerda>"),  QStringLiteral("<mp_topo>"),
        QStringLiteral("<mp_largura>"),   QStringLiteral("<mp_altura>"),
        QStringLiteral("<mp_espaco>"),    QStringLiteral("</mp_configurar>"),
    };
    return tags;
}

char LetraNivelQRCode(int ErrorLevel) {
    switch (ErrorLevel) {
    case 1:
        return 'M';
    case 2:
        return 'Q';
    case 3:
        return 'H';
    default:
        return 'L';
    }
}

void AdicionarLinhaInfo(QString& info, const QString& nome, const QString& valor) {
    info += nome + u'=' + valor + QStringLiteral("\r\n");
}

QString ValorInfoAparado(const QByteArray& resposta) {
    QString valor = Aparar(AnsiParaTexto(resposta));
    // Trimming comes first, so only one leading underscore goes and "_ X" keeps its blank.
    if (valor.startsWith(u'_'))
        valor.remove(0, 1);
    return valor;
}

int NumeroDosKeyCodes(quint8 KeyCode1, quint8 KeyCode2, int padrao) {
    // Blanks may lead, as in " 5" when only the second key code was set.
    QByteArray texto = ComandoBytes({KeyCode1, KeyCode2});
    while (texto.startsWith(' '))
        texto.remove(0, 1);
    if (texto.isEmpty())
        return padrao;
    int numero = 0;
    for (char c : texto) {
        // Any non-digit gives the default, a trailing blank included. "12" gives 12, but "5 "
        // gives padrao.
        if (c < '0' || c > '9')
            return padrao;
        numero = numero * 10 + (c - '0');
    }
    return numero;
}

void VerificarKeyCodesLegado(const TKvConfigLogo& logo, const QString& nomeImpressora) {
    // These are numeric values, not the characters '1' and '0'. Only the exact pair (1, 0) passes.
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0)
        throw EPosPrinterException(
            TextoNativo(nomeImpressora + QStringLiteral(" apenas aceitas KeyCode1=1, KeyCode2=0")));
}

void AplicarBitsStatus(quint8 byte, std::span<const TKvBitStatus> significados,
                       TKvPosPrinterStatus& AStatus) {
    // Every matching entry adds its status, so one byte can yield several statuses at once.
    for (const TKvBitStatus& s : significados)
        if (TestarBit(byte, s.bit) == s.ligado)
            AStatus.Incluir(s.status);
}
