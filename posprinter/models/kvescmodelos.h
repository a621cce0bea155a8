#pragma once
// The printer models besides plain text and ESC/POS as Epson speaks it. Six printers speak
// ESC/POS with small differences and derive from TKvEscPosEpson; four command sets of their
// own (Bematech and its Elgin variant, Daruma, Epson ESC/P2) derive from the model base. Each
// constructor fills the command table, the model's name and the tags it cannot print; every
// operation not declared here is its parent's.
#include "posprinter/models/kvescpos.h"

// ESC/POS without italic in its command table but with ESC 4 / ESC 5, and the barcode and
// QR-code forms of the Diebold printers.
class TKvEscDiebold : public TKvEscPosEpson {
public:
    explicit TKvEscDiebold(TKvPosPrinterBase* AOwner);

    QByteArray ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QString LerInfo() override;
    QByteArray ComandoLogo() override;
};

// Custom printers: italic and every font attribute in the one ESC ! byte, no page mode, no
// beep, and logos only through the legacy commands.
class TKvEscCustomPos : public TKvEscPosEpson {
public:
    explicit TKvEscCustomPos(TKvPosPrinterBase* AOwner);

    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                              int AHeight) override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth,
                                          int AHeight) override;
    QByteArray ComandoApagarLogo() override;
    void VerificarKeyCodes() override;
};

// Star printers in ESC/POS mode: their own beep, and images in column bands without line
// feeds between the bands. Code pages and QR codes are the ESC/POS ones.
class TKvEscPosStar : public TKvEscPosEpson {
public:
    explicit TKvEscPosStar(TKvPosPrinterBase* AOwner);

    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                              int AHeight) override;
};

// Zjiang printers: no page mode, their own cut, beep and QR code, logos only through the
// legacy commands.
class TKvEscZJiang : public TKvEscPosEpson {
public:
    explicit TKvEscZJiang(TKvPosPrinterBase* AOwner);

    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    void VerificarKeyCodes() override;
};

// GPrinter printers: ESC/POS with their own beep.
class TKvEscGPrinter : public TKvEscPosEpson {
public:
    explicit TKvEscGPrinter(TKvPosPrinterBase* AOwner);
};

// Datecs printers: the bell as beep, their own QR code and identification, logos only through
// the legacy commands.
class TKvEscDatecs : public TKvEscPosEpson {
public:
    explicit TKvEscDatecs(TKvPosPrinterBase* AOwner);

    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QString LerInfo() override;
    void VerificarKeyCodes() override;
};

// The Bematech command set.
class TKvEscBematech : public TKvPosPrinterClass {
public:
    explicit TKvEscBematech(TKvPosPrinterBase* AOwner);

    QByteArray ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoPaginaCodigo(TKvPosPaginaCodigo APagCodigo) override;
    // The pages it has a command for (and plain ASCII): 852 and 1252 it cannot print.
    bool PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoInicializa() override;
    void LerStatus(TKvPosPrinterStatus& AStatus) override;
    QString LerInfo() override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                              int AHeight) override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth,
                                          int AHeight) override;
    QByteArray ComandoApagarLogo() override;

private:
    // The stored logo can only be written in its single legacy position.
    void VerificarLogoLegado() const;
};

// Elgin printers: the Bematech set with their own QR code, drawer and status.
class TKvEscElgin : public TKvEscBematech {
public:
    explicit TKvEscElgin(TKvPosPrinterBase* AOwner);

    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    void LerStatus(TKvPosPrinterStatus& AStatus) override;
};

// The Daruma command set. The printer is set up at activation on the ports that can answer;
// on the others every initialisation carries the set-up command.
class TKvEscDaruma : public TKvPosPrinterClass {
public:
    explicit TKvEscDaruma(TKvPosPrinterBase* AOwner);

    // Whether the last activation set the printer up.
    bool Configurado() const { return FConfigurado; }
    // The set-up command: the parameter character c, every other parameter left as it is.
    QByteArray ComandoConfiguracao(char c) const;

    QByteArray ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoGaveta(int NumGaveta) override;
    QByteArray ComandoInicializa() override;
    // No page command: plain ASCII only.
    bool PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo) override;
    void Configurar() override;
    void LerStatus(TKvPosPrinterStatus& AStatus) override;
    QString LerInfo() override;
    QByteArray ComandoLogo() override;

private:
    bool FConfigurado = false;
};

// Epson ESC/P2 printers: text, fonts and line spacing only; condensed print is their normal
// font.
class TKvEscEpsonP2 : public TKvPosPrinterClass {
public:
    explicit TKvEscEpsonP2(TKvPosPrinterBase* AOwner);

    // No page command: plain ASCII only.
    bool PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo) override;
};
