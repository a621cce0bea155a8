// Prints a 200-line receipt with a QR code and a 384-dot-wide logo through the whole
// component (buffer, code page, line feeds, tags, image conversion, port) to a file port, as
// the program prints with no log configured, and checks two goals, each against its yardstick
// in alternating rounds after a warm-up:
// - a receipt costs at most 0.022 times what an independent ESC/POS encoder from the npm
//   registry takes to build the same receipt (recibo_encoder.mjs, run by node and kept warm;
//   installed from the committed lock file of the printer tests);
// - logging takes under 5% of a receipt's time with no log configured (the yardstick is the
//   same component whose GravarLog does nothing at all).
// Prints receipts per second, the median and minimum ratios, the cost of a log that is taken,
// and the peak memory of this process and of the encoder's; exits 1 when a goal is missed.
#include "bench/common/benchfigures.h"
#include "bench/common/rounds.h"
#include "bench/receipt/recibo.h"
#include "posprinter/kvposprinter.h"
#include "tests/posprinter/npm/encoder_npm.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// About 0.1 s a round: shorter rounds let the load of a shared machine decide the ratios.
constexpr int kRecibosPorRodada = 300;
constexpr int kRodadas = 15;
constexpr double kMetaLog = 1.05;      // logging under 5% of a receipt's time
constexpr double kMetaEncoder = 0.022; // a receipt's cost against the encoder's
constexpr int kRecibosEncoder = 5;     // the encoder's receipts a round: about as long as ours

// The yardstick: the receipt with no logging at all.
class SemLog : public TKvPosPrinter {
public:
    void GravarLog(const QByteArray&, bool, bool) override {}
};

// A component on its own file port, ready to print.
template <class Impressora> std::unique_ptr<Impressora> Preparar(const QString& arquivo) {
    auto impressora = std::make_unique<Impressora>();
    impressora->SetModelo(ppEscPosEpson);
    impressora->SetPorta(arquivo);
    impressora->LinhasEntreCupons = 4;
    impressora->Ativar();
    return impressora;
}

void Imprimir(TKvPosPrinter& impressora, const QStringList& recibo) {
    for (int i = 0; i < kRecibosPorRodada; ++i) {
        impressora.Buffer().Assign(recibo);
        impressora.Imprimir(QString(), false, true, true, 1);
    }
}

// The independent encoder, running in node and kept warm between rounds.
class Encoder {
public:
    // Installs the encoder and starts it; the error, or an empty text.
    QString Iniciar() {
        const QString pasta =
            QCoreApplication::applicationDirPath() + QStringLiteral("/npm-escpos");
        const QString erro = encoder_npm::Instalar(
            pasta, encoder_npm::ArquivosDoPacote(QStringLiteral(ZZ_PACOTE_ENCODER),
                                                 {QStringLiteral(ZZ_SCRIPT_ENCODER)}));
        if (!erro.isEmpty())
            return erro;
        node_.setWorkingDirectory(pasta);
        node_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node_.start(QStringLiteral("node"), {QStringLiteral("recibo_encoder.mjs")});
        if (!node_.waitForStarted(60000))
            return QStringLiteral("node did not start: ") + node_.errorString();
        return Encodar(1) ? QString() : QStringLiteral("the encoder did not answer");
    }

    // Has the encoder build that many receipts; false when it does not answer.
    bool Encodar(int recibos) {
        node_.write(QByteArray::number(recibos) + '\n');
        while (!node_.canReadLine())
            if (!node_.waitForReadyRead(60000))
                return false;
        node_.readLine();
        return true;
    }

    // Its peak memory, in MiB.
    double PicoMemoriaMiB() const { return PeakMemoryKB(node_.processId()) / 1024.0; }

    ~Encoder() {
        node_.closeWriteChannel();
        if (!node_.waitForFinished(10000))
            node_.kill();
    }

private:
    QProcess node_;
};

// Our receipts against the encoder's, per receipt; false when the goal is missed.
bool CompararComEncoder(TKvPosPrinter& impressora, const QStringList& recibo) {
    Encoder encoder;
    const QString erro = encoder.Iniciar();
    if (!erro.isEmpty()) {
        std::printf("GOAL NOT CHECKED: the independent encoder cannot run: %s\n", qPrintable(erro));
        return false;
    }
    bool respondeu = true;
    const BenchRatios r = BenchAlternate(
        kRodadas, [&] { Imprimir(impressora, recibo); },
        [&] { respondeu = encoder.Encodar(kRecibosEncoder) && respondeu; });
    if (!respondeu) {
        std::printf("GOAL NOT CHECKED: the independent encoder stopped answering\n");
        return false;
    }
    const double porRecibo = double(kRecibosEncoder) / kRecibosPorRodada;
    std::printf("ms per receipt, component: %.3f\n", r.sideMs / kRecibosPorRodada);
    std::printf("ms per receipt, independent encoder: %.3f\n", r.yardstickMs / kRecibosEncoder);
    std::printf("ratio component / encoder per receipt, median of %d rounds: %.4f (goal <= %.3f)\n",
                kRodadas, r.median * porRecibo, kMetaEncoder);
    std::printf("ratio component / encoder per receipt, minimum: %.4f\n", r.minimum * porRecibo);
    std::printf("encoder peak memory (MiB): %.1f\n", encoder.PicoMemoriaMiB());
    if (r.median * porRecibo > kMetaEncoder) {
        std::printf("GOAL MISSED: a receipt costs %.4f times the encoder's\n",
                    r.median * porRecibo);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return 1;
    const QStringList recibo = Recibo();
    const auto real = Preparar<TKvPosPrinter>(pasta.filePath(QStringLiteral("real.prn")));
    const auto semLog = Preparar<SemLog>(pasta.filePath(QStringLiteral("semlog.prn")));

    const BenchRatios r = BenchAlternate(
        kRodadas, [&] { Imprimir(*real, recibo); }, [&] { Imprimir(*semLog, recibo); });
    const qint64 bytes = QFile(pasta.filePath(QStringLiteral("real.prn"))).size();

    // What a log costs when somebody takes it (a handler that drops every line): not a goal,
    // the size of what returning first saves.
    real->OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
    const double comLogMs = BenchMilliseconds([&] { Imprimir(*real, recibo); });
    real->OnGravarLog = nullptr;
    semLog->Desativar();

    std::printf("receipt lines: %d\n", static_cast<int>(recibo.size()));
    std::printf("bytes per receipt: %lld\n",
                static_cast<long long>(bytes / ((kRodadas + 1) * kRecibosPorRodada)));
    std::printf("receipts per second, no log configured: %.1f\n",
                kRecibosPorRodada / (r.sideMs / 1000));
    std::printf("receipts per second, no logging at all: %.1f\n",
                kRecibosPorRodada / (r.yardstickMs / 1000));
    std::printf("receipts per second, log taken by a handler: %.1f\n",
                kRecibosPorRodada / (comLogMs / 1000));
    std::printf("ratio no log configured / no logging, median of %d rounds: %.3f (goal <= %.2f)\n",
                kRodadas, r.median, kMetaLog);
    std::printf("ratio no log configured / no logging, minimum: %.3f\n", r.minimum);
    const bool logAtingida = r.median <= kMetaLog;
    if (!logAtingida)
        std::printf("GOAL MISSED: logging takes %.1f%% of a receipt's time with no log\n",
                    (r.median - 1) * 100);

    const bool encoderAtingida = CompararComEncoder(*real, recibo);
    real->Desativar();
    std::printf("peak memory (MiB): %.1f\n", BenchPeakMemoryMiB());
    return logAtingida && encoderAtingida ? 0 : 1;
}
