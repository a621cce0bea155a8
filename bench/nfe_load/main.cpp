// bench_nfe_load [--dump] [--itens N] [--vezes N] [--pasta DIR] [arquivo.xml ...]
//
// Loads each file (or, without files, a generated nfeProc of N items, 990 by default) through
// TNotasFiscais::LoadFromString and prints one line per figure: the items read, the access
// key, the best time in milliseconds, xmllint's best time for parsing the same file and the
// ratio of the two. For the generated document it also loads one of a tenth of the items and
// prints the ratio of the two times (the load must grow linearly). With --dump the loaded
// model of every document is printed as JSON instead. With --pasta the generated documents
// are written to that folder and kept, to be profiled or read by other tools.
#include "nfe/reader/kvnfe_componente.h"
#include "nfe_fixtures.h"
#include "nfe_json.h"
#include "posprinter/util/kvutil_ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

struct Carga {
    int documentos = 0;
    int itens = 0;
    QString chave;
    double ms = 0;
};

// The text as the program hands a file to the collection: one character per byte.
Carga Carregar(const QString& texto, int vezes) {
    Carga c;
    c.ms = std::numeric_limits<double>::max();
    for (int v = 0; v < vezes; ++v) {
        TKvNFe kvnfe;
        QElapsedTimer t;
        t.start();
        kvnfe.NotasFiscais().LoadFromString(texto);
        c.ms = std::min(c.ms, t.nsecsElapsed() / 1e6);
        TNotasFiscais& notas = kvnfe.NotasFiscais();
        c.documentos = notas.Count();
        c.itens = 0;
        for (int i = 0; i < notas.Count(); ++i)
            c.itens += notas.GetItem(i).NFe().Det.Count();
        c.chave = notas.Count() ? notas.GetItem(0).NFe().procNFe.chNFe : QString();
    }
    return c;
}

// xmllint's best wall time for parsing the file, process start included; negative when
// xmllint is not installed.
double TempoXmllint(const QString& arquivo, int vezes) {
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return -1;
    double melhor = std::numeric_limits<double>::max();
    for (int v = 0; v < vezes; ++v) {
        QElapsedTimer t;
        t.start();
        if (QProcess::execute(xmllint, {QStringLiteral("--noout"), arquivo}) != 0)
            return -1;
        melhor = std::min(melhor, t.nsecsElapsed() / 1e6);
    }
    return melhor;
}

QString LerArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(caminho));
        return {};
    }
    return AnsiParaTexto(f.readAll());
}

void Linha(const QString& nome, const char* figura, const QString& valor) {
    std::printf("%s %s %s\n", qPrintable(nome), figura, qPrintable(valor));
}

void Medir(const QString& nome, const QString& arquivo, int vezes) {
    const Carga c = Carregar(LerArquivo(arquivo), vezes);
    Linha(nome, "documents", QString::number(c.documentos));
    Linha(nome, "items", QString::number(c.itens));
    Linha(nome, "access_key", c.chave.isEmpty() ? QStringLiteral("-") : c.chave);
    Linha(nome, "load_ms", QString::number(c.ms, 'f', 3));
    const double xmllint = TempoXmllint(arquivo, vezes);
    if (xmllint > 0) {
        Linha(nome, "xmllint_ms", QString::number(xmllint, 'f', 3));
        Linha(nome, "load_to_xmllint_ratio", QString::number(c.ms / xmllint, 'f', 3));
    }
}

void Despejar(const QString& texto) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(texto);
    QJsonArray documentos;
    for (int i = 0; i < kvnfe.NotasFiscais().Count(); ++i)
        documentos.append(NFeParaJson(kvnfe.NotasFiscais().GetItem(i).NFe()));
    const QByteArray json =
        QJsonDocument(documentos.size() == 1 ? QJsonDocument(documentos[0].toObject())
                                             : QJsonDocument(documentos))
            .toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
}

QString Gerar(int itens) {
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    o.itens = itens;
    o.todosImpostos = o.gruposProduto = o.transporte = o.cobranca = o.cartao = o.infAdic = true;
    o.outrosGrupos = o.assinatura = true;
    o.pagamentos = 2;
    o.quebraLinha = QStringLiteral("\n");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + GerarNFe(o);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    bool despejar = false;
    int itens = 990, vezes = 5;
    QStringList arquivos;
    QString pastaGerados;
    for (int i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] == u"--dump")
            despejar = true;
        else if (argumentos[i] == u"--itens" && i + 1 < argumentos.size())
            itens = argumentos[++i].toInt();
        else if (argumentos[i] == u"--vezes" && i + 1 < argumentos.size())
            vezes = std::max(1, argumentos[++i].toInt());
        else if (argumentos[i] == u"--pasta" && i + 1 < argumentos.size())
            pastaGerados = argumentos[++i];
        else
            arquivos.append(argumentos[i]);
    }

    QTemporaryDir temporaria;
    const QDir pasta(pastaGerados.isEmpty() ? temporaria.path() : pastaGerados);
    if (arquivos.isEmpty()) {
        for (int n : {itens, std::max(1, itens / 10)}) {
            const QString caminho = pasta.filePath(QStringLiteral("nfeProc_%1.xml").arg(n));
            QFile f(caminho);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(Gerar(n).toUtf8());
            arquivos.append(caminho);
        }
        if (despejar)
            arquivos = arquivos.mid(0, 1);
    }
    if (despejar) {
        for (const QString& a : arquivos)
            Despejar(LerArquivo(a));
        return 0;
    }
    for (const QString& a : arquivos)
        Medir(QFileInfo(a).fileName(), a, vezes);
    if (argumentos.filter(QRegularExpression(QStringLiteral("\\.xml$"))).isEmpty()) {
        const double grande = Carregar(LerArquivo(arquivos[0]), vezes).ms;
        const double pequeno = Carregar(LerArquivo(arquivos[1]), vezes).ms;
        std::printf("generated growth_ratio_%d_to_%d_items %.3f\n", itens, std::max(1, itens / 10),
                    grande / pequeno);
    }
    return 0;
}
