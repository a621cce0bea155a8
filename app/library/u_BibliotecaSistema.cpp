/*
 * Helpers about the running program: its title and exit, the version marker in an executable's
 * bytes, version comparison, copying a compiled-in file out, paths, a file's date, the system's
 * name and the confirmation question. VersaoArquivo and MarcaVersao both build the marker's start
 * with inicioMarca, so the searched and the stored forms agree. Questionar publishes its window
 * through the global frmQuestionar only while the window is shown.
 */
#include "app/library/u_BibliotecaSistema.h"

#include "app/library/u_Biblioteca.h"
#include "app/library/u_frmQuestionar.h"
#include "platform/widgets/interaction.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <memory>

const QString& TituloAplicacao() {
    static const QString titulo = QStringLiteral("Tolbrin - Zarazorede Win");
    return titulo;
}

void TerminaPrograma() {
    QCoreApplication::quit();
    // quit alone would only leave the event loop later; EncerraProcesso ends the process here.
    EncerraProcesso(0);
}

namespace {

const QString kSemVersao = QStringLiteral("1.0.0");

// Kept reversed so that the searching code never holds the marker it searches for.
QByteArray inicioMarca() {
    // Reversed in place on each call, giving the marker's start at run time.
    QByteArray inicio("=OVIUQRA_OASREV_ZZ<<");
    std::reverse(inicio.begin(), inicio.end());
    return inicio;
}

QString versaoDaMarca(const QByteArray& conteudo) {
    const QByteArray inicio = inicioMarca();
    const qsizetype posicao = conteudo.indexOf(inicio);
    if (posicao < 0)
        return kSemVersao;
    const qsizetype comeco = posicao + inicio.size();
    // The first ">>" after the start closes the version.
    const qsizetype fim = conteudo.indexOf(">>", comeco);
    // More than 64 bytes to the ">>" counts as a stray match.
    if (fim < 0 || fim - comeco > 64)
        return kSemVersao;
    const QList<QByteArray> partes = conteudo.mid(comeco, fim - comeco).split('.');
    // Exactly four parts: "1.2.3" gives "1.0.0".
    if (partes.size() != 4)
        return kSemVersao;
    QStringList numeros;
    for (const QByteArray& parte : partes) {
        bool ok = false;
        const uint numero = parte.toUInt(&ok);
        if (!ok || parte.isEmpty() || numero > 65535)
            return kSemVersao;
        numeros.append(QString::number(numero));
    }
    return numeros.join(QLatin1Char('.'));
}

} // namespace

QString VersaoArquivo(const QString& arquivo) {
    QFile file(arquivo);
    // An empty file cannot be mapped, so it returns at once.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return kSemVersao;
    // Mapped rather than read: the executable can be tens of megabytes.
    if (uchar* dados = file.map(0, file.size())) {
        // fromRawData does not copy, so the search must finish before unmap.
        const QString versao = versaoDaMarca(
            QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(file.size())));
        file.unmap(dados);
        return versao;
    }
    // Mapping failed: fall back to reading the whole file.
    return versaoDaMarca(file.readAll());
}

QByteArray MarcaVersao(const QString& versao) {
    return inicioMarca() + versao.toLatin1() + ">>";
}

namespace {

// The numbers of a version; empty when a part is not a decimal number.
std::optional<QList<qulonglong>> numerosDaVersao(const QString& versao) {
    QList<qulonglong> numeros;
    for (const QString& parte : versao.trimmed().split(u'.')) {
        // Only ASCII digits pass; an empty part, from "" or "1..2", fails the whole version.
        bool digitos = !parte.isEmpty();
        for (const QChar c : parte)
            digitos = digitos && c >= u'0' && c <= u'9';
        bool ok = false;
        const qulonglong numero = parte.toULongLong(&ok);
        // ok is false when the number overflows 64 bits.
        if (!digitos || !ok)
            return std::nullopt;
        numeros.append(numero);
    }
    return numeros;
}

} // namespace

std::optional<int> ComparaVersoes(const QString& a, const QString& b) {
    const auto numerosA = numerosDaVersao(a);
    const auto numerosB = numerosDaVersao(b);
    if (!numerosA || !numerosB)
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(numerosA->size(), numerosB->size()); ++i) {
        const qulonglong x = numerosA->value(i, 0);
        const qulonglong y = numerosB->value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool GravaRecurso(const QString& recurso, const QString& arquivo) {
    try {
        QFile origem(recurso);
        if (!origem.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler ") + recurso);
        // An Exception from SaveFileWhole ends in the same catch as a failed open.
        SaveFileWhole(arquivo, origem.readAll());
        return true;
    } catch (const Exception& erro) {
        qWarning("%s", qUtf8Printable(erro.message()));
        return false;
    }
}

QString ArquivoParametros() {
    return PastaDoPrograma() + QLatin1String(kParamCfgFileName);
}

QString ArquivoDoPrograma() {
    return QCoreApplication::applicationFilePath();
}

QString DataHoraArquivo(const QString& arquivo) {
    const QFileInfo info(arquivo);
    if (!info.exists())
        return QString();
    const TFormatoRegional& formato = FormatoRegionalAtual();
    // Mask built from the current regional short date and long time.
    return FormatarDataHoraComMascara(
        DataHoraDeQDateTime(info.lastModified()),
        formato.formatoDataCurta + QLatin1Char(' ') + formato.formatoHoraLonga, formato);
}

QString VersaoWindows() {
    return QStringList{QSysInfo::prettyProductName(), QSysInfo::productVersion(),
                       QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()}
        .join(QStringLiteral(" - "));
}

bool Questionar(const QString& Titulo, const QString& Mensagem) {
    // The window lives for one showing and clears its global when it goes.
    auto janela = std::make_unique<TfrmQuestionar>();
    // Limpa is declared after janela, so it is destroyed first: the global is cleared before the
    // window is deleted, on a return or an exception.
    frmQuestionar = janela.get();
    struct Limpa {
        ~Limpa() { frmQuestionar = nullptr; }
    } limpa;
    janela->setWindowTitle(Titulo);
    janela->MemoAviso->setPlainText(Mensagem);
    // Rejected or closed gives false.
    return interaction().execDialog(*janela) == QDialog::Accepted;
}
