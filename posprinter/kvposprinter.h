#pragma once
// TKvPosPrinter: the receipt-printer component, the one object through which the program
// prints on a receipt printer. It owns the port (TKvDevice), the line buffer and the current
// printer model; text written in the printer tag language is joined with the buffered lines,
// converted to the printer's code page, its line breaks made the model's line feed, its tags
// decoded into the model's command bytes, and sent through the port once per copy. It also
// opens and closes the printer, reads its status and identification, logs every step, and
// offers drawer, cut, line-feed, image, logo and cheque operations.
//
// Everything runs on the caller's thread and blocks while the port works: 10 ms after each
// question to the printer, 500 ms after a drawer pulse or a cut.
#include "posprinter/kvposprinter_buffer.h"
#include "posprinter/kvposprinter_cheque.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/ports/kvdevice.h"
#include "posprinter/util/kvdatetime.h"

#include <QIODevice>

#include <functional>
#include <memory>

class TKvPosPrinterHook;

// A log line or the bytes of a send as text; a handler that sets Tratado takes it over.
using TKvGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
// Progress of the wait for a cheque; setting CancelarEspera ends the wait.
using TKvPosOnAguardarCheque = std::function<void(
    TKvPosPrinterStatus AStatus, TKvPosOperacaoCheque Operacao, bool& CancelarEspera)>;

class TKvPosPrinter : public TKvPosPrinterBase {
public:
    TKvPosPrinter();
    ~TKvPosPrinter() override;

    // ---- Settings (those of the base too: ColunasFonteNormal, PaginaDeCodigo,
    // EspacoEntreLinhas, the five Config objects, LinhasEntreCupons, CortaPapel, TipoCorte).

    // Writing it replaces the model object; the printer is deactivated first.
    TKvPosPrinterModelo Modelo() const { return modelo_; }
    void SetModelo(TKvPosPrinterModelo AValue);
    // A model object supplied and owned by the caller; setting it selects ppExterno, none
    // goes back to plain text.
    TKvPosPrinterClass* ModeloExterno() const { return modeloExterno_; }
    void SetModeloExterno(TKvPosPrinterClass* AValue);
    const QString& Porta() const { return device_.Porta(); }
    void SetPorta(const QString& AValue) { device_.SetPorta(AValue); }
    TKvDevice& Device() { return device_; }
    const TKvDevice& Device() const { return device_; }
    bool TraduzirTags() const { return TagProcessorConst().TraduzirTags; }
    void SetTraduzirTags(bool AValue) { TagProcessor().TraduzirTags = AValue; }
    bool IgnorarTags() const { return TagProcessorConst().IgnorarTags; }
    void SetIgnorarTags(bool AValue) { TagProcessor().IgnorarTags = AValue; }
    int LinhasBuffer = 0;             // buffer lines that trigger printing; 0 = never
    bool ControlePorta = false;       // open the port for each send and close it afterwards
    bool VerificarImpressora = false; // read the status before each print
    QString ArqLOG;                   // log file; empty = none
    TKvGravarLog OnGravarLog;
    TKvGravarLog OnEnviarStringDevice;
    TKvPosOnAguardarCheque OnAguardarCheque;
    // The per-bank field positions of the cheque operations.
    TKvPosCheques PosCheques;

    // Keeps the send handler then set as the one an external model leaves behind (as after
    // loading the component's stored settings).
    void Loaded() { onEnviarStringDeviceDefault_ = OnEnviarStringDevice; }

    // ---- State

    bool Ativo() const override { return ativo_; }
    void SetAtivo(bool AValue);
    void Ativar() override;
    void Desativar();
    TKvPosPrinterHook* Hook() const { return hook_.get(); }
    // The lines the next print sends first; see LinhasBuffer.
    TKvListaLinhas& Buffer() { return buffer_; }
    // -2 not asked yet, -1 cannot be read on this port, 0 no, 1 yes; asked on first read.
    int TemGuilhotina();
    int TemCheque() override;
    // Ports that stay connected and answer, on which a model may set the printer up.
    bool PortaSerialTCPouDLL() const override {
        return device_.IsSerialPort() || device_.IsTCPPort() || device_.IsDLLPort();
    }
    void EnviarStringPorta(const QByteArray& AString) override { device_.EnviaString(AString); }
    int TemAutenticacao();
    int TemMICR();
    // The cheque line the model read last.
    QByteArray LeituraCheque();

    // ---- Printing

    // The whole pipeline: Buffer's lines and the text joined, code page, line feeds, tags,
    // then sent Copias times.
    void Imprimir(const QString& AString = QString(), bool PulaLinha = false,
                  bool DecodificarTags = true, bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const QString& AString) { Imprimir(AString, true, true, true, 1); }
    // Prints what Buffer holds, then sends the bytes unchanged.
    void ImprimirCmd(const QByteArray& AString);
    void Zerar();
    void Inicializar();
    void Reset();
    // 0 feeds LinhasEntreCupons lines.
    void PularLinhas(int NumLinhas = 0);
    void CortarPapel(bool Parcial = false);
    void AbrirGaveta(int NumGaveta = 1);
    void ImprimirImagemStream(QIODevice& ABMPStream);
    void ImprimirImagemArquivo(const QString& ArquivoBMP);
    void ImprimirImagemRasterStr(const QByteArray& ARasterStr, int AWidth, int AHeight);
    // Key codes and factors below 0 keep the current settings.
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoStream(QIODevice& ABMPStream, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoArquivo(const QString& ArquivoBMP, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);
    // The tag list with its help, printed condensed.
    void ImprimirTags();

    // ---- Questions to the printer

    // Never raises: a failure is stErroLeitura.
    TKvPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    // Lines of name, "=", value.
    QString LerInfoImpressora();
    QByteArray TxRx(const QByteArray& ACmd, quint8 BytesToRead = 1, int ATimeOut = 500,
                    bool WaitForTerminator = false) override;
    // False for the ports that only write: file, parallel and print queue.
    bool PodeLerDaPorta() const;

    // ---- Cheques

    void ImprimirCheque(int CodBanco, double AValor, TDateTime ADataEmissao,
                        const QString& AFavorecido, const QString& ACidade,
                        const QString& AComplemento, bool LerCMC7 = false, int SegundosEspera = 5);
    void ImprimirTextoCheque(int X, int Y, const QString& AString, bool AguardaCheque = false,
                             int SegundosEspera = 5);
    void EjetarCheque();
    // The line read is then in LeituraCheque.
    void LerCMC7(bool AguardaCheque = false, int SegundosEspera = 5);

    // ---- Helpers for the caller's layout

    // ALinhas x (s + 2), s = EspacoEntreLinhas or 60 when it is 0.
    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularLinhasAltura(int AAltura) const;
    // The height in dots of an alphanumeric QR code at error level M.
    static int CalcularAlturaQRCodeAlfaNumM(const QString& QRCodeData);
    // The tags that set the page-mode region and apply it.
    QString ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const;

    // ---- Log

    void GravarLog(const QByteArray& AString, bool Traduz = false,
                   bool AdicionaTempo = true) override;
    // A log handler or a log file.
    bool GravandoLog() const override;

private:
    const TKvTagProcessor& TagProcessorConst() const {
        return const_cast<TKvPosPrinter*>(this)->TagProcessor();
    }
    void Log(const QString& texto, bool traduz = false);
    void GravarBanner(const QString& titulo, const QString& detalhes);
    void EnviarStringDevice(QByteArray AString);
    void AbrirPorta();
    void FecharPorta();
    void BufferAlterado();
    void VerificarStatusAntesDeImprimir();
    QByteArray CodificarPaginaDeCodigo(const QString& texto) const;
    // The same, for a text whose tags are decoded next: a numeric barcode holding a
    // character the page folds is refused first (RecusarCodigosNumericosDobrados).
    QByteArray CodificarParaTags(const QString& texto) const;
    QByteArray ProcessarTags(QByteArray texto);
    void AjustarKeyCodes(int AKC1, int AKC2);
    void LimparCapacidades();
    void LerCapacidadesImpressora();
    int Capacidade(int& valor);
    void VerificarLeituraPorta();
    void AjustarModeloPeloDispositivoUSB();
    // Refuses a code page the model cannot set the printer to.
    void VerificarPaginaDeCodigo();
    // Vendor-library printing on hook ports.
    void ConfigurarHook();
    void LiberarHook();
    void LigarEventosHook();
    // Cheques.
    // Waits for the cheque to be in place, at most SegundosEspera seconds (the port's time-out
    // when 0); false when cancelled or out of time, and then the cheque is ejected.
    bool AguardarCheque(TKvPosOperacaoCheque Operacao, int SegundosEspera);
    TKvPosPrinterStatus LerStatusCheque();
    bool AvisarCheque(TKvPosPrinterStatus status, TKvPosOperacaoCheque operacao);
    void ComandoIniciarPaginaCheque();
    void ComandoTextoPosicionadoCheque(const TKvPosCheque& layout, const TKvPosChequeCampo& campo,
                                       const QString& texto);
    void VerificarCheque();
    void ImprimirPaginaCheque();

    TKvDevice device_;
    bool ativo_ = false;
    TKvPosPrinterModelo modelo_ = ppTexto;
    std::unique_ptr<TKvPosPrinterClass> modeloProprio_;
    TKvPosPrinterClass* modeloExterno_ = nullptr;
    TKvGravarLog onEnviarStringDeviceDefault_;
    bool cancelarEsperaCheque_ = false;
    int temGuilhotina_ = -2;
    int temCheque_ = -2;
    int temAutenticacao_ = -2;
    int temMICR_ = -2;
    TKvListaLinhas buffer_;
    std::unique_ptr<TKvPosPrinterHook> hook_;
    QString marcaHook_; // the registered brand the hook was made for
};
