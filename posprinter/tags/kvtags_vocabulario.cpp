/*
 * Holds the printer tag vocabulary as a compile-time table of name, UTF-8 help text and kind
 * (simple tag or block), and feeds it to a TKvTagProcessor in table order. Registration walks the
 * table once and sends each run of same-kind rows in a single AddTags call, so row order decides
 * both the registration order and the number of calls. The same file gives month names by number
 * and ProtegerTags, which wraps each angle bracket of a data value in its own ignorar_tags block
 * and blanks control characters.
 */
#include "posprinter/tags/kvtags_vocabulario.h"

#include "posprinter/tags/kvtagprocessor.h"
#include "posprinter/util/kvutil_texto.h"

#include <array>

namespace {

// Spelled out so each row's kind reads at a glance; RegistrarVocabularioTags starts a new AddTags
// call wherever this value changes between rows.
constexpr bool kSimples = false;
constexpr bool kBloco = true;

// Order matters: the rows fall in six runs of one kind (33 simple, 28 block, 3 simple, 6 block, 1
// simple, 7 block), giving six AddTags calls. Moving a row into a run of the other kind merges or
// splits runs and changes how many calls are made.
constexpr auto kVocabulario = std::to_array<TKvDefinicaoTag>({
    // Character tags.
    {"<e>", "Liga Expandido", kSimples},
    {"</e>", "Desliga Expandido", kSimples},
    {"<a>", "Liga Altura Dupla", kSimples},
    {"</a>", "Desliga Altura Dupla", kSimples},
    {"<n>", "Liga Negrito", kSimples},
    {"</n>", "Desliga Negrito", kSimples},
    {"<s>", "Liga Sublinhado", kSimples},
    {"</s>", "Desliga Sublinhado", kSimples},
    {"<c>", "Liga Condensado", kSimples},
    {"</c>", "Desliga Condensado", kSimples},
    {"<i>", "Liga Italico", kSimples},
    {"</i>", "Desliga Italico", kSimples},
    {"</fn>", "Fonte Normal", kSimples},
    // The component's own tags.
    {"</fa>", "Liga Fonte Tipo A (normal)", kSimples},
    {"</fb>", "Liga Fonte Tipo B (condensada)", kSimples},
    {"<in>", "Liga Fonte Invertida (Fundo Preto)", kSimples},
    {"</in>", "Desliga Fonte Invertida", kSimples},
    {"</ae>", "Liga Alinhamento a Esquerda", kSimples},
    {"</ce>", "Liga Alinhamento ao Centro", kSimples},
    {"</ad>", "Liga Alinhamento a Direita", kSimples},
    // Line tags.
    {"</linha_simples>", "Imprime Linha Simples", kSimples},
    {"</linha_dupla>", "Imprime Linha Dupla", kSimples},
    {"</pular_linhas>", "Pula N Linhas de acordo com propriedade do componente", kSimples},
    // Function tags.
    {"</logo>", "Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)",
     kSimples},
    {"</corte>", "Efetua Corte, conforme configuração de \"TipoCorte\"", kSimples},
    {"</corte_parcial>", "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)",
     kSimples},
    {"</corte_total>", "Efetua Corte Total no papel", kSimples},
    {"</abre_gaveta>", "Aciona a abertura da Gaveta de Dinheiro", kSimples},
    {"</beep>", "Emite um Beep na Impressora (não disponivel em alguns modelos)", kSimples},
    {"</zera>",
     "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço entre "
     "Linhas",
     kSimples},
    {"</lf>", "Pula para a própxima linha", kSimples},
    {"</cr>", "Retorna para o Inicio da Linha", kSimples},
    {"</reset>", "Reseta as configurações de Fonte Alinhamento", kSimples},
    // Alignment blocks.
    {"<ad>", "Texto Alinhado a Direita", kBloco},
    {"<ae>", "Texto Alinhado a Esquerda", kBloco},
    {"<ce>", "Texto Centralizado", kBloco},
    // Barcode blocks.
    {"<ean8>", "Cod.Barras EAN8 - 7 numeros e 1 dig.verificador", kBloco},
    {"<ean13>", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador", kBloco},
    {"<std>", "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre", kBloco},
    {"<inter>", "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR", kBloco},
    {"<code11>", "Cod.Barras Code11 - apenas números, tamanho livre", kBloco},
    {"<code39>", "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre", kBloco},
    {"<code93>", "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre", kBloco},
    {"<code128>", "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre", kBloco},
    {"<upca>", "Cod.Barras UPCA - 11 numeros e 1 dig.verificador", kBloco},
    {"<upce>", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador", kBloco},
    {"<codabar>", "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre", kBloco},
    {"<msi>", "Cod.Barra MSI - Apenas números, 1 dígito verificador", kBloco},
    {"<code128a>", "Cod.Barras Code128 - Subtipo A", kBloco},
    {"<code128b>", "Cod.Barras Code128 - Subtipo B (padrão) = <code128>", kBloco},
    {"<code128c>", "Cod.Barras Code128 - Subtipo C (informar valores em BCD)", kBloco},
    {"<qrcode>", "Cod.Barras QrCode", kBloco},
    // Tags added one by one.
    {"<abre_gaveta>", "Abertura de Gaveta Específica (1 ou 2)", kBloco},
    {"<barra_mostrar>", "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM",
     kBloco},
    {"<barra_largura>", "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)", kBloco},
    {"<barra_altura>", "Configura a Altura do Cod.Barras: 0 a 255. (0=default)", kBloco},
    {"<qrcode>", "Imprime QRCode de acordo com \"ConfigQRCode\"", kBloco},
    {"<qrcode_tipo>", "Configura o Tipo de QRCode: 1,2", kBloco},
    {"<qrcode_largura>", "Configura a Largura do QRCode: 1 a 16", kBloco},
    {"<qrcode_error>", "Configura o Error Level do QRCode: 0 a 3", kBloco},
    {"<bmp>",
     "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou "
     "AscII Art (0 e 1)",
     kBloco},
    {"<mp>", "Liga Modo de Impressão em Página (em memória)", kSimples},
    {"</mp>", "Desliga Modo de Impressão Página (em memória)", kSimples},
    {"</mp_imprimir>", "Comanda a Impressão da Página na memória", kSimples},
    {"<mp_direcao>",
     "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, "
     "3-Baixo/Topo",
     kBloco},
    {"<mp_esquerda>", "Posição Inicial Horizontal Modo Página (Esquerda)", kBloco},
    {"<mp_topo>", "Posição Inicial Vertical Modo Página (Topo)", kBloco},
    {"<mp_largura>", "Largura da Região no Modo Página", kBloco},
    {"<mp_altura>", "Altura da Região no Modo Página", kBloco},
    {"<mp_espaco>", "Espaço entre Linhas na Região no Modo Página", kBloco},
    {"</mp_configurar>", "Envia a configuração de Coordenadas da Região e direção do Modo Página",
     kSimples},
    {"<mp_pos>", "Define Posição X,Y no Modo Página", kBloco},
    {"<logo_imprimir>", "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)",
     kBloco},
    {"<logo_kc1>", "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48", kBloco},
    {"<logo_kc2>", "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49", kBloco},
    {"<logo_fatorx>", "Configura o aumento Horizonal do Logo, de 1 a 4", kBloco},
    {"<logo_fatory>", "Configura o aumento Vertical do Logo, de 1 a 4", kBloco},
    {"<ignorar_tags>", "Ignora todas as Tags contidas no Bloco", kBloco},
});

// Indexed by month minus one; NomeMesPorExtenso checks the range before indexing.
constexpr std::array<const char*, 12> kMeses = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                                "Maio",     "Junho",     "Julho",    "Agosto",
                                                "Setembro", "Outubro",   "Novembro", "Dezembro"};

} // namespace

// A view of the static table, valid for the program's whole run; nothing is copied.
std::span<const TKvDefinicaoTag> VocabularioTags() {
    return kVocabulario;
}

void RegistrarVocabularioTags(TKvTagProcessor& processador) {
    // One AddTags call per run of tags of the same kind keeps the registration as the
    // component makes it: tables of names with their help texts.
    QList<QByteArray> nomes;
    QStringList ajudas;
    // Starts false to match the first row's kind, so the first row does not trigger a flush; the
    // flush after the loop sends the last run, which would otherwise never reach the processor.
    bool blocoAtual = false;
    // Sends the gathered run with its kind and empties both lists, skipping AddTags when nothing
    // has been gathered.
    const auto descarregar = [&] {
        if (!nomes.isEmpty())
            processador.AddTags(nomes, ajudas, blocoAtual);
        nomes.clear();
        ajudas.clear();
    };
    for (const TKvDefinicaoTag& def : kVocabulario) {
        // A kind change closes the current run before the row is added, so each AddTags call holds
        // rows of one kind only.
        if (def.Bloco != blocoAtual)
            descarregar();
        blocoAtual = def.Bloco;
        nomes.append(QByteArray(def.Nome));
        // Names go in as the literal's raw bytes, while help texts are decoded from UTF-8 first so
        // accented letters such as the "á" in "já" survive before TextoNativo sees them.
        ajudas.append(TextoNativo(QString::fromUtf8(def.Ajuda)));
    }
    descarregar();
}

QString NomeMesPorExtenso(int mes) {
    // Zero, negatives and anything above 12 give an empty QString; 3 reads kMeses[2], "Março".
    if (mes < 1 || mes > 12)
        return {};
    return TextoNativo(QString::fromUtf8(kMeses[static_cast<std::size_t>(mes - 1)]));
}

namespace {

// True for Unicode category Cc, which is U+0000 to U+001F and U+007F to U+009F; with breaks
// allowed, LF, CR and tab return false before that test.
bool CaractereDeControle(QChar c, bool permiteQuebras) {
    if (permiteQuebras && (c == u'\n' || c == u'\r' || c == u'\t'))
        return false;
    return c.category() == QChar::Other_Control;
}

} // namespace

QString ProtegerTags(const QString& valor, bool PermiteQuebras) {
    QString seguro;
    // The input's length covers a value with no brackets; each bracket adds both markers, and the
    // string then grows past this.
    seguro.reserve(valor.size());
    for (const QChar c : valor) {
        // Each bracket is wrapped on its own: "a<b" becomes "a<ignorar_tags><</ignorar_tags>b".
        if (c == u'<' || c == u'>')
            seguro += QStringLiteral("<ignorar_tags>") + c + QStringLiteral("</ignorar_tags>");
        else if (CaractereDeControle(c, PermiteQuebras))
            seguro += u' ';
        else
            seguro += c;
    }
    return seguro;
}
