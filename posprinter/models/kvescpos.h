#pragma once
// The ESC/POS command set, as Epson publishes it: the model this system configures and the
// parent of the Epson-derived models.
#include "posprinter/models/kvposprinter_class.h"

#include <span>

class TKvEscPosEpson : public TKvPosPrinterClass {
public:
    explicit TKvEscPosEpson(TKvPosPrinterBase* AOwner);

    // The answer of the last LerInfo.
    const QString& Info() const { return info_; }

    QByteArray ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoPaginaCodigo(TKvPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    // One ESC ! byte for the whole print mode, so every font tag re-sends every attribute.
    QByteArray ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoPosicionaModoPagina(QPoint APoint) override;
    QByteArray ComandoCarregaCheque(bool LerCMC7, quint8 SegundosEspera) override;
    QByteArray ComandoEjetarCheque() override;
    void LerStatus(TKvPosPrinterStatus& AStatus) override;
    QString LerInfo() override;
    QByteArray ComandoLerCMC7(quint8 SegundosEspera) override;
    QByteArray LeituraCheque() override;
    // Images and stored logos: the NV graphics of GS ( L when ConfigLogo.KeyCode2 is not 0,
    // the older ESC *, FS p and FS q otherwise.
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                              int AHeight) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth,
                                          int AHeight) override;
    QByteArray ComandoApagarLogo() override;

    // Before every stored-logo command of the GS ( L family: both key codes must lie in
    // 32..126 (EPosPrinterException otherwise).
    virtual void VerificarKeyCodes();

    QByteArray ComandoEsperaCheque(quint8 SegundosEspera) const;

protected:
    // A font attribute and its bit in the print-mode byte of ESC !.
    struct TKvBitModo {
        TKvPosTipoFonte fonte;
        int bit;
    };
    // ESC ! with the bit of every attribute of the font state that is on (font B sets bit 0,
    // the font bit), then the reverse printing command when the state has it.
    QByteArray ComandoModoImpressao(const TKvPosFonte& estado,
                                    std::span<const TKvBitModo> bits) const;

private:
    QString info_;
};

// The ESC/POS barcode (GS w, GS h, GS H, GS k function B) for a barcode block's tag; a tag
// without an ESC/POS symbology gives the code itself, to print as text. Shared by the models
// derived from this set.
QByteArray ComandoCodBarrasEscPos(const QString& ATag, const QByteArray& ACodigo,
                                  bool MostrarCodigo, int LarguraLinha, int Altura);

// Code 128 for models whose printers take no code-set selector: the ESC/POS command of the
// "<code128>" tag without the selector, its count that of the code as passed. Other tags give
// the ESC/POS command unchanged.
QByteArray ComandoCode128Simples(const QString& ATag, const QByteArray& ACodigo, bool MostrarCodigo,
                                 int LarguraLinha, int Altura);

// A raster printed as 24-dot bands of ESC * 33 (with LF after each band when asked), between
// the model's line spacing of 16 and back to the component's.
QByteArray ComandoImagemPorColunas(TKvPosPrinterClass& AModelo, const QByteArray& ARasterStr,
                                   int AWidth, bool PularLinha);
// FS q: records the raster as the printer's logo 1 (the only number it takes).
QByteArray ComandoGravarLogoLegado(const QByteArray& ARasterStr, int AWidth, int AHeight,
                                   int NumeroLogo);
// The logo number of a key code: "0" to "9" give 0 to 9, any other byte stands for itself.
quint8 NumeroLogoLegado(quint8 KeyCode);
