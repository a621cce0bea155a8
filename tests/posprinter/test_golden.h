#pragma once
// The golden files of the receipt tests and the files beside them. A golden file holds the
// printed bytes one printed line a row (a row ends after the line feed, 0A): quoted runs of
// plain ASCII, every other byte as two hexadecimal digits, and after a "#" outside quotes a
// note that runs to the end of the row.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The folder of a source file named by __FILE__. A build that compiles sources by a path
// relative to its own folder (Ninja does) leaves __FILE__ relative; the tests run elsewhere,
// so such a path is taken from the source tree they are given.
inline QString PastaDoFonte(const char* fonte) {
    QString caminho = QString::fromUtf8(fonte);
    const QString raiz = qEnvironmentVariable("ZZ_SOURCE_DIR");
    if (QFileInfo(caminho).isRelative() && !raiz.isEmpty()) {
        while (caminho.startsWith(QStringLiteral("../")) ||
               caminho.startsWith(QStringLiteral("./")))
            caminho.remove(0, caminho.indexOf(u'/') + 1);
        caminho = raiz + u'/' + caminho;
    }
    return QFileInfo(caminho).absolutePath();
}

// A file beside the test source that names it.
inline QByteArray LerArquivoAoLado(const char* fonte, const QString& nome) {
    QFile f(PastaDoFonte(fonte) + u'/' + nome);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
#define LerArquivoDeTeste(nome) LerArquivoAoLado(__FILE__, nome)

// The bytes of a golden text; false when a row cannot be read.
inline bool LerGolden(const QByteArray& golden, QByteArray& bytes) {
    bytes.clear();
    for (const QByteArray& linha : golden.split('\n')) {
        qsizetype i = 0;
        while (i < linha.size()) {
            const char c = linha[i];
            if (c == '#')
                break;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            if (c == '"') {
                const qsizetype fim = linha.indexOf('"', i + 1);
                if (fim < 0)
                    return false;
                bytes += linha.mid(i + 1, fim - i - 1);
                i = fim + 1;
                continue;
            }
            bool hexa = false;
            const int b = linha.mid(i, 2).toInt(&hexa, 16);
            if (!hexa || i + 1 >= linha.size())
                return false;
            bytes += char(b);
            i += 2;
        }
    }
    return true;
}

// Bytes written the golden way, a row ending after each line feed.
inline QByteArray EscreverGolden(const QByteArray& bytes) {
    QByteArray r;
    bool aspas = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const bool texto = u >= 0x20 && u < 0x7F && c != '"' && c != '#';
        if (texto != aspas) {
            r += aspas ? "\" " : "\"";
            aspas = texto;
        }
        if (texto)
            r += c;
        else
            r += QByteArray::number(u, 16).rightJustified(2, '0').toUpper() +
                 (u == 0x0A ? "\n" : " ");
    }
    if (aspas)
        r += '"';
    return r;
}
