#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"

#include <algorithm>

TKvEscElgin::TKvEscElgin(TKvPosPrinterBase* AOwner) : TKvEscBematech(AOwner) {
    SetModeloStr(QStringLiteral("EscElgin"));
}

QByteArray TKvEscElgin::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    const int modulo = LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), q.LarguraModulo());
    // GS o: module size and model; then GS k 11: level letter, "A," and the data, NUL ended.
    return ComandoBytes({0x1D, 'o', 0x00, modulo, 0x00, q.Tipo()}) +
           ComandoBytes({0x1D, 'k', 0x0B, LetraNivelQRCode(q.ErrorLevel())}) + "A," + ACodigo +
           '\0';
}

QByteArray TKvEscElgin::ComandoGaveta(int) {
    const TKvConfigGaveta& g = PosPrinter()->ConfigGaveta;
    return ComandoBytes({0x1B, 'v', 'n', std::max(g.TempoON, g.TempoOFF)});
}

void TKvEscElgin::LerStatus(TKvPosPrinterStatus& AStatus) {
    static constexpr TKvBitStatus significados[] = {
        {0, false, stOffLine},     {1, true, stSemPapel},   {2, true, stGavetaAberta},
        {3, false, stTampaAberta}, {4, true, stPoucoPapel},
    };
    try {
        const QByteArray resposta = PosPrinter()->TxRx(ComandoBytes({0x05}), 1, 500, false);
        // No byte is no status: reported as a failed reading, never as a healthy printer.
        if (resposta.isEmpty()) {
            AStatus.Incluir(stErroLeitura);
            return;
        }
        AplicarBitsStatus(static_cast<quint8>(resposta.at(0)), significados, AStatus);
    } catch (...) {
        AStatus.Incluir(stErroLeitura);
    }
}
