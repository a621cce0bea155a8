/*
 * Writes files through POSIX descriptors under an exclusive, non-blocking flock, appends log lines
 * on top of that, and lists or tests the folder entries that match a mask. EscreverArquivo is the
 * one writing path: GravarArquivo and AnexarLinhaLog only choose its flags, and AnexarLinhaLog
 * swallows its exceptions. ListarArquivos and ExisteArquivoMascara both read a mask through
 * separarMascara and entradas. VersaoInfoArquivo scans a Windows executable's raw bytes for its
 * version resource.
 */
#include "posprinter/util/kvutil_log.h"

#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Raises EKvArquivo with the file name and the system's text for the errno value, so each failing
// step reports the cause it got.
[[noreturn]] void falhar(const QString& arquivo, int erro) {
    throw EKvArquivo(TextoNativo(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(arquivo, qt_error_string(erro))));
}

// Closes its descriptor on scope exit, so an exception from falhar after open still releases the
// descriptor and, with it, the flock.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd() const { return fd_; }
    // Closes now, so that a failure to close is seen.
    int fechar() {
        const int r = ::close(fd_);
        // Marking it closed keeps the destructor from closing the same number a second time.
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

// Loops because write may store fewer bytes than asked, and moves on by what was written. An
// interrupted call (EINTR) is retried; any other error or a zero count gives false.
bool escreverTudo(int fd, const char* dados, qsizetype tamanho) {
    while (tamanho > 0) {
        const ssize_t n = ::write(fd, dados, static_cast<size_t>(tamanho));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        dados += n;
        tamanho -= n;
    }
    return true;
}

// The mask's folder ("" for the current one) and its name pattern.
std::pair<QString, QString> separarMascara(const QString& mascara) {
    // With no slash, lastIndexOf gives -1, so the folder is empty and the pattern is the whole
    // mask. For example, "/var/log/pos*.log" gives {"/var/log/", "pos*.log"}.
    const qsizetype barra = mascara.lastIndexOf(u'/');
    QString padrao = mascara.mid(barra + 1);
    if (padrao == u"*.*") // every name, as the Windows idiom means, dotted or not
        padrao = QStringLiteral("*");
    return {mascara.left(barra + 1), padrao};
}

// Only names directly in the mask's folder match. Hidden and system entries count, "." and ".."
// never do, and the order is whatever the file system returns.
QFileInfoList entradas(const QString& mascara) {
    const auto [pasta, padrao] = separarMascara(mascara);
    const QDir dir(pasta.isEmpty() ? QStringLiteral(".") : pasta);
    return dir.entryInfoList({padrao},
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Unsorted);
}

// Reads four bytes at p, little-endian. The caller checks that p + 4 stays inside the data.
quint32 lerDWord(const QByteArray& d, qsizetype p) {
    const auto b = [&](qsizetype i) { return static_cast<quint32>(static_cast<uchar>(d[p + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

} // namespace

void EscreverArquivo(const QString& arquivo, const QByteArray& bytes, bool anexar, bool criarPasta,
                     bool quebraLinha) {
    if (arquivo.isEmpty())
        return;
    const QFileInfo info(arquivo);
    const bool existe = info.exists();
    // Returning here also skips quebraLinha, so an empty line appended to an existing log writes
    // nothing, and empty bytes never truncate an existing file.
    if (existe && bytes.isEmpty())
        return;
    if (!existe && criarPasta)
        QDir().mkpath(info.absolutePath()); // a failure shows when the file is opened
    // Opened without O_TRUNC: the file is emptied only once the lock is held.
    Descritor f(
        ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (f.fd() < 0)
        falhar(arquivo, errno);
    // Lock before truncating, so a writer that is shut out never empties the file.
    if (::flock(f.fd(), LOCK_EX | LOCK_NB) != 0)
        falhar(arquivo, errno);
    // Appending seeks to the end only of a file that existed before the call. A new file is
    // truncated instead, which changes nothing on an empty file.
    const bool noFim = anexar && existe;
    if ((noFim ? ::lseek(f.fd(), 0, SEEK_END) : ::ftruncate(f.fd(), 0)) < 0)
        falhar(arquivo, errno);
    // The CR LF goes out under the same lock as the bytes, so another flock writer cannot come
    // between them.
    if (!escreverTudo(f.fd(), bytes.constData(), bytes.size()) ||
        (quebraLinha && !escreverTudo(f.fd(), "\r\n", 2)))
        falhar(arquivo, errno);
    // Closing explicitly lets a close error be reported; it also releases the lock.
    if (f.fechar() != 0)
        falhar(arquivo, errno);
}

void GravarArquivo(const QString& arquivo, const QByteArray& bytes, bool criarPasta) {
    EscreverArquivo(arquivo, bytes, false, criarPasta, false);
}

void AnexarLinhaLog(const QString& arquivo, const QByteArray& linha, bool traduzir) {
    if (arquivo.isEmpty())
        return;
    try {
        // The translation runs inside the try too, so a failure there also loses only this line.
        const QByteArray bytes = traduzir ? TextoParaAnsi(TraduzirNaoImprimiveis(linha)) : linha;
        // Never creates the folder, so a log in a missing folder is dropped.
        EscreverArquivo(arquivo, bytes, true, false, true);
    } catch (...) {
        // A log line that cannot be written is lost; logging never stops the printer.
    }
}

QByteArray LinhaLogDatada(const QByteArray& texto, const QByteArray& separador, TDateTime momento) {
    return "-- " + TextoParaAnsi(FormatarDataHora(momento, QStringLiteral("dd/mm hh:nn:ss:zzz"))) +
           separador + texto;
}

QByteArray LinhaLogDatada(const QByteArray& texto, const QByteArray& separador) {
    return LinhaLogDatada(texto, separador, DataHoraAtual());
}

void ListarArquivos(const QString& mascara, QStringList& lista, bool comPasta, int tipoOrdem,
                    int direcao) {
    lista.clear();
    // The prefix is the mask's folder exactly as written, so a relative mask gives relative names.
    const QString prefixo = comPasta ? separarMascara(mascara).first : QString();
    for (const QFileInfo& e : entradas(mascara)) {
        QString item = prefixo + e.fileName();
        // For date order, each item gets its compact modification time and "|" in front. The text
        // sort below then orders by that first, and the prefix is stripped afterwards.
        if (tipoOrdem == kOrdemPorData)
            item.prepend(DataHoraCompacta(DataHoraDeQDateTime(e.lastModified())) + u'|');
        lista.append(item);
    }
    if (tipoOrdem == kOrdemDoSistema)
        return;
    // Any order other than kOrdemDoSistema sorts, case-insensitively, over the whole item with its
    // folder prefix. The stable sort leaves equal items in the order the folder gave.
    std::stable_sort(lista.begin(), lista.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (tipoOrdem == kOrdemPorData)
        for (QString& item : lista)
            item.remove(0, item.indexOf(u'|') + 1);
    // Only kOrdemDescendente reverses; any other direction keeps the ascending result.
    if (direcao == kOrdemDescendente)
        std::reverse(lista.begin(), lista.end());
}

bool ExisteArquivoMascara(const QString& mascara) {
    return !entradas(mascara).isEmpty();
}

QString VersaoInfoArquivo(const QString& arquivo) {
    QFile f(arquivo);
    // Only files beginning with "MZ" are searched. The rest is read whole into memory, so offsets
    // below count from the byte after "MZ".
    if (!f.open(QIODevice::ReadOnly) || f.read(2) != "MZ")
        return {};
    const QByteArray dados = f.readAll();
    // The version resource starts with the UTF-16 key "VS_VERSION_INFO"; the fixed file
    // information follows it, 32-bit aligned, and opens with its signature FEEF04BD.
    static const QByteArray kChave = [] {
        QByteArray k;
        for (const char c : QByteArrayLiteral("VS_VERSION_INFO"))
            k.append(c).append('\0');
        return k.append(2, '\0');
    }();
    static const QByteArray kAssinatura = QByteArrayLiteral("\xBD\x04\xEF\xFE");
    // Each occurrence of the key is tried in turn until one is followed by a valid signature.
    for (qsizetype chave = dados.indexOf(kChave); chave >= 0;
         chave = dados.indexOf(kChave, chave + 1)) {
        const qsizetype depois = chave + kChave.size();
        // The signature must start 0 to 4 bytes after the key, and its 16 bytes must lie inside
        // the data.
        const qsizetype alinhamento = dados.mid(depois, 8).indexOf(kAssinatura);
        const qsizetype assinatura = depois + alinhamento;
        if (alinhamento < 0 || alinhamento > 4 || assinatura + 16 > dados.size())
            continue;
        const quint32 ms = lerDWord(dados, assinatura + 8);
        const quint32 ls = lerDWord(dados, assinatura + 12);
        return QStringLiteral("%1.%2.%3.%4")
            .arg(ms >> 16)
            .arg(ms & 0xFFFF)
            .arg(ls >> 16)
            .arg(ls & 0xFFFF);
    }
    return {};
}
