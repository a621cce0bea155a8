/*
 * Supplies the defaults every printer model inherits, and the whole behaviour of the plain-text
 * model. Most virtual hooks return an empty command or false, leaving derived models to override
 * what their printers support and the component's tables to translate the rest. Fixed commands
 * come from cmd_, which derived models fill; line spacing, code page and paper width are read
 * through the owning component at call time.
 */
#include "posprinter/models/kvposprinter_class.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/models/kvqrcode.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>

// The owner pointer is stored and never deleted; derived models rename themselves through
// SetModeloStr.
TKvPosPrinterClass::TKvPosPrinterClass(TKvPosPrinterBase* AOwner)
    : modeloStr_(QStringLiteral("Texto")), posPrinter_(AOwner) {}

TKvPosPrinterClass::~TKvPosPrinterClass() = default;

bool TKvPosPrinterClass::TagNaoSuportada(const QByteArray& tag) const {
    // Every tag is checked, once for each time it is printed: a tag of plain ASCII is compared
    // in place, without making a text of it.
    const bool ascii = std::all_of(tag.begin(), tag.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // A tag with bytes of 0x80 or above is converted with AnsiParaTexto and then compared through
    // the list's own case-insensitive search.
    if (!ascii)
        return tagsNaoSuportadas_.contains(AnsiParaTexto(tag), Qt::CaseInsensitive);
    const QLatin1StringView nome(tag.constData(), tag.size());
    return std::any_of(
        tagsNaoSuportadas_.cbegin(), tagsNaoSuportadas_.cend(), [&](const QString& t) {
            return t.size() == nome.size() && t.compare(nome, Qt::CaseInsensitive) == 0;
        });
}

void TKvPosPrinterClass::AntesDecodificar(QByteArray&) {}

void TKvPosPrinterClass::AdicionarBlocoResposta(const QByteArray&) {}

void TKvPosPrinterClass::DepoisDecodificar(QByteArray&) {}

bool TKvPosPrinterClass::TraduzirTag(const QByteArray&, QByteArray&) {
    return false;
}

bool TKvPosPrinterClass::TraduzirTagBloco(const QByteArray&, const QByteArray&, QByteArray&) {
    return false;
}

// The plain-text model ignores the tag and prints the code's bytes as they are.
QByteArray TKvPosPrinterClass::ComandoCodBarras(const QString&, const QByteArray& ACodigo) {
    return ACodigo;
}

QByteArray TKvPosPrinterClass::ComandoQrCode(const QByteArray& ACodigo) {
    return ACodigo;
}

// A model without a spacing prefix sends nothing rather than a lone byte; with a prefix P, spacing
// 24 gives P followed by the byte 24.
QByteArray TKvPosPrinterClass::ComandoEspacoEntreLinhas(quint8 Espacos) {
    if (Espacos == 0)
        return cmd_.EspacoEntreLinhasPadrao;
    if (cmd_.EspacoEntreLinhas.isEmpty())
        return {};
    return cmd_.EspacoEntreLinhas + static_cast<char>(Espacos);
}

QByteArray TKvPosPrinterClass::ComandoPaginaCodigo(TKvPosPaginaCodigo) {
    return {};
}

bool TKvPosPrinterClass::PaginaCodigoSuportada(TKvPosPaginaCodigo) {
    return true;
}

QByteArray TKvPosPrinterClass::ComandoGaveta(int) {
    return {};
}

// Spacing comes before the code page; for the plain-text model both are empty, so the result is
// empty.
QByteArray TKvPosPrinterClass::ComandoInicializa() {
    return ComandoEspacoEntreLinhas(posPrinter_->EspacoEntreLinhas) +
           ComandoPaginaCodigo(posPrinter_->PaginaDeCodigo);
}

// Each line sends a space and then the model's line feed, so 3 gives three such pairs; zero or a
// negative count sends nothing.
QByteArray TKvPosPrinterClass::ComandoPuloLinhas(int NLinhas) {
    QByteArray r;
    for (int i = 0; i < NLinhas; ++i)
        r += ' ' + cmd_.PuloDeLinha;
    return r;
}

QByteArray TKvPosPrinterClass::ComandoFonteTabela(TKvPosTipoFonte TipoFonte, bool Ligar) const {
    const TKvPosComandos& c = cmd_;
    switch (TipoFonte) {
    case ftNormal:
        return {};
    case ftCondensado:
        return Ligar ? c.LigaCondensado : c.DesligaCondensado;
    case ftExpandido:
        return Ligar ? c.LigaExpandido : c.DesligaExpandido;
    case ftNegrito:
        return Ligar ? c.LigaNegrito : c.DesligaNegrito;
    case ftSublinhado:
        return Ligar ? c.LigaSublinhado : c.DesligaSublinhado;
    case ftInvertido:
        return Ligar ? c.LigaInvertido : c.DesligaInvertido;
    case ftItalico:
        return Ligar ? c.LigaItalico : c.DesligaItalico;
    // Font B maps to the FonteB and FonteA commands rather than an on/off pair of its own.
    case ftFonteB:
        return Ligar ? c.FonteB : c.FonteA;
    case ftAlturaDupla:
        return Ligar ? c.LigaAlturaDupla : c.DesligaAlturaDupla;
    }
    return {};
}

QByteArray TKvPosPrinterClass::ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar) {
    return ComandoFonteTabela(TipoFonte, Ligar);
}

QByteArray TKvPosPrinterClass::ComandoFonteNormal(TKvPosFonte AFonteStatus) const {
    QByteArray r = cmd_.FonteNormal;
    // Walks the types by their numeric values from ftCondensado to ftAlturaDupla. Example: with
    // the default set, a state of bold and inverse gives FonteNormal then DesligaInvertido, since
    // FonteNormal already clears bold.
    for (int t = ftCondensado; t <= ftAlturaDupla; ++t) {
        const auto tipo = static_cast<TKvPosTipoFonte>(t);
        if (AFonteStatus.Contem(tipo) && !atributosDaFonteNormal_.Contem(tipo))
            r += ComandoFonteTabela(tipo, false);
    }
    return r;
}

QByteArray TKvPosPrinterClass::ComandoConfiguraModoPagina() {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoPosicionaModoPagina(QPoint) {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoCarregaCheque(bool, quint8) {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoEjetarCheque() {
    return {};
}

void TKvPosPrinterClass::Configurar() {}

void TKvPosPrinterClass::LerStatus(TKvPosPrinterStatus&) {}

QString TKvPosPrinterClass::LerInfo() {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoLerCMC7(quint8) {
    return {};
}

QByteArray TKvPosPrinterClass::LeituraCheque() {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoImprimirImagemRasterStr(const QByteArray&, int, int) {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoLogo() {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoGravarLogoRasterStr(const QByteArray&, int, int) {
    return {};
}

QByteArray TKvPosPrinterClass::ComandoApagarLogo() {
    return {};
}

int TKvPosPrinterClass::LarguraModuloQrCode(qsizetype bytes, int nivel, int largura,
                                            int minimo) const {
    // A count of 0 is taken as data beyond the capacity of the level.
    const int modulos = ModulosQrCode(bytes, nivel);
    if (modulos == 0)
        throw EPosPrinterException(TextoNativo(
            QStringLiteral(
                "QRCode com %1 bytes, acima do máximo de %2 bytes do nível de correção %3")
                .arg(bytes)
                .arg(CapacidadeQrCode(nivel))
                .arg(QChar::fromLatin1(LetraNivelQRCode(nivel)))));
    const int papel = PosPrinter()->LarguraImpressaoPontos();
    // Integer division gives the widest module that fits: 576 dots and 33 modules give 17, so a
    // requested 20 becomes 17 and a requested 6 stays 6.
    const int cabe = papel / modulos;
    if (largura <= cabe)
        return largura;
    // Example: 200 modules on 576 dots fit only 2-dot modules, so a minimum of 4 raises.
    if (cabe < minimo)
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("QRCode com %1 bytes tem %2 módulos de lado e não cabe na "
                                       "largura de impressão de %3 pontos")
                            .arg(bytes)
                            .arg(modulos)
                            .arg(papel)));
    return cabe;
}
