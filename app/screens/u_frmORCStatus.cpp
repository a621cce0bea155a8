/*
 * Maps each of the six status codes to a row of long text, short text, right flag and colour.
 * Every lookup goes through status(), which gives null outside 0..5, so callers get an empty text
 * or a grey disc instead. ImagemStatus paints a numbered disc and can grey it out, and CorDoPedido
 * colours an order's row by its status and by how old its last movement is.
 */
#include "app/screens/u_frmORCStatus.h"

#include "posprinter/util/kvutil_data.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <optional>

namespace {

// One row per status code, in code order. direito is empty only for step 0.
struct Status {
    const char* texto;
    const char* curto;
    const char* direito;
    QRgb cor;
};

const std::array<Status, 6> kStatus = {{
    {"Pedido Efetuado", "Efetuado", "", qRgb(96, 125, 139)},
    {"Pedido Pago", "Pago", "PED_FINANCEIRO", qRgb(46, 125, 50)},
    {"Pedido Separado", "Separado", "PED_SEPARACAO", qRgb(239, 108, 0)},
    {"Pedido Faturado", "Faturado", "PED_FATURAMENTO", qRgb(106, 27, 154)},
    {"Pedido Enviado", "Enviado", "PED_EXPEDICAO", qRgb(21, 101, 192)},
    {"Pedido Finalizado", "Finalizado", "PED_FINALIZAR", qRgb(0, 128, 0)},
}};

const Status* status(int codigo) {
    // The size is cast to int so a negative code fails the first test instead of being converted
    // to a huge unsigned value; for example, 6 or -1 both give nullptr.
    if (codigo < 0 || codigo >= int(kStatus.size()))
        return nullptr;
    return &kStatus[size_t(codigo)];
}

// A value of a date-time field as a day count; nothing when it holds no date.
std::optional<TDateTime> diaDe(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    if (valor.typeId() == QMetaType::QDateTime && valor.toDateTime().isValid())
        return DataHoraDeQDateTime(valor.toDateTime());
    // A plain date counts from its own midnight.
    if (valor.typeId() == QMetaType::QDate && valor.toDate().isValid())
        return DataHoraDeQDateTime(QDateTime(valor.toDate(), QTime(0, 0)));
    // Any other type, such as a date held as text, counts as no date.
    return std::nullopt;
}

} // namespace

QString TextoStatus(int codigo) {
    const Status* s = status(codigo);
    return s ? QString::fromUtf8(s->texto) : QString();
}

QString TextoCurtoStatus(int codigo) {
    const Status* s = status(codigo);
    return s ? QString::fromUtf8(s->curto) : QString();
}

int ProximoPasso(int codigo) {
    // For example, 3 gives 4 and 5 gives 5 again; a code above 5 also gives 5.
    return codigo < kStatusFinalizado ? codigo + 1 : kStatusFinalizado;
}

QString DireitoDoPasso(int passo) {
    const Status* s = status(passo);
    return s ? QString::fromLatin1(s->direito) : QString();
}

QPixmap ImagemStatus(int codigo, int lado, bool cinza) {
    const Status* s = status(codigo);
    QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    {
        QPainter pintor(&imagem);
        pintor.setRenderHint(QPainter::Antialiasing);
        // The disc is inset 6% on each side so the 5% wide pen still fits; at lado 32 the disc
        // spans 1.92 to 30.08, and the pen reaches 0.8 beyond that.
        const QRectF disco(lado * 0.06, lado * 0.06, lado * 0.88, lado * 0.88);
        pintor.setPen(QPen(QColor(255, 255, 255), lado * 0.05));
        pintor.setBrush(QColor(s ? s->cor : qRgb(128, 128, 128)));
        pintor.drawEllipse(disco);
        // The step's number tells the statuses apart without colour too.
        QFont fonte(QStringLiteral("DejaVu Sans"));
        fonte.setBold(true);
        // The text is half the side, but never below 6 pixels; at lado 10 it is 6.
        fonte.setPixelSize(qMax(6, int(lado * 0.5)));
        pintor.setFont(fonte);
        pintor.setPen(Qt::white);
        // The number shown is the code plus one, so step 0 reads "1"; an unknown code still shows
        // its number on the grey fallback disc.
        pintor.drawText(disco, Qt::AlignCenter, QString::number(codigo + 1));
    }
    if (cinza) {
        // Grey and faded, the way a step out of reach looks.
        imagem = imagem.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < lado; ++y) {
            auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
            for (int x = 0; x < lado; ++x) {
                const int tom = qGray(linha[x]);
                // Alpha drops to 45% with integer division; an opaque 255 becomes 114.
                linha[x] = qRgba(tom, tom, tom, qAlpha(linha[x]) * 45 / 100);
            }
        }
    }
    return QPixmap::fromImage(imagem);
}

QColor CorDoPedido(int codigo, const QVariant& data, const QVariant& ultimoMovimento,
                   const QDate& hoje) {
    if (codigo == kStatusFinalizado)
        return QColor(0, 128, 0);
    // An order never moved is judged by its order date.
    const TDateTime ultimo = diaDe(ultimoMovimento).value_or(diaDe(data).value_or(0));
    const TDateTime meiaNoite = DataHoraDeQDateTime(QDateTime(hoje, QTime(0, 0)));
    // Values are day counts: a movement yesterday at 10:00 gives 0.58 and shows black, two days
    // ago at 10:00 gives 1.58 and shows red, and one made today is negative and shows black.
    return meiaNoite - ultimo <= 1 ? QColor(0, 0, 0) : QColor(255, 0, 0);
}
