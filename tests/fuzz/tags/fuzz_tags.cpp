// Receipts in the printer tag language decoded by the tag processor into a printer model's
// bytes. The first byte of an input picks the model, the code page and whether tags are
// dropped; the rest is the receipt's text, already in the printer's code page. Any text, made
// safe with ProtegerTags as the receipt does with a customer's name or a note, must print as
// written with each control character a blank, and in an aligned block fill exactly its own
// width, or wrap without losing any of it.
#include "posprinter/models/kvposprinter_modelos.h"
#include "posprinter/tags/kvtags_vocabulario.h"
#include "posprinter/util/kvutil_preenchimento.h"
#include "tests/fuzz/common/fuzz_common.h"
#include "tests/posprinter/test_kvposprinter_harness.h"

namespace {

constexpr int kModelos = ppExterno;  // ppTexto .. ppEscDatecs
constexpr int kPaginas = pc1252 + 1; // pcNone .. pc1252

class ImpressoraFuzz : public ImpressoraDeTeste {
public:
    ~ImpressoraFuzz() override { SetPosPrinter(nullptr); }
    // ppTexto leaves the component's own plain-text model.
    void UsarModeloNumero(TKvPosPrinterModelo modelo) {
        modelo_ = CriarModeloImpressora(modelo, this);
        SetPosPrinter(modelo_.get());
    }

private:
    std::unique_ptr<TKvPosPrinterClass> modelo_;
};

// Whether a left-aligned block lays its text out byte for byte: the block is translated
// (neither dropped nor unsupported) and the code page is not UTF-8, whose characters are
// never cut in two.
bool AlinhaComoTexto(ImpressoraFuzz& impressora) {
    return !impressora.TagProcessor().IgnorarTags && impressora.PaginaDeCodigo != pcUTF8 &&
           !impressora.TagsNaoSuportadas().contains(QStringLiteral("<ae>"), Qt::CaseInsensitive);
}

// The text as a protected value prints: every control character (C0, DEL, C1) a blank, so data
// can never become a printer command.
QByteArray SemControles(const QByteArray& texto) {
    QString t = AnsiParaTexto(texto);
    for (QChar& c : t)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = u' ';
    return TextoParaAnsi(t);
}

// The text without blanks and line feeds (the protected text has no line feed of its own).
QByteArray SemBrancos(QByteArray texto) {
    texto.replace(' ', QByteArray());
    texto.replace('\n', QByteArray());
    return texto;
}

// A left-aligned block of plain text: a text that fits is padded to the line's width; a longer
// one wraps onto lines no wider than the line, dropping nothing but the blanks it breaks at.
void ExigeBlocoAlinhado(const QByteArray& alinhado, const QByteArray& texto, int colunas) {
    if (texto.size() <= colunas) {
        Exigir(alinhado == CompletarDireitaBytes(texto, colunas),
               "um valor protegido não conta o próprio tamanho num bloco alinhado");
        return;
    }
    for (const QByteArray& linha : alinhado.split('\n'))
        Exigir(linha.size() <= colunas, "uma linha de um bloco alinhado passa da largura");
    Exigir(SemBrancos(alinhado) == SemBrancos(texto),
           "um bloco alinhado perdeu ou trocou parte do texto ao quebrar as linhas");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int escolha = data[0];
    const QByteArray texto = EntradaFuzz(data + 1, size - 1);
    ImpressoraFuzz impressora;
    impressora.UsarModeloNumero(static_cast<TKvPosPrinterModelo>(escolha % kModelos));
    impressora.PaginaDeCodigo = static_cast<TKvPosPaginaCodigo>(escolha / kModelos % kPaginas);
    TKvTagProcessor& processador = impressora.TagProcessor();
    processador.IgnorarTags = escolha / (kModelos * kPaginas) % 2 == 1;
    AceitaOuRecusa([&] { impressora.Decodificar(texto); });
    Exigir(processador.Chamada() == 0, "a profundidade não voltou a 0");
    const QByteArray protegido = TextoParaAnsi(ProtegerTags(AnsiParaTexto(texto)));
    const QByteArray impresso = SemControles(texto);
    Exigir(processador.DecodificarTagsFormatacao(protegido) == impresso,
           "um valor protegido não sai como foi escrito");
    if (AlinhaComoTexto(impressora)) {
        ExigeBlocoAlinhado(processador.DecodificarTagsFormatacao("<ae>" + protegido + "</ae>"),
                           impresso, impressora.Colunas());
    }
    return 0;
}
