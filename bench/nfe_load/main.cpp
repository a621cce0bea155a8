// bench_nfe_load [--rodadas N] [--pasta DIR] [arquivo.xml ...]
// bench_nfe_load --dump arquivo.xml ...
//
// Loads NF-e files as the program loads a chosen file (TNotasFiscais::LoadFromFile), each
// load a whole process of its own, against xmllint
// --noout parsing the same file, in alternating rounds after a warm-up. One line per figure:
// the median and minimum wall times of both, their ratio and our peak memory.
//
// Without files it generates nfeProc documents of 99 and 990 items, ten of 990 in one text
// (9,900 items) and a text of 400,000 tiny documents, and checks the goals: at 990 items at most
// 0.8 times xmllint's time, t(990)/t(99) and t(9,900)/t(990) at most 11 (the load grows linearly),
// and texts of tiny documents, of notes of tiny items (a note of a million, 2,000 notes of 990)
// or of tiny repeated groups (a million DI in one item, four million NFref) refused within 20
// times their size in memory. A goal missed makes the exit status 1.
//
// With --dump the loaded model of every document is printed as JSON instead; a file the
// library refuses prints its message and exits with status 1. --pasta keeps the generated
// documents in that folder.
#include "bench/common/benchfigures.h"
#include "nfe/reader/kvnfe_componente.h"
#include "nfe_fixtures.h"
#include "nfe_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// ---- one whole process ----

struct Processo {
    double ms = 0;
    long picoKB = 0; // the peak resident memory the process reports on its standard output
    int status = -1; // its exit status; -1 when it did not exit normally
};

double Agora() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the program with its arguments and waits for it; its standard error is discarded, its
// standard output read for the number it reports. (The kernel's own peak for a child counts
// the parent's memory at the spawn, so the child measures itself.)
Processo Rodar(const QStringList& argumentos) {
    std::vector<QByteArray> bytes;
    for (const QString& a : argumentos)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    int saida[2];
    if (pipe(saida) != 0)
        return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_addclose(&acoes, saida[0]);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    Processo p;
    const double inicio = Agora();
    pid_t pid = 0;
    const bool iniciou = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) == 0;
    close(saida[1]);
    QByteArray relato;
    char bloco[256];
    for (ssize_t n; iniciou && (n = read(saida[0], bloco, sizeof bloco)) > 0;)
        relato.append(bloco, n);
    int status = 0;
    if (iniciou && waitpid(pid, &status, 0) == pid) {
        p.ms = Agora() - inicio;
        p.picoKB = relato.trimmed().toLong();
        p.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(saida[0]);
    posix_spawn_file_actions_destroy(&acoes);
    return p;
}

// ---- what the child process does ----

// The file loaded as the program loads it, then the process's peak memory printed; the
// library's message on failure.
int CarregarArquivo(const QString& caminho) {
    int status = 0;
    try {
        TKvNFe kvnfe;
        kvnfe.NotasFiscais().LoadFromFile(caminho);
        status = kvnfe.NotasFiscais().Count() > 0 ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::printf("%ld\n", PeakMemoryKB());
    return status;
}

int Despejar(const QStringList& arquivos) {
    for (const QString& a : arquivos) {
        try {
            TKvNFe kvnfe;
            kvnfe.NotasFiscais().LoadFromFile(a);
            QJsonArray documentos;
            for (int i = 0; i < kvnfe.NotasFiscais().Count(); ++i)
                documentos.append(NFeParaJson(kvnfe.NotasFiscais().GetItem(i).NFe()));
            const QByteArray json =
                (documentos.size() == 1 ? QJsonDocument(documentos[0].toObject())
                                        : QJsonDocument(documentos))
                    .toJson(QJsonDocument::Indented);
            std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(a), e.what());
            return 1;
        }
    }
    return 0;
}

// ---- figures ----

// Both sides of one file over the rounds.
struct Medicao {
    QString arquivo;
    BenchSamples nosso, xmllint, razao;
    long picoKB = 0;
    bool falhou = false;
};

class Bancada {
public:
    Bancada(QString programa, QString xmllint)
        : programa_(std::move(programa)), xmllint_(std::move(xmllint)) {}

    Processo Nosso(const QString& arquivo) const {
        return Rodar({programa_, QStringLiteral("--carregar"), arquivo});
    }
    Processo Xmllint(const QString& arquivo) const {
        return Rodar({xmllint_, QStringLiteral("--noout"), arquivo});
    }

    // One round over every file, the two sides in the order the round gives.
    void Rodada(std::vector<Medicao>& medicoes, bool nossoPrimeiro) const {
        for (Medicao& m : medicoes) {
            Processo nosso, deles;
            if (nossoPrimeiro) {
                nosso = Nosso(m.arquivo);
                deles = Xmllint(m.arquivo);
            } else {
                deles = Xmllint(m.arquivo);
                nosso = Nosso(m.arquivo);
            }
            m.falhou = m.falhou || nosso.status != 0 || deles.status != 0;
            m.nosso.add(nosso.ms);
            m.xmllint.add(deles.ms);
            m.razao.add(nosso.ms / deles.ms);
            m.picoKB = std::max(m.picoKB, nosso.picoKB);
        }
    }

private:
    QString programa_;
    QString xmllint_;
};

void Imprimir(const Medicao& m) {
    const QString nome = QFileInfo(m.arquivo).fileName();
    PrintFigures(nome, "load_ms", m.nosso);
    PrintFigures(nome, "xmllint_ms", m.xmllint);
    PrintFigures(nome, "load_to_xmllint_ratio", m.razao);
    PrintFigure(nome, "peak_memory_kb", double(m.picoKB), 0);
    if (m.falhou)
        std::printf("%s failed\n", qPrintable(nome));
}

// A warm-up round, then the rounds in alternating order; the figures of every file printed.
// False when a load failed.
bool MedirTodos(const Bancada& bancada, std::vector<Medicao>& medicoes, int rodadas) {
    std::vector<Medicao> aquecimento = medicoes;
    bancada.Rodada(aquecimento, true);
    for (int r = 0; r < rodadas; ++r)
        bancada.Rodada(medicoes, r % 2 == 0);
    bool ok = true;
    for (const Medicao& m : medicoes) {
        Imprimir(m);
        ok = ok && !m.falhou;
    }
    return ok;
}

// ---- generated documents ----

// 400,000 documents of a few dozen bytes each: about 20 MB.
QByteArray MuitosDocumentos() {
    const QByteArray um = "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"></infNFe></NFe>\n";
    return um.repeated(400000);
}

// Notes of nearly empty items: a note of a million (about 30 MB), and 2,000 notes of 990
// (about 60 MB), each of which its items would make take a hundred times its size.
QByteArray NotasDeItensVazios(int notas, int itens) {
    const QByteArray item = "<det nItem=\"1\"><prod/></det>\n";
    const QByteArray nota = "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\">\n" + item.repeated(itens) +
                            "<total/></infNFe></NFe>\n";
    return nota.repeated(notas);
}

// A note of one item whose product holds a million DI groups (about 9 MB), and a note of four
// million referenced documents (about 60 MB): groups each of which takes many times its text.
QByteArray MilhaoDeDIs() {
    return "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\">\n<det nItem=\"1\"><prod>" +
           QByteArray("<DI></DI>").repeated(1000000) + "</prod></det>\n<total/></infNFe></NFe>\n";
}

QByteArray MilhoesDeNFref() {
    return "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide>" +
           QByteArray("<NFref></NFref>").repeated(4000000) +
           "</ide><det nItem=\"1\"><prod/></det><total/></infNFe></NFe>\n";
}

bool Gravar(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The growth of our time from one size to the next, round by round.
BenchSamples Crescimento(const Medicao& menor, const Medicao& maior) {
    BenchSamples a;
    for (std::size_t r = 0; r < menor.nosso.values.size(); ++r)
        a.add(maior.nosso.values[r] / menor.nosso.values[r]);
    return a;
}

int Metas(const Bancada& bancada, const QDir& pasta, int rodadas) {
    std::vector<Medicao> medicoes;
    // The largest text is ten notes of 990 items (the most one note may hold) under one root,
    // so that xmllint reads it as one document too.
    for (int itens : {99, 990, 9900}) {
        const QString caminho = pasta.filePath(QStringLiteral("nfeProc_%1.xml").arg(itens));
        QString texto = GerarNFeCompleta(std::min(itens, 990), QStringLiteral("\n"));
        if (itens > 990) {
            const qsizetype declaracao = texto.indexOf(u'\n') + 1;
            texto = texto.left(declaracao) + QStringLiteral("<notas>\n") +
                    texto.mid(declaracao).repeated(itens / 990) + QStringLiteral("</notas>\n");
        }
        if (!Gravar(caminho, texto.toUtf8()))
            return 2;
        medicoes.push_back(Medicao{caminho, {}, {}, {}});
    }
    bool ok = MedirTodos(bancada, medicoes, rodadas);
    const BenchSamples de99 = Crescimento(medicoes[0], medicoes[1]);
    const BenchSamples de990 = Crescimento(medicoes[1], medicoes[2]);
    PrintFigures(QStringLiteral("generated"), "growth_ratio_990_to_99_items", de99);
    PrintFigures(QStringLiteral("generated"), "growth_ratio_9900_to_990_items", de990);
    ok = CheckGoal("load_to_xmllint_ratio_990_items", medicoes[1].razao.median(), 0.8) && ok;
    ok = CheckGoal("growth_ratio_990_to_99_items", de99.median(), 11) && ok;
    ok = CheckGoal("growth_ratio_9900_to_990_items", de990.median(), 11) && ok;

    // Texts of many tiny documents, items or groups are refused, within 20 times their size.
    const struct {
        const char* nome;
        QByteArray bytes;
    } recusados[] = {
        {"many_documents", MuitosDocumentos()},
        {"one_note_of_a_million_items", NotasDeItensVazios(1, 1000000)},
        {"notes_of_990_tiny_items", NotasDeItensVazios(2000, 990)},
        {"a_million_DI_in_one_item", MilhaoDeDIs()},
        {"four_million_NFref", MilhoesDeNFref()},
    };
    for (const auto& r : recusados) {
        const QString nome = QString::fromLatin1(r.nome);
        const QString caminho = pasta.filePath(nome + QStringLiteral(".xml"));
        if (!Gravar(caminho, r.bytes))
            return 2;
        const Processo recusa = bancada.Nosso(caminho);
        const double vezes = recusa.picoKB * 1024.0 / double(r.bytes.size());
        PrintFigure(nome, "exit_status", recusa.status, 0);
        PrintFigure(nome, "peak_memory_kb", double(recusa.picoKB), 0);
        PrintFigure(nome, "peak_memory_to_file_size", vezes);
        ok = CheckGoal(qPrintable(nome + QStringLiteral("_refused")), recusa.status == 1 ? 0 : 1,
                       0) &&
             ok;
        ok = CheckGoal(qPrintable(nome + QStringLiteral("_peak_memory_to_file_size")), vezes, 20) &&
             ok;
    }
    return ok ? 0 : 1;
}

int Arquivos(const Bancada& bancada, const QStringList& arquivos, int rodadas) {
    std::vector<Medicao> medicoes;
    for (const QString& a : arquivos)
        medicoes.push_back(Medicao{a, {}, {}, {}});
    return MedirTodos(bancada, medicoes, rodadas) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    if (argumentos.size() == 2 && argumentos[0] == u"--carregar")
        return CarregarArquivo(argumentos[1]);
    if (!argumentos.isEmpty() && argumentos[0] == u"--dump")
        return Despejar(argumentos.mid(1));

    int rodadas = 7;
    QString pastaGerados;
    QStringList arquivos;
    for (int i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] == u"--rodadas" && i + 1 < argumentos.size())
            rodadas = std::max(1, argumentos[++i].toInt());
        else if (argumentos[i] == u"--pasta" && i + 1 < argumentos.size())
            pastaGerados = argumentos[++i];
        else
            arquivos << argumentos[i];
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        std::fprintf(stderr, "xmllint not found (package libxml2-utils)\n");
        return 2;
    }
    const Bancada bancada(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath(), xmllint);
    if (!arquivos.isEmpty())
        return Arquivos(bancada, arquivos, rodadas);
    QTemporaryDir temporaria;
    const QDir pasta(pastaGerados.isEmpty() ? temporaria.path() : pastaGerados);
    return Metas(bancada, pasta, rodadas);
}
