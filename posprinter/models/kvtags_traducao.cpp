// The translation of the tag vocabulary into the current model's bytes: the handlers the
// printer component connects to its tag processor, and the font state that follows the tags.
#include "posprinter/models/kvposprinter_base.h"

#include "posprinter/models/kvtags_alinhamento.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"

#include <QPoint>

namespace {

// The font tags: each switches one attribute on or off.
struct TagFonte {
    // The tag as written in lower case. Callers lower the incoming tag before looking it up, so
    // "<N>" matches "<n>".
    const char* tag;
    TKvPosTipoFonte fonte;
    // True for the opening tags, with two exceptions: "</fb>" switches ftFonteB on and "</fa>"
    // switches it off.
    bool ligar;
};
// AtualizarEstadoFonte and TraduzirTagTabela search this one table. A tag added here is therefore
// both tracked in FonteStatus and translated through ComandoFonte.
constexpr TagFonte kTagsFonte[] = {
    {"<e>", ftExpandido, true},     {"</e>", ftExpandido, false},  {"<a>", ftAlturaDupla, true},
    {"</a>", ftAlturaDupla, false}, {"<n>", ftNegrito, true},      {"</n>", ftNegrito, false},
    {"<s>", ftSublinhado, true},    {"</s>", ftSublinhado, false}, {"<c>", ftCondensado, true},
    {"</c>", ftCondensado, false},  {"<i>", ftItalico, true},      {"</i>", ftItalico, false},
    {"</fa>", ftFonteB, false},     {"</fb>", ftFonteB, true},     {"<in>", ftInvertido, true},
    {"</in>", ftInvertido, false},
};

// A linear search. It returns a pointer into the static table, which stays valid for the program's
// life, or nullptr when the tag is not a font tag.
const TagFonte* AcharTagFonte(const QByteArray& tag) {
    for (const TagFonte& f : kTagsFonte)
        if (tag == f.tag)
            return &f;
    return nullptr;
}

// The barcode block tags. A tag's text, converted to a QString, is passed as the symbology name to
// AjustarCodBarras and ComandoCodBarras.
constexpr const char* kTagsCodBarras[] = {
    "<ean8>",    "<ean13>",  "<std>",      "<inter>",    "<code11>",
    "<code39>",  "<code93>", "<code128>",  "<upca>",     "<upce>",
    "<codabar>", "<msi>",    "<code128a>", "<code128b>", "<code128c>",
};

bool EhTagCodBarras(const QByteArray& tag) {
    for (const char* t : kTagsCodBarras)
        if (tag == t)
            return true;
    return false;
}

QString TextoDoBloco(const QByteArray& conteudo) {
    // The readers below all take their text from here: decoded by AnsiParaTexto, then trimmed by
    // Aparar, so " 12 " reads as "12".
    return Aparar(AnsiParaTexto(conteudo));
}

// A decimal integer with an optional sign, blanks around it ignored.
bool LerInteiro(const QByteArray& conteudo, int& valor) {
    bool ok = false;
    // Base 10 only, so empty text, "12a" or "0x1F" all fail to read.
    const int lido = TextoDoBloco(conteudo).toInt(&ok, 10);
    // valor is written only on success, so a value the caller set beforehand survives unreadable
    // text.
    if (ok)
        valor = lido;
    return ok;
}

int InteiroOu(const QByteArray& conteudo, int padrao) {
    int valor = padrao;
    // The result of LerInteiro is not needed here, because valor already holds the default. For
    // example, InteiroOu(" x ", 1) gives 1 and InteiroOu("7", 1) gives 7.
    LerInteiro(conteudo, valor);
    return valor;
}

// A number (not 0 is true) or the words "true" and "false" in any case.
bool LerBooleano(const QByteArray& conteudo, bool& valor) {
    const QString texto = TextoDoBloco(conteudo);
    if (texto.compare(u"true", Qt::CaseInsensitive) == 0 ||
        texto.compare(u"false", Qt::CaseInsensitive) == 0) {
        // After the match the text is exactly "true" or "false" in some case. Its length tells
        // them apart: 4 letters is true, 5 is false.
        valor = texto.size() == 4;
        return true;
    }
    try {
        // EConvertError is caught when the text is no number; any other exception passes through.
        // "0" gives false; "2" or "-1" gives true.
        valor = DiferenteDeZero(TextoParaNumero(texto));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// "x,y": the text before the first comma is x, the rest y; each 0 when unreadable.
QPoint LerPonto(const QByteArray& conteudo) {
    // Only the first comma splits. "10,20" gives (10, 20). "10,20,30" gives x 10, and y 0 because
    // "20,30" does not read as an integer. "10" gives (10, 0).
    const qsizetype virgula = conteudo.indexOf(',');
    if (virgula < 0)
        return {InteiroOu(conteudo, 0), 0};
    return {InteiroOu(conteudo.left(virgula), 0), InteiroOu(conteudo.mid(virgula + 1), 0)};
}

} // namespace

// Keeps FonteStatus, Alinhamento, ModoPagina and Inicializada in step with the tags already
// translated. DoTraduzirTag calls it after the translation, so ComandoFonteNormal in
// TraduzirTagTabela still sees the state from before "</fn>" clears it.
void TKvPosPrinterBase::AtualizarEstadoFonte(const QByteArray& ATag) {
    const QByteArray tag = ATag.toLower();
    if (const TagFonte* f = AcharTagFonte(tag)) {
        FonteStatus.Definir(f->fonte, f->ligar);
        // "</fa>" first clears the ftFonteB bit. It then also clears every attribute bit that the
        // model reports in AtributosDaFonteA.
        if (f->fonte == ftFonteB && !f->ligar)
            FonteStatus = TKvPosFonte::DeBits(
                static_cast<quint16>(FonteStatus.Bits() & ~modelo_->AtributosDaFonteA().Bits()));
        return;
    }
    if (tag == "</ae>") {
        Alinhamento = alEsquerda;
    } else if (tag == "</ad>") {
        Alinhamento = alDireita;
    } else if (tag == "</ce>") {
        Alinhamento = alCentro;
    } else if (tag == "<mp>") {
        ModoPagina = true;
    } else if (tag == "</mp>") {
        ModoPagina = false;
    } else if (tag == "</fn>") {
        // Keeps only the bits that TKvPosFonte{ftNormal} sets; every other attribute bit is
        // cleared.
        FonteStatus = TKvPosFonte::DeBits(FonteStatus.Bits() & TKvPosFonte{ftNormal}.Bits());
    } else if (tag == "</zera>") {
        // "</zera>" marks the printer as initialized, since its translation also sends
        // ComandoInicializa. "</reset>" sends only Zera and marks the printer as not initialized.
        // Both then call FonteReiniciada.
        Inicializada = true;
        FonteReiniciada();
    } else if (tag == "</reset>") {
        Inicializada = false;
        FonteReiniciada();
    }
}

// The handler for single tags. An unsupported tag translates to nothing and leaves the font state
// untouched. Otherwise the model's own translation wins, and the table is the fallback. The state
// update runs even when the translation is empty.
void TKvPosPrinterBase::DoTraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida) {
    TagTraduzida.clear();
    if (modelo_->TagNaoSuportada(ATag))
        return;
    QByteArray traduzida;
    // When TraduzirTag returns false, the model has no bytes of its own for the tag. The model
    // receives the tag as written, while the table receives the lower-case form.
    if (!modelo_->TraduzirTag(ATag, traduzida))
        traduzida = TraduzirTagTabela(ATag.toLower());
    TagTraduzida = traduzida;
    AtualizarEstadoFonte(ATag);
    if (GravandoLog())
        GravarLog("TraduzirTag(" + ATag + ") -> " + TagTraduzida, true);
}

void TKvPosPrinterBase::DoTraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                                           QByteArray& BlocoTraduzido) {
    // The raw content is the starting value, so an unsupported tag prints its content as text.
    BlocoTraduzido = ConteudoBloco;
    if (modelo_->TagNaoSuportada(ATag)) {
        // A code the model prints as text is checked all the same: a wrong code must not
        // reach the paper in any form.
        const QByteArray tag = ATag.toLower();
        if (EhTagCodBarras(tag))
            AjustarCodBarras(ConteudoBloco, AnsiParaTexto(tag));
        return;
    }
    QByteArray proprio;
    // A model's own translation returns here without a trace line; only the table path writes one.
    if (modelo_->TraduzirTagBloco(ATag, ConteudoBloco, proprio)) {
        BlocoTraduzido = proprio;
        return;
    }
    BlocoTraduzido = TraduzirBlocoTabela(ATag.toLower(), ConteudoBloco);
    if (GravandoLog())
        GravarLog("TraduzirTagBloco(" + ATag + ", " + ConteudoBloco + ") -> " + BlocoTraduzido,
                  true);
}

void TKvPosPrinterBase::DoAdicionarBlocoResposta(const QByteArray& ConteudoBloco) {
    modelo_->AdicionarBlocoResposta(ConteudoBloco);
}

// LinhasEntreCupons line feeds always come first. With CortaPapel false they are all that is sent.
// parcial chooses CorteParcial over CorteTotal.
QByteArray TKvPosPrinterBase::TraduzirCorte(bool parcial) {
    const TKvPosComandos& cmd = modelo_->Cmd();
    QByteArray r = modelo_->ComandoPuloLinhas(LinhasEntreCupons);
    if (CortaPapel)
        r += parcial ? cmd.CorteParcial : cmd.CorteTotal;
    return r;
}

// Expects the tag already in lower case. An unknown tag gives an empty array, so it prints
// nothing.
QByteArray TKvPosPrinterBase::TraduzirTagTabela(const QByteArray& tag) {
    TKvPosPrinterClass& m = *modelo_;
    const TKvPosComandos& cmd = m.Cmd();
    if (const TagFonte* f = AcharTagFonte(tag))
        return m.ComandoFonte(f->fonte, f->ligar);
    if (tag == "</fn>")
        return m.ComandoFonteNormal(FonteStatus);
    if (tag == "</ae>")
        return cmd.AlinhadoEsquerda;
    if (tag == "</ce>")
        return cmd.AlinhadoCentro;
    if (tag == "</ad>")
        return cmd.AlinhadoDireita;
    // A rule fills exactly one printed line, without a line break; it prints as text, so an
    // aligned block around it counts its width and never pads it to a second line.
    if (tag == "</linha_simples>" || tag == "</linha_dupla>") {
        tagProcessor_.DefinirTagTraduzidaComoTexto();
        // A negative Colunas() is clamped to 0, which gives an empty rule. For example, 48 columns
        // give 48 '-' or 48 '='.
        return QByteArray(std::max(0, Colunas()), tag == "</linha_simples>" ? '-' : '=');
    }
    if (tag == "</pular_linhas>")
        return m.ComandoPuloLinhas(LinhasEntreCupons);
    if (tag == "</logo>")
        return ConfigLogo.IgnorarLogo ? QByteArray() : m.ComandoLogo();
    // "</corte>" follows the configured TipoCorte; the two tags below force the kind of cut.
    if (tag == "</corte>")
        return TraduzirCorte(TipoCorte == ctParcial);
    if (tag == "</corte_parcial>")
        return TraduzirCorte(true);
    if (tag == "</corte_total>")
        return TraduzirCorte(false);
    if (tag == "</abre_gaveta>")
        return m.ComandoGaveta(1);
    if (tag == "</beep>")
        return cmd.Beep;
    // Zera followed by the model's initialization sequence, whereas "</reset>" sends Zera alone.
    if (tag == "</zera>")
        return cmd.Zera + m.ComandoInicializa();
    if (tag == "</lf>")
        return m.ComandoPuloLinhas(1);
    if (tag == "</cr>")
        return QByteArray("\r");
    if (tag == "</reset>")
        return cmd.Zera;
    if (tag == "<mp>")
        return cmd.LigaModoPagina;
    // Leaving page mode prints the page first and then switches the mode off. "</mp_imprimir>"
    // prints without leaving the mode.
    if (tag == "</mp>")
        return cmd.ImprimePagina + cmd.DesligaModoPagina;
    if (tag == "</mp_imprimir>")
        return cmd.ImprimePagina;
    if (tag == "</mp_configurar>")
        return m.ComandoConfiguraModoPagina();
    return {};
}

QByteArray TKvPosPrinterBase::TraduzirAlinhamento(TKvPosTipoAlinhamento alinhamento,
                                                  const QByteArray& conteudo) {
    TKvTrechos trechos;
    const TKvLinhaAlinhamento linha{static_cast<double>(ColunasFonteNormal),
                                    tagProcessor_.LarguraInicialBloco(),
                                    modelo_->Cmd().PuloDeLinha};
    const QByteArray alinhado = AlinharBloco(conteudo, tagProcessor_.TrechosConteudoBloco(), linha,
                                             alinhamento, PaginaDeCodigo == pcUTF8, &trechos);
    tagProcessor_.DefinirTrechosBlocoTraduzido(std::move(trechos));
    return alinhado;
}

// The fallback for block tags. A setting tag gives an empty result, and a tag nobody knows gives
// its content unchanged.
QByteArray TKvPosPrinterBase::TraduzirBlocoTabela(const QByteArray& tag,
                                                  const QByteArray& conteudo) {
    TKvPosPrinterClass& m = *modelo_;
    if (tag == "<ad>")
        return TraduzirAlinhamento(alDireita, conteudo);
    if (tag == "<ae>")
        return TraduzirAlinhamento(alEsquerda, conteudo);
    if (tag == "<ce>")
        return TraduzirAlinhamento(alCentro, conteudo);
    if (tag == "<qrcode>")
        return m.ComandoQrCode(DadosQrCode(conteudo));
    if (EhTagCodBarras(tag)) {
        const QString nome = AnsiParaTexto(tag);
        return m.ComandoCodBarras(nome, AjustarCodBarras(conteudo, nome));
    }
    if (tag == "<abre_gaveta>")
        return m.ComandoGaveta(InteiroOu(conteudo, 1));
    if (tag == "<bmp>")
        return m.ComandoImagemBMP(conteudo);
    if (tag == "<mp_pos>")
        return m.ComandoPosicionaModoPagina(LerPonto(conteudo));
    if (TraduzirConfiguracao(tag, conteudo))
        return {};
    return conteudo;
}

// The setting blocks print nothing: they change the component's settings for the rest of the
// text and after it. An unreadable value keeps the setting unless told otherwise.
bool TKvPosPrinterBase::TraduzirConfiguracao(const QByteArray& tag, const QByteArray& conteudo) {
    using Definir = void (*)(TKvPosPrinterBase&, int);
    // The lambdas in the table capture nothing, so each converts to a plain function pointer of
    // type Definir.
    struct Inteiro {
        const char* tag;
        Definir definir;
    };
    static const Inteiro inteiros[] = {
        {"<barra_largura>", [](TKvPosPrinterBase& p, int v) { p.ConfigBarras.LarguraLinha = v; }},
        {"<barra_altura>", [](TKvPosPrinterBase& p, int v) { p.ConfigBarras.Altura = v; }},
        {"<qrcode_tipo>", [](TKvPosPrinterBase& p, int v) { p.ConfigQRCode.SetTipo(v); }},
        {"<qrcode_largura>",
         [](TKvPosPrinterBase& p, int v) { p.ConfigQRCode.SetLarguraModulo(v); }},
        {"<qrcode_error>", [](TKvPosPrinterBase& p, int v) { p.ConfigQRCode.SetErrorLevel(v); }},
        {"<mp_esquerda>", [](TKvPosPrinterBase& p, int v) { p.ConfigModoPagina.Esquerda = v; }},
        {"<mp_topo>", [](TKvPosPrinterBase& p, int v) { p.ConfigModoPagina.Topo = v; }},
        {"<mp_largura>", [](TKvPosPrinterBase& p, int v) { p.ConfigModoPagina.Largura = v; }},
        {"<mp_altura>", [](TKvPosPrinterBase& p, int v) { p.ConfigModoPagina.Altura = v; }},
        // Byte settings keep the value's low 8 bits.
        {"<mp_espaco>",
         [](TKvPosPrinterBase& p, int v) { p.ConfigModoPagina.EspacoEntreLinhas = quint8(v); }},
        {"<logo_kc1>", [](TKvPosPrinterBase& p, int v) { p.ConfigLogo.KeyCode1 = quint8(v); }},
        {"<logo_kc2>", [](TKvPosPrinterBase& p, int v) { p.ConfigLogo.KeyCode2 = quint8(v); }},
        {"<logo_fatorx>", [](TKvPosPrinterBase& p, int v) { p.ConfigLogo.FatorX = quint8(v); }},
        {"<logo_fatory>", [](TKvPosPrinterBase& p, int v) { p.ConfigLogo.FatorY = quint8(v); }},
    };
    for (const Inteiro& i : inteiros) {
        if (tag == i.tag) {
            int valor = 0;
            // The tag is consumed, returning true, whether or not the number reads. Only a
            // readable value reaches the setter.
            if (LerInteiro(conteudo, valor))
                i.definir(*this, valor);
            return true;
        }
    }
    bool ligado = false;
    if (tag == "<barra_mostrar>") {
        if (LerBooleano(conteudo, ligado))
            ConfigBarras.MostrarCodigo = ligado;
        return true;
    }
    if (tag == "<logo_imprimir>") {
        // The setting is stored inverted: a true value means print, so IgnorarLogo becomes false.
        if (LerBooleano(conteudo, ligado))
            ConfigLogo.IgnorarLogo = !ligado;
        return true;
    }
    if (tag == "<mp_direcao>") {
        // Unreadable, or a number that is no direction: the first direction.
        const int d = InteiroOu(conteudo, 0);
        // Any integer between the two bounds is cast straight to TKvPosDirecao. For example, -1 or
        // a value past dirBaixoParaTopo becomes dirEsquerdaParaDireita.
        ConfigModoPagina.Direcao = (d >= dirEsquerdaParaDireita && d <= dirBaixoParaTopo)
                                       ? static_cast<TKvPosDirecao>(d)
                                       : dirEsquerdaParaDireita;
        return true;
    }
    // False sends TraduzirBlocoTabela on to return the content as text.
    return false;
}
