// Extraction of the update's zip: every entry is checked before anything is written, so a
// zip made to write outside the folder (absolute paths, "..", links) or to fill the disk (an
// unpacked size past the limits) is refused whole.
#include "app/update/u_Atualizacao.h"
#include "posprinter/util/kvutil_libzip.h"
#include "posprinter/util/kvutil_numero.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

#include <sys/stat.h>

namespace {

// What an update may unpack. The program and the files beside it take a few tens of
// megabytes, and compress at most a few times; a zip past these is not an update but a way to
// fill the disk (a few megabytes of zip can unpack to gigabytes).
constexpr zip_uint64_t kMegabyte = 1024 * 1024;
constexpr zip_uint64_t kMaximoEntrada = 256 * kMegabyte;
constexpr zip_uint64_t kMaximoTotal = 512 * kMegabyte;
// Entries above this size may not unpack to more than kMaximaExpansao times their packed size.
constexpr zip_uint64_t kMinimoParaExpansao = kMegabyte;
constexpr zip_uint64_t kMaximaExpansao = 100;

enum class TipoEntrada { Arquivo, Pasta };

struct Entrada {
    zip_uint64_t indice = 0;
    QString nome;    // as stored in the zip
    QString caminho; // inside the destination, "/"-separated
    TipoEntrada tipo = TipoEntrada::Arquivo;
    mode_t modo = 0644;
    zip_uint64_t tamanho = 0;    // unpacked, as the zip declares it
    zip_uint64_t compactado = 0; // packed
};

using Zip = std::unique_ptr<zip_t, void (*)(zip_t*)>;

[[noreturn]] void falha(const QString& texto) {
    throw EAtualizacao(texto);
}

QString textoErroZip(int codigo) {
    zip_error_t erro;
    LibZip().error_init_with_code(&erro, codigo);
    const QString texto = QString::fromLocal8Bit(LibZip().error_strerror(&erro));
    LibZip().error_fini(&erro);
    return texto;
}

Zip abreZip(const QString& arquivo) {
    int codigo = 0;
    zip_t* zip =
        LibZip().open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
    if (!zip)
        falha(QStringLiteral("Arquivo zip inválido (%1): %2").arg(arquivo, textoErroZip(codigo)));
    return Zip(zip, LibZip().discard);
}

bool ehLetraDeUnidade(const QString& caminho) {
    return caminho.size() >= 2 && caminho[1] == u':' && caminho[0].isLetter();
}

// The entry's path inside the destination: relative, every part a real name. Windows zips
// may separate with "\", which counts as a separator too.
QString caminhoDentroDaPasta(const QString& nome) {
    QString caminho = nome;
    caminho.replace(u'\\', u'/');
    if (caminho.endsWith(u'/'))
        caminho.chop(1);
    const auto recusa = [&] { falha(QStringLiteral("Caminho não permitido no zip: ") + nome); };
    if (caminho.isEmpty() || caminho.startsWith(u'/') || ehLetraDeUnidade(caminho))
        recusa();
    for (const QString& parte : caminho.split(u'/')) {
        if (parte.isEmpty() || parte == u"." || parte == u"..")
            recusa();
        for (const QChar c : parte) {
            if (c.unicode() < 0x20)
                recusa();
        }
    }
    return caminho;
}

// Kind and permissions from the entry's Unix attributes, when the zip was made on Unix.
void leAtributos(zip_t* zip, Entrada& entrada) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (LibZip().file_get_external_attributes(zip, entrada.indice, 0, &sistema, &atributos) != 0 ||
        sistema != ZIP_OPSYS_UNIX)
        return;
    const mode_t modo = mode_t(atributos >> 16);
    switch (modo & S_IFMT) {
    case 0:
    case S_IFREG:
        break;
    case S_IFDIR:
        entrada.tipo = TipoEntrada::Pasta;
        break;
    case S_IFLNK:
        falha(QStringLiteral("Link não permitido no zip: ") + entrada.nome);
    default:
        falha(QStringLiteral("Entrada não permitida no zip: ") + entrada.nome);
    }
    // No special bits, and nobody but the owner writes.
    if ((modo & 0777) != 0)
        entrada.modo = modo & 0755;
}

QList<Entrada> leEntradas(zip_t* zip) {
    QList<Entrada> entradas;
    const zip_int64_t quantidade = LibZip().get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < quantidade; ++i) {
        zip_stat_t info;
        if (LibZip().stat_index(zip, zip_uint64_t(i), 0, &info) != 0)
            falha(QString::fromLocal8Bit(LibZip().strerror(zip)));
        Entrada entrada;
        entrada.indice = zip_uint64_t(i);
        entrada.nome = QString::fromUtf8(info.name);
        entrada.caminho = caminhoDentroDaPasta(entrada.nome);
        entrada.tamanho = info.size;
        entrada.compactado = info.comp_size;
        if (entrada.nome.endsWith(u'/') || entrada.nome.endsWith(u'\\'))
            entrada.tipo = TipoEntrada::Pasta;
        leAtributos(zip, entrada);
        if (entrada.tipo == TipoEntrada::Pasta)
            entrada.modo = 0755;
        entradas.append(entrada);
    }
    return entradas;
}

QString megabytes(zip_uint64_t bytes) {
    return FormatarNumeroBrasil(double(bytes) / double(kMegabyte), QStringLiteral(",0.0")) +
           QStringLiteral(" MB");
}

// The sizes the zip declares, against the limits. Extraction then holds every entry to its
// declared size, so a zip that lies about them is stopped too.
void conferePesos(const QList<Entrada>& entradas) {
    zip_uint64_t total = 0;
    for (const Entrada& e : entradas) {
        if (e.tamanho > kMaximoEntrada)
            falha(QStringLiteral("Atualização recusada: %1 ocupa %2 descompactado (limite %3)")
                      .arg(e.nome, megabytes(e.tamanho), megabytes(kMaximoEntrada)));
        total += e.tamanho;
        if (total > kMaximoTotal)
            falha(QStringLiteral("Atualização recusada: o zip ocupa mais de %1 descompactado")
                      .arg(megabytes(kMaximoTotal)));
    }
    for (const Entrada& e : entradas) {
        if (e.tamanho > kMinimoParaExpansao && e.tamanho / kMaximaExpansao > e.compactado)
            falha(QStringLiteral("Atualização recusada: %1 se expande mais de %2 vezes ao "
                                 "descompactar (%3 em %4)")
                      .arg(e.nome)
                      .arg(kMaximaExpansao)
                      .arg(megabytes(e.tamanho), megabytes(e.compactado)));
    }
}

void criaPasta(const QString& pasta) {
    if (!QDir().mkpath(pasta))
        falha(QStringLiteral("Não foi possível criar a pasta ") + pasta);
}

void extraiArquivo(zip_t* zip, const Entrada& entrada, const QString& alvo) {
    criaPasta(QFileInfo(alvo).path());
    QSaveFile saida(alvo);
    saida.setDirectWriteFallback(false);
    if (!saida.open(QIODevice::WriteOnly))
        falha(QStringLiteral("Não foi possível gravar %1: %2").arg(alvo, saida.errorString()));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> arquivo(
        LibZip().fopen_index(zip, entrada.indice, 0), LibZip().fclose);
    if (!arquivo)
        falha(QStringLiteral("Erro ao ler %1 do zip: %2")
                  .arg(entrada.nome, QString::fromLocal8Bit(LibZip().strerror(zip))));
    char bloco[1 << 16];
    zip_uint64_t lidos = 0;
    zip_int64_t n;
    // libzip checks the entry's CRC when its end is read.
    while ((n = LibZip().fread(arquivo.get(), bloco, sizeof bloco)) > 0) {
        // Never more than the entry declared, which the limits were checked against.
        if (lidos + zip_uint64_t(n) > entrada.tamanho)
            falha(QStringLiteral("Erro ao ler %1 do zip: tamanho diferente do registrado")
                      .arg(entrada.nome));
        if (saida.write(bloco, n) != n)
            falha(QStringLiteral("Não foi possível gravar %1: %2").arg(alvo, saida.errorString()));
        lidos += zip_uint64_t(n);
    }
    if (n < 0)
        falha(
            QStringLiteral("Erro ao ler %1 do zip: %2")
                .arg(entrada.nome, QString::fromLocal8Bit(LibZip().file_strerror(arquivo.get()))));
    if (lidos != entrada.tamanho)
        falha(QStringLiteral("Erro ao ler %1 do zip: tamanho diferente do registrado")
                  .arg(entrada.nome));
    if (::fchmod(saida.handle(), entrada.modo) != 0 || !saida.commit())
        falha(QStringLiteral("Não foi possível gravar %1: %2").arg(alvo, saida.errorString()));
}

} // namespace

bool Descompacta(const QString& zip, const QString& destino) {
    if (!QFileInfo(zip).isFile())
        falha(QStringLiteral("Não encontrei: ") + zip);
    const Zip arquivo = abreZip(zip);
    const QList<Entrada> entradas = leEntradas(arquivo.get());
    conferePesos(entradas);
    const QDir pasta(destino);
    for (const Entrada& entrada : entradas) {
        const QString alvo = pasta.filePath(entrada.caminho);
        if (entrada.tipo == TipoEntrada::Pasta)
            criaPasta(alvo);
        else
            extraiArquivo(arquivo.get(), entrada, alvo);
    }
    return true;
}
