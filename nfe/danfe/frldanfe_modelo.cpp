/*
 * Reads a JSON layout template into a Report and keeps name-keyed tables of what it built.
 * Carregar opens the file and sets the page size, margins and preview settings. It then fills the
 * page band and walks the band list. LerBandas recurses into sub-detail sections, and LerControles
 * turns each control entry into an engine control through CriarControle before applying the
 * settings all controls share. As it goes, the object records each control, band and sub-detail
 * section by name, each band's row box and each control's row position, so the getters only have
 * content after Carregar. The name lookups throw instead of returning null.
 */
#include "nfe/danfe/frldanfe_modelo.h"

#include "posprinter/util/kvexception.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Takes [x, y, width, height] from a JSON array. An absent or short array gives 0 for each missing
// entry, because QJsonArray::at returns an undefined value that converts to 0.
QRectF Retangulo(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
}

// Every key is optional. The font falls back to Arial at 11 pixels, not bold. Its colour is set
// only when "color" is present, so otherwise the ReportFont default stays; QColor parses the
// string as a colour name or hex value.
ReportFont Fonte(const QJsonObject& o) {
    ReportFont fonte;
    fonte.name = o.value(QLatin1String("name")).toString(QStringLiteral("Arial"));
    fonte.setPixelHeight(o.value(QLatin1String("px")).toDouble(11));
    fonte.bold = o.value(QLatin1String("bold")).toBool();
    if (o.contains(QLatin1String("color")))
        fonte.color = QColor(o.value(QLatin1String("color")).toString());
    return fonte;
}

// Only "center" and "right" are recognised; anything else, a missing value included, gives left.
// Every case keeps the text at the top of its box.
Qt::Alignment Alinhamento(const QString& texto) {
    if (texto == QLatin1String("center"))
        return Qt::AlignHCenter | Qt::AlignTop;
    if (texto == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

// Unlike the other text mappings, an unknown band type throws here, aborting Carregar with the
// bands read before it already added to the report.
BandType TipoBanda(const QString& texto) {
    static const QHash<QString, BandType> tipos = {
        {QStringLiteral("header"), BandType::Header},
        {QStringLiteral("title"), BandType::Title},
        {QStringLiteral("columnHeader"), BandType::ColumnHeader},
        {QStringLiteral("detail"), BandType::Detail},
        {QStringLiteral("summary"), BandType::Summary},
        {QStringLiteral("footer"), BandType::Footer},
    };
    if (!tipos.contains(texto))
        throw Exception(QStringLiteral("Modelo de relatório: tipo de banda desconhecido: ") +
                        texto);
    return tipos.value(texto);
}

// Any value but "hline" or "vline", a missing one included, draws a rectangle.
ReportDraw::Shape Forma(const QString& texto) {
    if (texto == QLatin1String("hline"))
        return ReportDraw::Shape::HorizontalLine;
    if (texto == QLatin1String("vline"))
        return ReportDraw::Shape::VerticalLine;
    return ReportDraw::Shape::Rectangle;
}

// Unknown or missing anchors fall back to Top.
ReportAnchor Ancora(const QString& texto) {
    if (texto == QLatin1String("stretch"))
        return ReportAnchor::Stretch;
    if (texto == QLatin1String("bottom"))
        return ReportAnchor::Bottom;
    return ReportAnchor::Top;
}

// An unrecognised or missing role maps to Caption through the default of QHash::value.
TPosicaoLinha::Papel Papel(const QString& texto) {
    static const QHash<QString, TPosicaoLinha::Papel> papeis = {
        {QStringLiteral("caption"), TPosicaoLinha::Papel::Caption},
        {QStringLiteral("value"), TPosicaoLinha::Papel::Value},
        {QStringLiteral("divider"), TPosicaoLinha::Papel::Divider},
        {QStringLiteral("line"), TPosicaoLinha::Papel::Line},
        {QStringLiteral("cell"), TPosicaoLinha::Papel::Cell},
    };
    return papeis.value(texto, TPosicaoLinha::Papel::Caption);
}

// Creates the control in the band from its "class" and applies only the settings of that class;
// LerControles applies the shared ones to the returned pointer. A "sysinfo" is a label fixed to
// print the page as page-of-last, and it takes the label's text and autoSize too. A barcode gets
// nothing but name and rect. An unknown class throws before anything is added to the band.
ReportControl* CriarControle(ReportBand& banda, const QJsonObject& o) {
    const QString classe = o.value(QLatin1String("class")).toString();
    const QString nome = o.value(QLatin1String("name")).toString();
    const QRectF rect = Retangulo(o.value(QLatin1String("rect")));
    if (classe == QLatin1String("label") || classe == QLatin1String("sysinfo")) {
        ReportLabel* label;
        if (classe == QLatin1String("sysinfo")) {
            auto* info = banda.add<ReportSystemInfo>(nome, rect);
            info->info = ReportSystemInfo::Info::PageOfLast;
            label = info;
        } else {
            label = banda.add<ReportLabel>(nome, rect);
        }
        label->text = o.value(QLatin1String("text")).toString();
        label->autoSize = o.value(QLatin1String("autoSize")).toBool();
        return label;
    }
    if (classe == QLatin1String("memo")) {
        auto* memo = banda.add<ReportMemo>(nome, rect);
        memo->text = o.value(QLatin1String("text")).toString();
        memo->autoSize = o.value(QLatin1String("autoSize")).toBool();
        // Memos print whole lines unless the template sets "wholeLines" to false.
        memo->wholeLines = o.value(QLatin1String("wholeLines")).toBool(true);
        return memo;
    }
    if (classe == QLatin1String("image")) {
        auto* image = banda.add<ReportImage>(nome, rect);
        image->center = o.value(QLatin1String("center")).toBool();
        image->scaled = o.value(QLatin1String("scaled")).toBool();
        image->stretch = o.value(QLatin1String("stretch")).toBool();
        return image;
    }
    if (classe == QLatin1String("draw")) {
        auto* draw = banda.add<ReportDraw>(nome, rect);
        draw->shape = Forma(o.value(QLatin1String("shape")).toString());
        const QJsonObject pen = o.value(QLatin1String("pen")).toObject();
        // Only "dot" changes the pen style; any other value keeps the pen's default style. The
        // width defaults to 1.
        if (pen.value(QLatin1String("style")).toString() == QLatin1String("dot"))
            draw->pen.style = Qt::DotLine;
        draw->pen.width = pen.value(QLatin1String("width")).toDouble(1);
        // Without "fill", the draw keeps its default fill.
        if (o.contains(QLatin1String("fill")))
            draw->fill = QColor(o.value(QLatin1String("fill")).toString());
        return draw;
    }
    if (classe == QLatin1String("barcode"))
        return banda.add<ReportBarcode>(nome, rect);
    throw Exception(QStringLiteral("Modelo de relatório: controle desconhecido: ") + classe);
}

} // namespace

// A missing file and a JSON parse error both throw. A document whose root is not an object reads
// as empty, so every setting takes its default and no bands are added.
void TModeloRelatorio::Carregar(const QString& arquivo, Report& report) {
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Modelo de relatório não encontrado: ") + arquivo);
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &erro);
    if (doc.isNull())
        throw Exception(QStringLiteral("Modelo de relatório inválido: ") + erro.errorString());
    const QJsonObject raiz = doc.object();
    const QJsonObject r = raiz.value(QLatin1String("report")).toObject();
    report.name = r.value(QLatin1String("name")).toString();
    // Each page dimension falls back on its own when its key is absent.
    report.pageSize = QSizeF(r.value(QLatin1String("pageWidth")).toDouble(794),
                             r.value(QLatin1String("pageHeight")).toDouble(1123));
    // Margins are four numbers in array order; missing ones are 0.
    const QJsonArray m = r.value(QLatin1String("margins")).toArray();
    report.margins = ReportMargins{m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(),
                                   m.at(3).toDouble()};
    report.previewCaption = r.value(QLatin1String("previewCaption")).toString();
    report.previewOnTop = r.value(QLatin1String("previewOnTop")).toBool();
    // The page band's controls are read before the bands, into the same name tables, so names must
    // be unique across both.
    LerControles(raiz.value(QLatin1String("page")).toArray(), *report.pageBand());
    LerBandas(raiz.value(QLatin1String("bands")).toArray(), report);
}

// Each entry is either a sub-detail or a band. A sub-detail creates a nested section, registers it
// in secoes_ and reads its own "bands" into it recursively; its other keys are ignored. A band is
// added to the current section in array order, which is the order the section receives them.
void TModeloRelatorio::LerBandas(const QJsonArray& bandas, ReportSection& secao) {
    for (const QJsonValue& v : bandas) {
        const QJsonObject o = v.toObject();
        if (o.contains(QLatin1String("subdetail"))) {
            ReportSection* sub = secao.addSubDetail(o.value(QLatin1String("subdetail")).toString());
            secoes_.insert(sub->name, sub);
            LerBandas(o.value(QLatin1String("bands")).toArray(), *sub);
            continue;
        }
        // The type is resolved before addBand, so an unknown type throws before that entry adds
        // anything. A missing height is 0.
        ReportBand* banda = secao.addBand(TipoBanda(o.value(QLatin1String("type")).toString()),
                                          o.value(QLatin1String("name")).toString(),
                                          o.value(QLatin1String("height")).toDouble());
        // Bands are visible unless the template says false.
        banda->visible = o.value(QLatin1String("visible")).toBool(true);
        banda->alignToBottom = o.value(QLatin1String("alignToBottom")).toBool();
        // QHash::insert replaces, so a later band with the same name takes over the lookup.
        bandas_.insert(banda->name, banda);
        // Each box field defaults to 1 when absent. The frame is kept as a name and is not looked
        // up here, so a wrong frame name does not fail at load time.
        if (o.contains(QLatin1String("rowBox"))) {
            const QJsonObject c = o.value(QLatin1String("rowBox")).toObject();
            caixas_.insert(banda,
                           TCaixaLinhas{c.value(QLatin1String("frame")).toString(),
                                        c.value(QLatin1String("rows")).toInt(1),
                                        c.value(QLatin1String("extra")).toInt(1),
                                        c.value(QLatin1String("dividerExtra")).toInt(1),
                                        c.value(QLatin1String("firstCaptionOffset")).toInt(1)});
        }
        // Controls are read after the band's own settings.
        LerControles(o.value(QLatin1String("controls")).toArray(), *banda);
    }
}

// The shared settings are applied after CriarControle and override anything it set. Visible
// defaults to true and tag to 0. Font, alignment and anchor take their fallbacks, and background
// is set only when present.
void TModeloRelatorio::LerControles(const QJsonArray& controles, ReportBand& banda) {
    for (const QJsonValue& v : controles) {
        const QJsonObject o = v.toObject();
        ReportControl* c = CriarControle(banda, o);
        c->tag = o.value(QLatin1String("tag")).toInt();
        c->visible = o.value(QLatin1String("visible")).toBool(true);
        c->font = Fonte(o.value(QLatin1String("font")).toObject());
        c->alignment = Alinhamento(o.value(QLatin1String("align")).toString());
        c->anchor = Ancora(o.value(QLatin1String("anchor")).toString());
        if (o.contains(QLatin1String("background")))
            c->background = QColor(o.value(QLatin1String("background")).toString());
        // Only controls with a "row" object enter posicoes_; index defaults to 0 and span to 1.
        if (o.contains(QLatin1String("row"))) {
            const QJsonObject p = o.value(QLatin1String("row")).toObject();
            posicoes_.insert(c, TPosicaoLinha{p.value(QLatin1String("index")).toInt(),
                                              Papel(p.value(QLatin1String("role")).toString()),
                                              p.value(QLatin1String("span")).toInt(1)});
        }
        // A repeated name replaces the earlier entry, so Controle returns the last control read;
        // both stay in their bands.
        controles_.insert(c->name, c);
    }
}

// Never returns null: a name absent from the template throws an Exception naming it. Banda and
// Secao behave the same way for their tables.
ReportControl* TModeloRelatorio::Controle(const QString& nome) const {
    ReportControl* c = controles_.value(nome);
    if (!c)
        throw Exception(QStringLiteral("Modelo de relatório sem o controle ") + nome);
    return c;
}

ReportBand* TModeloRelatorio::Banda(const QString& nome) const {
    ReportBand* b = bandas_.value(nome);
    if (!b)
        throw Exception(QStringLiteral("Modelo de relatório sem a banda ") + nome);
    return b;
}

ReportSection* TModeloRelatorio::Secao(const QString& nome) const {
    ReportSection* s = secoes_.value(nome);
    if (!s)
        throw Exception(QStringLiteral("Modelo de relatório sem a seção ") + nome);
    return s;
}
