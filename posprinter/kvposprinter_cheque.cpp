// The cheque operations of the receipt printer: loading, waiting for the cheque, printing its
// fields in page mode by the bank's layout, reading the CMC7 line and ejecting.
#include "posprinter/kvposprinter.h"

#include "posprinter/tags/kvtags_vocabulario.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_preenchimento.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// With these values, each status reading is preceded by 500 / 50 = 10 sleep notices, which lets
// the handler cancel about every 50 ms.
constexpr int kCicloEspera = 500; // ms between two status readings while waiting
constexpr int kPassoEspera = 50;  // ms between two sleep notices

// Page mode for a cheque: the whole cheque area, text running from the bottom up.
constexpr TKvConfigModoPagina kPaginaCheque{540, 858, 0, 0, dirBaixoParaTopo, 0};

// Only for the call's log line.
QString Logico(bool lerCMC7) {
    return lerCMC7 ? QStringLiteral("LerCMC7") : QStringLiteral("NaoLerCMC7");
}

} // namespace

// TemCheque reads the printer's capabilities on its first use. Only a reported 0 stops here; -1,
// from a port that cannot be read, goes on.
void TKvPosPrinter::VerificarCheque() {
    if (TemCheque() == 0)
        throw EPosPrinterException(TextoNativo(QStringLiteral("Sem Impressora de Cheques")));
}

// ConfigModoPagina must be set before ComandoConfiguraModoPagina builds the configuration command
// from it. Every caller ends the page with ImprimirPaginaCheque.
void TKvPosPrinter::ComandoIniciarPaginaCheque() {
    ImprimirCmd(PosPrinter()->Cmd().LigaModoPagina);
    ConfigModoPagina = kPaginaCheque;
    ImprimirCmd(PosPrinter()->ComandoConfiguraModoPagina());
}

void TKvPosPrinter::ComandoTextoPosicionadoCheque(const TKvPosCheque& layout,
                                                  const TKvPosChequeCampo& campo,
                                                  const QString& texto) {
    // The layout counts from the cheque's top left; page mode runs from the bottom up.
    const int x = static_cast<int>(std::max(layout.Largura - campo.X, 1) * 5.65);
    // With Altura 80 and Y 20, (80 - 20) * 6.2 = 372 dots; a clamped value gives 6.
    const int y = static_cast<int>(std::max(layout.Altura - campo.Y, 1) * 6.2);
    ImprimirCmd(PosPrinter()->ComandoPosicionaModoPagina(QPoint(x, y)) +
                ProcessarTags(CodificarParaTags(texto)) + PosPrinter()->Cmd().PuloDeLinha);
}

// The page is printed before page mode is switched off, and the page feed comes last.
void TKvPosPrinter::ImprimirPaginaCheque() {
    const TKvPosComandos& cmd = PosPrinter()->Cmd();
    ImprimirCmd(cmd.ImprimePagina);
    ImprimirCmd(cmd.DesligaModoPagina);
    ImprimirCmd(cmd.PuloDePagina);
}

// Loads the cheque, can read CMC7 to correct the bank, then prints every layout field on one page.
// A wait that is cancelled or runs out of time returns without printing or raising.
void TKvPosPrinter::ImprimirCheque(int CodBanco, double AValor, TDateTime ADataEmissao,
                                   const QString& AFavorecido, const QString& ACidade,
                                   const QString& AComplemento, bool LerCMC7, int SegundosEspera) {
    Log(QStringLiteral("ImprimirCheque( ") +
        QStringList({QString::number(CodBanco), FormatarNumeroBrasil(AValor),
                     FormatarData(ADataEmissao), AFavorecido, ACidade, AComplemento,
                     Logico(LerCMC7), QString::number(SegundosEspera)})
            .join(QStringLiteral(", ")) +
        QStringLiteral(" )"));
    VerificarCheque();
    // CMC7 is read only when asked for, when the port can answer, and when the printer reported a
    // MICR reader (1).
    const bool ler = LerCMC7 && PodeLerDaPorta() && TemMICR() == 1;
    buffer_.Clear();
    ImprimirCmd(PosPrinter()->ComandoCarregaCheque(ler, static_cast<quint8>(SegundosEspera)));
    if (ler) {
        // On failure AguardarCheque has already ejected the cheque.
        if (!AguardarCheque(agcImpressao, SegundosEspera))
            return;
        const int lido = BancoDoCMC7(LeituraCheque());
        // The CMC7 bank overrides the given code only when a code was found. For example, if 237
        // is read while 1 was given, 237 is used.
        if (lido != 0 && lido != CodBanco) {
            Log(QStringLiteral("   Usando CodBanco %1, lido do CMC7").arg(lido));
            CodBanco = lido;
        }
    }
    // A null layout means no layouts are loaded at all. An unknown bank gets the first layout and
    // is only logged.
    const TKvPosCheque* layout = PosCheques.Achar(CodBanco);
    if (layout == nullptr)
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Erro ao ler coordenadas do Banco: %1").arg(CodBanco)));
    if (layout->Banco != CodBanco)
        Log(QStringLiteral("   Banco %1 nao encontrado, usando Banco: %2")
                .arg(CodBanco)
                .arg(layout->Banco));

    const TPartesDataHora data = DecodificarDataHora(ADataEmissao);
    ComandoIniciarPaginaCheque();
    const auto campo = [&](const TKvPosChequeCampo& c, const QString& texto) {
        ComandoTextoPosicionadoCheque(*layout, c, texto);
    };
    // The amount and its words are framed by '#' on both sides.
    campo(layout->Valor, u'#' + FormatarNumeroBrasil(AValor) + u'#');
    campo(layout->Extenso, u'#' + ValorPorExtenso(AValor) + u'#');
    campo(layout->Favorecido, AFavorecido);
    campo(layout->Cidade, ACidade);
    campo(layout->Dia, InteiroComZeros(data.dia, 2));
    campo(layout->Mes, NomeMesPorExtenso(data.mes));
    campo(layout->Ano, QString::number(data.ano));
    campo(layout->Complemento, AComplemento);
    ImprimirPaginaCheque();
}

// Prints free text at page-mode dots. It never asks for CMC7, and it waits for the cheque only
// when asked to and when the port can be read.
void TKvPosPrinter::ImprimirTextoCheque(int X, int Y, const QString& AString, bool AguardaCheque,
                                        int SegundosEspera) {
    Log(QStringLiteral("ImprimirTextoCheque( %1, %2, %3 )").arg(X).arg(Y).arg(AString));
    VerificarCheque();
    buffer_.Clear();
    ImprimirCmd(PosPrinter()->ComandoCarregaCheque(false, static_cast<quint8>(SegundosEspera)));
    if (AguardaCheque && PodeLerDaPorta() && !AguardarCheque(agcImpressao, SegundosEspera))
        return;
    ComandoIniciarPaginaCheque();
    // X and Y place the text in page-mode dots.
    ImprimirCmd(PosPrinter()->ComandoPosicionaModoPagina(QPoint(X, Y)) +
                ProcessarTags(CodificarParaTags(AString)) + PosPrinter()->Cmd().PuloDeLinha);
    ImprimirPaginaCheque();
}

// Setting the flag makes the next AvisarCheque of a running wait report a cancel. AguardarCheque
// clears it again once it ends.
void TKvPosPrinter::EjetarCheque() {
    Log(QStringLiteral("EjetarCheque"));
    ImprimirCmd(PosPrinter()->ComandoEjetarCheque());
    cancelarEsperaCheque_ = true;
}

// Only sends the read command. The line is fetched afterwards with LeituraCheque, and the result
// of the wait is not checked.
void TKvPosPrinter::LerCMC7(bool AguardaCheque, int SegundosEspera) {
    Log(QStringLiteral("LerCMC7"));
    VerificarLeituraPorta();
    if (TemMICR() == 0)
        throw EPosPrinterException(TextoNativo(QStringLiteral("Sem leitor MICR")));
    ImprimirCmd(PosPrinter()->ComandoLerCMC7(0));
    if (AguardaCheque)
        AguardarCheque(agcLerCMC7, SegundosEspera);
}

QByteArray TKvPosPrinter::LeituraCheque() {
    Log(QStringLiteral("GetLeituraCheque"));
    return PosPrinter()->LeituraCheque();
}

// A single reading, without the retries, activation and drawer inversion of LerStatusImpressora.
TKvPosPrinterStatus TKvPosPrinter::LerStatusCheque() {
    TKvPosPrinterStatus status;
    PosPrinter()->LerStatus(status);
    return status;
}

// The handler receives the current cancel flag and may set or clear it. Whatever it leaves becomes
// the stored flag. Without a handler, the stored flag is returned unchanged.
bool TKvPosPrinter::AvisarCheque(TKvPosPrinterStatus status, TKvPosOperacaoCheque operacao) {
    bool cancelar = cancelarEsperaCheque_;
    if (OnAguardarCheque)
        OnAguardarCheque(status, operacao, cancelar);
    cancelarEsperaCheque_ = cancelar;
    return cancelar;
}

// Returns false with no notices and no eject when the port cannot be read, when there is no cheque
// unit (anything but 1), or when the printer is not waiting for a slip. Otherwise it repeats until
// the printer reports top of form (stTOF).
bool TKvPosPrinter::AguardarCheque(TKvPosOperacaoCheque Operacao, int SegundosEspera) {
    if (!PodeLerDaPorta() || TemCheque() != 1)
        return false;
    TKvPosPrinterStatus status = LerStatusCheque();
    if (!status.Contem(stAguardandoSlip))
        return false;
    // Bounded: a printer that never reports the cheque in place ends the wait at its time.
    const QDeadlineTimer prazo(SegundosEspera > 0 ? SegundosEspera * 1000
                                                  : device_.TimeOutMilissegundos());
    bool cancelado = false;
    // Each cycle sends one notice of the operation, up to 10 sleep notices, a deadline check, and
    // then a fresh status reading.
    while (!status.Contem(stTOF) && !cancelado) {
        cancelado = AvisarCheque(status, Operacao);
        for (int passo = 0; !cancelado && passo < kCicloEspera / kPassoEspera; ++passo) {
            QThread::msleep(kPassoEspera);
            cancelado = AvisarCheque(status, agcSleep);
        }
        // The deadline is checked once per cycle, so the wait can run up to about 500 ms past it.
        if (!cancelado && prazo.hasExpired()) {
            Log(QStringLiteral("   Tempo de espera do cheque esgotado"));
            cancelado = true;
        }
        if (!cancelado)
            status = LerStatusCheque();
    }
    // The cancel notice comes before the eject, and the handler still sees the last status
    // reading.
    if (cancelado) {
        AvisarCheque(status, agcCancelado);
        EjetarCheque();
    } else {
        AvisarCheque(status, agcConcluido);
    }
    // This must follow EjetarCheque, which set the flag; otherwise the next wait would start
    // already cancelled.
    cancelarEsperaCheque_ = false;
    return !cancelado;
}
