/*
 * Renders prepared pages as an RTF document. RtfWriter builds the body first, page by page, and
 * adds each font and colour to its tables the first time an item uses it. The header with both
 * tables is assembled afterwards and placed before the body, because the tables are complete only
 * then. Each page becomes a section with its own size and zero margins. Text lines sit in
 * page-positioned frames, lines and rectangles become drawing objects, and images become
 * hex-encoded PNG pictures inside frames.
 */
#include "platform/report/rprtf.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ansi.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

namespace {

// RTF measures in twips: 1440 an inch, 15 a report pixel.
int twips(double px) {
    // For example, the A4 width of 794 px becomes 11910 twips.
    return qRound(px * 1440.0 / kReportDpi);
}

// Characters of the document's code page (1252) as \'hh, which every reader knows; others as
// Unicode with "?" for readers without it.
QByteArray escaped(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        const QByteArray ansi = TextoParaAnsi(QString(c));
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u >= 32 && u < 128)
            out += char(u);
        else if (ansi != "?" && u >= 128)
            out += "\\'" + ansi.toHex();
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}

QByteArray colorIndex(QList<QColor>& table, const QColor& color) {
    // Colours are stored as QColor(rgb), which drops alpha, so two colours that differ only in
    // alpha share one entry.
    qsizetype i = table.indexOf(color.rgb());
    if (i < 0) {
        table << QColor(color.rgb());
        i = table.size() - 1;
    }
    // The first colour added is therefore referenced as \cf1.
    return QByteArray::number(i + 1); // index 0 is the automatic colour
}

class RtfWriter {
public:
    QByteArray document(const QList<PreparedPage>& pages) {
        QByteArray body;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // \sect closes the previous page's section, and \sectd resets section properties so
            // each page sets its own size.
            if (i > 0)
                body += "\\sect\\sectd";
            body += pageSetup(pages[i]);
            for (const PageItem& item : pages[i].items)
                body += this->item(item);
        }
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (qsizetype i = 0; i < fonts_.size(); ++i)
            head += "{\\f" + QByteArray::number(i) + "\\fnil " + escaped(fonts_[i]) + ";}";
        // The bare ";" right after \colortbl is the empty entry 0 that the +1 offset in colorIndex
        // skips over.
        head += "}{\\colortbl;";
        for (const QColor& c : colors_)
            head += "\\red" + QByteArray::number(c.red()) + "\\green" +
                    QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        head += "}\n";
        return head + body + "}\n";
    }

private:
    QByteArray pageSetup(const PreparedPage& page) {
        // Margins are zero because every frame and drawing object is placed in page coordinates.
        return "\\pgwsxn" + QByteArray::number(twips(page.size.width())) + "\\pghsxn" +
               QByteArray::number(twips(page.size.height())) +
               "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\n";
    }

    QByteArray fontIndex(const QString& name) {
        qsizetype i = fonts_.indexOf(name);
        if (i < 0) {
            fonts_ << name;
            i = fonts_.size() - 1;
        }
        return QByteArray::number(i);
    }

    QByteArray frame(const QRectF& r) {
        // Positions are taken relative to the page. Width and height are kept at no less than 1
        // twip, and the negative \absh asks for an exact frame height.
        return "\\pard\\plain\\phpg\\pvpg\\posx" + QByteArray::number(twips(r.left())) + "\\posy" +
               QByteArray::number(twips(r.top())) + "\\absw" +
               QByteArray::number(qMax(1, twips(r.width()))) + "\\absh-" +
               QByteArray::number(qMax(1, twips(r.height())));
    }

    QByteArray text(const PageItem& item) {
        const double width = item.rect.right() - item.origin.x();
        // The frame starts one font height above the origin's y and is 1.25 font heights tall.
        // With origin (100,200) and pixel height 16, the box top is 184 and its height is 20.
        const double lineTop = item.origin.y() - item.font.pixelHeight();
        const QRectF box(item.origin.x(), lineTop, qMax(width, 1.0),
                         item.font.pixelHeight() * 1.25);
        QByteArray out = frame(box) + "\\f" + fontIndex(item.font.name) + "\\fs" +
                         QByteArray::number(qRound(item.font.size * 2)) + "\\cf" +
                         colorIndex(colors_, item.font.color);
        if (item.font.bold)
            out += "\\b";
        if (item.font.italic)
            out += "\\i";
        if (item.font.underline)
            out += "\\ul";
        // The space ends the last control word so the text is not read as part of it.
        return out + ' ' + escaped(item.text) + "\\par\n";
    }

    QByteArray shape(const PageItem& item) {
        const QRectF r = item.rect;
        QByteArray out = "{\\*\\do\\dobxpage\\dobypage";
        if (item.kind == PageItem::Kind::Line) {
            // A line always runs from the top-left to the bottom-right corner of its rect.
            out += "\\dpline\\dpptx0\\dppty0\\dpptx" + QByteArray::number(twips(r.width())) +
                   "\\dppty" + QByteArray::number(twips(r.height()));
        } else {
            out += "\\dprect";
        }
        out += "\\dpx" + QByteArray::number(twips(r.left())) + "\\dpy" +
               QByteArray::number(twips(r.top())) + "\\dpxsize" +
               QByteArray::number(twips(r.width())) + "\\dpysize" +
               QByteArray::number(twips(r.height()));
        // A pen width of 0 draws no outline. Pen styles other than DotLine are written as solid.
        if (item.pen.width > 0)
            out += "\\dplinew" + QByteArray::number(twips(item.pen.width)) + "\\dplinecor" +
                   QByteArray::number(item.pen.color.red()) + "\\dplinecog" +
                   QByteArray::number(item.pen.color.green()) + "\\dplinecob" +
                   QByteArray::number(item.pen.color.blue()) +
                   (item.pen.style == Qt::DotLine ? "\\dplinedot" : "\\dplinesolid");
        else
            out += "\\dplinehollow";
        // Only a valid fill colour produces a fill, using solid pattern 1.
        if (item.fill.isValid())
            out += "\\dpfillfgcr" + QByteArray::number(item.fill.red()) + "\\dpfillfgcg" +
                   QByteArray::number(item.fill.green()) + "\\dpfillfgcb" +
                   QByteArray::number(item.fill.blue()) + "\\dpfillpat1";
        return out + "}\n";
    }

    QByteArray picture(const PageItem& item) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.image.save(&buffer, "PNG");
        // \picw and \pich give the image's pixel size, while the goal sizes in twips come from the
        // rect, so the reader scales the picture to fit.
        return frame(item.rect) + "{\\pict\\pngblip\\picw" +
               QByteArray::number(item.image.width()) + "\\pich" +
               QByteArray::number(item.image.height()) + "\\picwgoal" +
               QByteArray::number(twips(item.rect.width())) + "\\pichgoal" +
               QByteArray::number(twips(item.rect.height())) + ' ' + png.toHex() + "}\\par\n";
    }

    QByteArray item(const PageItem& item) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            // Empty text produces no frame at all.
            return item.text.isEmpty() ? QByteArray() : text(item);
        case PageItem::Kind::Line:
        case PageItem::Kind::Rect:
            return shape(item);
        case PageItem::Kind::Image:
            return picture(item);
        }
        // Reached only for a kind that the switch does not list.
        return {};
    }

    QStringList fonts_;
    QList<QColor> colors_;
};

} // namespace

QByteArray renderRtf(const QList<PreparedPage>& pages) {
    // A new writer per call keeps font and colour tables from carrying over between documents.
    return RtfWriter().document(pages);
}

void writeRtfFile(const QList<PreparedPage>& pages, const QString& fileName) {
    QFile file(fileName);
    const QByteArray rtf = renderRtf(pages);
    // An open failure or a short write both throw with the file's error text; a short write can
    // leave a partial file behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        throw Exception(QStringLiteral("Erro ao gravar RTF ") + fileName + QStringLiteral(": ") +
                        file.errorString());
}
