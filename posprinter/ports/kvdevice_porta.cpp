/*
 * Turns the Windows-style port names of the printer settings into a port kind and the Linux path
 * or address behind them. TipoDoNomePorta classifies a name by an ordered run of prefix tests, so
 * the first rule that matches wins: "/dev/lp0.txt" is a file, not a parallel port.
 * NomeArquivoPorta and CaminhoDispositivoSerial strip a prefix with SemPrefixo, then map a COMn or
 * LPTn number from NumeroDaPorta to the 0-based device. EnderecoTCP splits a "TCP:" name into host
 * and port.
 */
#include "posprinter/ports/kvdevice_porta.h"

#include "posprinter/util/kvutil_testes.h"

namespace {

bool ComecaCom(const QString& texto, const QString& prefixo) {
    return texto.startsWith(prefixo, Qt::CaseInsensitive);
}

// The number n of "COMn" or "LPTn" (an optional ":" after it, as Windows accepts), 0 when the
// name is not of that form.
int NumeroDaPorta(const QString& nome, const QString& prefixo) {
    if (!ComecaCom(nome, prefixo))
        return 0;
    QString numero = nome.mid(prefixo.size());
    if (numero.endsWith(u':'))
        numero.chop(1);
    // More than four digits counts as no number, which keeps toInt well inside an int; "COM3:"
    // loses its colon and gives 3.
    if (!EhSoDigitos(numero) || numero.size() > 4)
        return 0;
    return numero.toInt();
}

// The Linux device paths, by the kind their driver serves; dtNenhum for any other name.
TKvDeviceType TipoDoCaminhoLinux(const QString& porta) {
    // Tested on the name as written, not upper-cased, since Linux paths are case-sensitive:
    // "/DEV/LP0" misses here and later becomes a file because it holds "/".
    if (porta.startsWith(u"/dev/usb/lp"))
        return dtUSB;
    if (porta.startsWith(u"/dev/lp"))
        return dtParallel;
    if (porta.startsWith(u"/dev/tty") || porta.startsWith(u"/dev/pts/") ||
        porta.startsWith(u"/dev/serial/"))
        return dtSerial;
    return dtNenhum;
}

} // namespace

QString NormalizarNomePorta(const QString& nome) {
    const QString aparado = nome.trimmed();
    const QString maiusculo = aparado.toUpper();
    // Only COM and LPT names change case; paths and queue names keep theirs, because on Linux they
    // are case-sensitive.
    if (maiusculo.startsWith(u"LPT") || maiusculo.startsWith(u"COM"))
        return maiusculo;
    return aparado;
}

TKvDeviceType TipoDoNomePorta(const QString& porta,
                              const std::function<bool(const QString&)>& impressoraInstalada) {
    const QString up = porta.toUpper();
    // "*" must match exactly; "*x" falls through to the later rules.
    if (porta == u"*")
        return dtRawPrinter;
    if (up.startsWith(u"NULL"))
        return dtNenhum;
    if (up.startsWith(u"TCP:"))
        return dtTCP;
    if (up.startsWith(u"RAW:"))
        return dtRawPrinter;
    if (up.startsWith(u"BTH:"))
        return dtBlueTooth;
    if (up.endsWith(u".TXT") || up.startsWith(u"FILE:"))
        return dtFile;
    if (const TKvDeviceType dispositivo = TipoDoCaminhoLinux(porta); dispositivo != dtNenhum)
        return dispositivo;
    if (up.startsWith(u"LPT"))
        return dtParallel;
    if (up.startsWith(u"COM") || porta.startsWith(u"\\\\.\\"))
        return dtSerial;
    if (up.startsWith(u"DLL"))
        return dtHook;
    if (up.startsWith(u"USB") || porta.left(7).toLower() == u"\\\\?\\usb")
        return dtUSB;
    // The queue lookup runs only after every prefix rule has failed, so a queue named like "COM1"
    // or "x.txt" is never reached.
    if (!porta.isEmpty() && impressoraInstalada && impressoraInstalada(porta))
        return dtRawPrinter;
    // The last resort: a name with a slash or backslash is a file, and anything else selects no
    // device.
    if (porta.contains(u'\\') || porta.contains(u'/'))
        return dtFile;
    return dtNenhum;
}

QString SemPrefixo(const QString& nome, const QString& prefixo) {
    return ComecaCom(nome, prefixo) ? nome.mid(prefixo.size()) : nome;
}

QString CaminhoDispositivoSerial(const QString& porta) {
    const int numero =
        NumeroDaPorta(SemPrefixo(porta, QStringLiteral("\\\\.\\")), QStringLiteral("COM"));
    // "COM3" gives /dev/ttyS2 and "\\.\COM10" gives /dev/ttyS9; COM0 and names that are not COMn
    // are returned unchanged.
    if (numero >= 1)
        return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
    return porta;
}

QString NomeArquivoPorta(const QString& porta) {
    const QString nome = SemPrefixo(porta, QStringLiteral("FILE:"));
    const int numero = NumeroDaPorta(nome, QStringLiteral("LPT"));
    // "FILE:LPT2" first loses its prefix, then becomes /dev/lp1; "LPT1:" becomes /dev/lp0.
    if (numero >= 1)
        return QStringLiteral("/dev/lp%1").arg(numero - 1);
    return nome;
}

bool EhCaminhoDeDispositivo(const QString& caminho) {
    return caminho.startsWith(u"/dev/");
}

TKvEnderecoTCP EnderecoTCP(const QString& porta) {
    // Skips the four characters of "TCP:" and keeps at most 255 after them.
    const QString endereco = porta.mid(4, 255);
    TKvEnderecoTCP resultado;
    const qsizetype fechaColchete = endereco.indexOf(u']');
    // For "TCP:[::1]:9100" the bracket sits at index 4, so the host is "::1" and the port is the
    // five characters after "]:".
    if (endereco.startsWith(u'[') && fechaColchete > 0) {
        // An IPv6 address: its colons belong to the host.
        resultado.host = endereco.mid(1, fechaColchete - 1);
        if (endereco.mid(fechaColchete + 1).startsWith(u':'))
            resultado.porta = endereco.mid(fechaColchete + 2, 5);
    } else if (const qsizetype doisPontos = endereco.indexOf(u':'); doisPontos >= 0) {
        resultado.host = endereco.left(doisPontos);
        resultado.porta = endereco.mid(doisPontos + 1, 5);
    } else {
        resultado.host = endereco;
    }
    // Both "TCP:host" and "TCP:host:" end here with the default port.
    if (resultado.porta.isEmpty())
        resultado.porta = QString::number(kPortaTCPPadrao);
    return resultado;
}
