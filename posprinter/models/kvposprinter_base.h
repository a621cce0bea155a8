#pragma once
// The part of the receipt-printer component that its printer models and its tag translation
// rely on: the settings, the font state that follows the tags, the current model, the tag
// processor with the vocabulary, and the translation handlers that turn each tag into the
// model's bytes. The component derives from it and supplies the port side (activation, the
// question-and-answer exchange with the printer, the log).
#include "posprinter/models/kvposprinter_class.h"
#include "posprinter/models/kvposprinter_tipos.h"
#include "posprinter/tags/kvtagprocessor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class TKvPosPrinterBase {
public:
    TKvPosPrinterBase();
    virtual ~TKvPosPrinterBase();
    TKvPosPrinterBase(const TKvPosPrinterBase&) = delete;
    TKvPosPrinterBase& operator=(const TKvPosPrinterBase&) = delete;

    // Settings.
    TKvECFConfigBarras ConfigBarras;
    TKvConfigQRCode ConfigQRCode;
    TKvConfigLogo ConfigLogo;
    TKvConfigGaveta ConfigGaveta;
    TKvConfigModoPagina ConfigModoPagina;
    int ColunasFonteNormal = 48;
    TKvPosPaginaCodigo PaginaDeCodigo = pc850;
    quint8 EspacoEntreLinhas = 0; // dots; 0 = the printer's default spacing
    int LinhasEntreCupons = 21;   // lines fed before a cut and by "</pular_linhas>"
    bool CortaPapel = true;       // the cut tags send the cut command
    TKvPosTipoCorte TipoCorte = ctTotal;

    // The state the tags leave behind, in text order; it lasts across prints.
    TKvPosFonte FonteStatus{ftNormal};
    TKvPosTipoAlinhamento Alinhamento = alEsquerda;
    bool ModoPagina = false;
    bool Inicializada = false;

    // The current model; never none (a plain-text model of its own stands in).
    TKvPosPrinterClass* PosPrinter() const { return modelo_; }
    const QStringList& TagsNaoSuportadas() const { return modelo_->TagsNaoSuportadas(); }
    TKvTagProcessor& TagProcessor() { return tagProcessor_; }

    // The paper's printable width in dots: the normal font's columns, 12 dots each (576 for
    // 48 columns on 80 mm paper, 384 for 32 on 58 mm).
    int LarguraImpressaoPontos() const { return ColunasFonteNormal * kPontosPorColuna; }
    static constexpr int kPontosPorColuna = 12;
    // The width of one character in the font, the normal font's being 1: condensed print and
    // font B use the small font, double width doubles it.
    double LarguraCaractere(TKvPosFonte fonte) const;
    // The characters of the current font that fill a line.
    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;

    // The code of a barcode block reduced to what its symbology accepts; never cut to a
    // length (the model's command refuses a code too long for it). The numeric symbologies
    // (UPC-A, UPC-E, EAN-13, EAN-8, Code 128 C, 2 of 5, Code 11, MSI) take digits alone: an
    // empty code, or any other character, raises EPosPrinterException. EAN-13, EAN-8 and UPC-A
    // take their data digits (fewer padded with "0") or the data and the right check digit;
    // more digits, or a wrong check digit, raise as well.
    QByteArray AjustarCodBarras(const QByteArray& ABarCode, const QString& ABarCodeTag) const;
    // Refuses a numeric barcode of the text whose characters the page without one (plain
    // ASCII) would fold into others ("²" into "2", "Ø" into "0"), as any other non-digit is
    // refused: the code is checked as written, before the fold. dobrado: the text as that page
    // folded it, from which its tags are decoded. Other pages keep such characters apart.
    void RecusarCodigosNumericosDobrados(const QString& texto, const QByteArray& dobrado) const;
    // The text of a block's content, read back from the code page the text was printed in.
    QString TextoDoConteudo(const QByteArray& conteudo) const;
    // The data of a QR code as UTF-8, the encoding phone scanners read, whatever the page of
    // the text around it (ASCII data, such as an NFC-e address, is the same in both).
    QByteArray DadosQrCode(const QByteArray& conteudo) const;
    // Follows a translated tag in FonteStatus, Alinhamento, ModoPagina and Inicializada.
    void AtualizarEstadoFonte(const QByteArray& ATag);
    // The printer's reset (ESC @) turns every attribute off and puts the font back in A.
    void FonteReiniciada() { FonteStatus = TKvPosFonte{ftNormal}; }
    void RetornarTags(QStringList& AStringList, bool IncluiAjuda) const {
        tagProcessor_.RetornarTags(AStringList, IncluiAjuda);
    }

    // The port side, supplied by the component.
    virtual bool Ativo() const = 0;
    virtual void Ativar() = 0;
    // Sends the command and reads the answer: BytesToRead bytes, or up to the byte of value
    // BytesToRead with WaitForTerminator, within the time-out in milliseconds.
    virtual QByteArray TxRx(const QByteArray& ACmd, quint8 BytesToRead, int ATimeOut,
                            bool WaitForTerminator) = 0;
    // 1 when the printer has a cheque station, 0 when not, below 0 when unknown.
    virtual int TemCheque() = 0;
    // One log line; Traduz makes its control bytes readable.
    virtual void GravarLog(const QByteArray& AString, bool Traduz = false,
                           bool AdicionaTempo = true) = 0;
    // Whether anybody takes the log lines. The lines that cost more than a few words to build
    // (the bytes of every tag and send) are built only then: they would take most of a
    // receipt's time for a log nobody reads.
    virtual bool GravandoLog() const { return true; }
    // True when the port is of the serial, TCP or vendor-library kind: the kinds on which a
    // model may set the printer up when it is activated. The base knows no port.
    virtual bool PortaSerialTCPouDLL() const { return false; }
    // Writes the bytes straight to the port, without the initialisation prefix, the send event
    // or the log of a print. Called only when PortaSerialTCPouDLL holds.
    virtual void EnviarStringPorta(const QByteArray&) {}

protected:
    // Makes the model current; the component keeps ownership. None restores the plain-text
    // model of the base.
    void SetPosPrinter(TKvPosPrinterClass* modelo);

private:
    // The code of a numeric symbology when it is digits alone; raises otherwise.
    QByteArray DigitosDoCodigo(const QByteArray& codigo, const char* nome) const;
    // The handlers of the tag processor's events.
    void DoTraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida);
    void DoTraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                            QByteArray& BlocoTraduzido);
    void DoAdicionarBlocoResposta(const QByteArray& ConteudoBloco);
    // The translations of the vocabulary's tables.
    QByteArray TraduzirTagTabela(const QByteArray& tag);
    QByteArray TraduzirBlocoTabela(const QByteArray& tag, const QByteArray& conteudo);
    QByteArray TraduzirCorte(bool parcial);
    QByteArray TraduzirAlinhamento(TKvPosTipoAlinhamento alinhamento, const QByteArray& conteudo);
    bool TraduzirConfiguracao(const QByteArray& tag, const QByteArray& conteudo);

    std::unique_ptr<TKvPosPrinterClass> modeloTexto_;
    TKvPosPrinterClass* modelo_ = nullptr;
    TKvTagProcessor tagProcessor_;
};
