#pragma once
// The base of every printer model and the plain-text model itself: it turns the printer
// component's abstract operations (fonts, alignment, cuts, drawer, code page, barcodes,
// images, status) into the bytes of one command set. The plain-text model knows no command
// but the line feed and the form feed; every other model derives from it and fills its
// command table and the operations its printers do differently.
#include "posprinter/models/kvposprinter_tipos.h"

#include <QByteArray>
#include <QIODevice>
#include <QPoint>
#include <QString>
#include <QStringList>

class TKvPosPrinterBase;

// The fixed command strings of a model. EspacoEntreLinhas is the prefix of the line-spacing
// command: the spacing byte is appended to it.
struct TKvPosComandos {
    QByteArray Beep;
    QByteArray AlinhadoCentro;
    QByteArray AlinhadoDireita;
    QByteArray AlinhadoEsquerda;
    QByteArray CorteParcial;
    QByteArray DesligaAlturaDupla;
    QByteArray DesligaInvertido;
    QByteArray DesligaModoPagina;
    QByteArray EspacoEntreLinhasPadrao;
    QByteArray ImprimePagina;
    QByteArray LigaAlturaDupla;
    QByteArray LigaInvertido;
    QByteArray FonteNormal;
    QByteArray LigaCondensado;
    QByteArray CorteTotal;
    QByteArray EspacoEntreLinhas;
    QByteArray LigaExpandido;
    QByteArray DesligaCondensado;
    QByteArray DesligaExpandido;
    QByteArray DesligaItalico;
    QByteArray DesligaNegrito;
    QByteArray DesligaSublinhado;
    QByteArray FonteA;
    QByteArray FonteB;
    QByteArray LigaItalico;
    QByteArray LigaModoPagina;
    QByteArray LigaNegrito;
    QByteArray LigaSublinhado;
    QByteArray PuloDeLinha{"\n"};
    QByteArray PuloDePagina{"\f"};
    QByteArray Zera;

    // Every command empty but the line feed (LF) and the form feed (FF), as at creation.
    void Clear() { *this = TKvPosComandos(); }
};

// The normal column count divided by these gives the condensed and expanded counts.
struct TKvPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

class TKvPosPrinterClass {
public:
    // The component that owns the model; the model reads its settings through it.
    explicit TKvPosPrinterClass(TKvPosPrinterBase* AOwner);
    virtual ~TKvPosPrinterClass();
    TKvPosPrinterClass(const TKvPosPrinterClass&) = delete;
    TKvPosPrinterClass& operator=(const TKvPosPrinterClass&) = delete;

    TKvPosComandos& Cmd() { return cmd_; }
    const TKvPosComandos& Cmd() const { return cmd_; }
    TKvPosRazaoColunaFonte& RazaoColunaFonte() { return razaoColunaFonte_; }
    const TKvPosRazaoColunaFonte& RazaoColunaFonte() const { return razaoColunaFonte_; }
    // The tags this model cannot print, compared without regard to case.
    QStringList& TagsNaoSuportadas() { return tagsNaoSuportadas_; }
    const QStringList& TagsNaoSuportadas() const { return tagsNaoSuportadas_; }
    bool TagNaoSuportada(const QByteArray& tag) const;
    // The model's name in the logs.
    const QString& ModeloStr() const { return modeloStr_; }
    TKvPosPrinterBase* PosPrinter() const { return posPrinter_; }

    // Hooks around the decoding of a text's tags; the base does nothing.
    virtual void AntesDecodificar(QByteArray& texto);
    virtual void AdicionarBlocoResposta(const QByteArray& ConteudoBloco);
    virtual void DepoisDecodificar(QByteArray& texto);
    // A model's own translation of a tag or block; false leaves it to the component's tables.
    virtual bool TraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida);
    virtual bool TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                                  QByteArray& BlocoTraduzido);

    // Barcodes and QR codes; the base prints the code as text.
    virtual QByteArray ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo);
    virtual QByteArray ComandoQrCode(const QByteArray& ACodigo);
    // Spacing 0 is the printer's default spacing.
    virtual QByteArray ComandoEspacoEntreLinhas(quint8 Espacos);
    virtual QByteArray ComandoPaginaCodigo(TKvPosPaginaCodigo APagCodigo);
    // Whether the printer can be set to print in the page. The plain-text model has no printer
    // to set: any page is its own.
    virtual bool PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo);
    virtual QByteArray ComandoGaveta(int NumGaveta);
    // The line spacing and code page of the component's settings (without the reset).
    virtual QByteArray ComandoInicializa();
    virtual QByteArray ComandoPuloLinhas(int NLinhas);
    virtual QByteArray ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar);
    // The normal font ("</fn>") for the font state it ends: Cmd.FonteNormal, then the off
    // command of every attribute on in the state that FonteNormal leaves as it was (inverse
    // print after ESC ! 0), so the printer ends where the state does.
    QByteArray ComandoFonteNormal(TKvPosFonte AFonteStatus) const;
    // The attributes the model's FonteNormal itself turns off.
    TKvPosFonte AtributosDaFonteNormal() const { return atributosDaFonteNormal_; }
    // The attributes the model's FonteA command turns off besides font B: on printers whose
    // condensed print is font B, choosing font A ends it too.
    TKvPosFonte AtributosDaFonteA() const { return atributosDaFonteA_; }
    virtual QByteArray ComandoConfiguraModoPagina();
    virtual QByteArray ComandoPosicionaModoPagina(QPoint APoint);
    virtual QByteArray ComandoCarregaCheque(bool LerCMC7, quint8 SegundosEspera);
    virtual QByteArray ComandoEjetarCheque();
    // Runs after the port opens and when the model is set as the external model.
    virtual void Configurar();
    // Adds what the printer reports to the set; never raises.
    virtual void LerStatus(TKvPosPrinterStatus& AStatus);
    // Lines of name, "=", value and CR LF.
    virtual QString LerInfo();
    virtual QByteArray ComandoLerCMC7(quint8 SegundosEspera);
    virtual QByteArray LeituraCheque();
    // Images and stored logos (rows of ceil(width / 8) bytes, most significant bit leftmost).
    virtual QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                                      int AHeight);
    virtual QByteArray ComandoLogo();
    virtual QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth,
                                                  int AHeight);
    virtual QByteArray ComandoApagarLogo();
    // The image of a "<bmp>" block: 0/1 text, a Base64 BMP or a file name, printed by the
    // raster command above.
    virtual QByteArray ComandoImagemBMP(const QByteArray& Conteudo);

    // The raster command for an image no wider than the paper: a wider one is reduced to the
    // paper's printable width, its proportions kept.
    QByteArray ComandoImagemNoPapel(QByteArray raster, int largura, int altura);
    // Images from monochrome BMP streams and from bitmap files, through the raster commands,
    // reduced to the paper's width like ComandoImagemNoPapel (stored logos too).
    QByteArray ComandoImprimirImagemArquivo(const QString& ArquivoBMP);
    QByteArray ComandoImprimirImagemStream(QIODevice& ABMPStream);
    QByteArray ComandoGravarLogoArquivo(const QString& ArquivoBMP);
    QByteArray ComandoGravarLogoStream(QIODevice& ABMPStream);
    // A bitmap file as a raster (dark pixels print); nothing for a blank name,
    // EPosPrinterException for a missing file.
    static void ArquivoImagemToRasterStr(const QString& ArquivoImagem, int& AWidth, int& AHeight,
                                         QByteArray& ARasterStr);

protected:
    void NaLarguraDoPapel(QByteArray& raster, int& largura, int& altura) const;
    // The module width, in dots, of a QR code of `bytes` bytes at error level `nivel` (0 L,
    // 1 M, 2 Q, 3 H): `largura`, or the widest below it, down to `minimo`, that keeps the
    // symbol within the paper's printable width. EPosPrinterException when the data is more
    // than a symbol holds at that level, or when even `minimo` is too wide: a printer skips
    // such a symbol, and the receipt would lack its code without a word.
    int LarguraModuloQrCode(qsizetype bytes, int nivel, int largura, int minimo = 1) const;
    // The pages a printer can be set to: those the model has a command for, and plain ASCII,
    // which every page prints alike. Text in another page would print as the printer's own.
    bool PaginaComComando(TKvPosPaginaCodigo APagCodigo) {
        return APagCodigo == pcNone || !ComandoPaginaCodigo(APagCodigo).isEmpty();
    }
    void SetModeloStr(const QString& nome) { modeloStr_ = nome; }
    void SetAtributosDaFonteNormal(TKvPosFonte atributos) { atributosDaFonteNormal_ = atributos; }
    void SetAtributosDaFonteA(TKvPosFonte atributos) { atributosDaFonteA_ = atributos; }
    // The command of the base font table for the type, on or off.
    QByteArray ComandoFonteTabela(TKvPosTipoFonte TipoFonte, bool Ligar) const;

private:
    TKvPosComandos cmd_;
    TKvPosRazaoColunaFonte razaoColunaFonte_;
    QStringList tagsNaoSuportadas_;
    QString modeloStr_;
    // ESC ! 0: the print modes (small font, bold, double height and width, underline); a
    // model whose FonteNormal is another command says what it clears.
    TKvPosFonte atributosDaFonteNormal_{ftCondensado, ftExpandido, ftNegrito,
                                        ftSublinhado, ftFonteB,    ftAlturaDupla};
    TKvPosFonte atributosDaFonteA_;
    TKvPosPrinterBase* posPrinter_;
};
