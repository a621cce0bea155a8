/*
 * A Star variant of the Epson ESC/POS model: it renames itself, replaces the beep bytes, and
 * prints raster images as column bands sent one after another without line feeds.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"

TKvEscPosStar::TKvEscPosStar(TKvPosPrinterBase* AOwner) : TKvEscPosEpson(AOwner) {
    SetModeloStr(QStringLiteral("EscPosStar"));
    Cmd().Beep = ComandoBytes({0x1B, 0x1D, 0x07, 0x01, 0x02, 0x05});
}

QByteArray TKvEscPosStar::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                                         int) {
    // The bands follow each other without line feeds.
    return ComandoImagemPorColunas(*this, RasterStr, AWidth, false);
}
