#pragma once
// The ESC/POS command set, as Epson publishes it: the model this system configures and the
// parent of the Epson-derived models.
#include "posprinter/kvposprinter_class.h"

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

    // Before every stored-logo command of the GS ( L family: both key codes must lie in
    // 32..126 (EPosPrinterException otherwise).
    virtual void VerificarKeyCodes();

    QByteArray ComandoEsperaCheque(quint8 SegundosEspera) const;

private:
    QString info_;
};

// The ESC/POS barcode (GS w, GS h, GS H, GS k function B) for a barcode block's tag; a tag
// without an ESC/POS symbology gives the code itself, to print as text. Shared by the models
// derived from this set.
QByteArray ComandoCodBarrasEscPos(const QString& ATag, const QByteArray& ACodigo,
                                  bool MostrarCodigo, int LarguraLinha, int Altura);
