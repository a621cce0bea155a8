// Parallel and file ports: plain files, FIFOs with and without a reader, devices that are not
// there (and must not appear as files), and character devices.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_lpt.h"
#include "posprinter/ports/kvdevice_posix.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using device_teste::Existe;
using device_teste::LerArquivo;
using device_teste::MensagemDoErro;

namespace {

class PortaArquivo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        porta_.SetArqLOG(Caminho(QStringLiteral("trace.log")));
    }

    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }

    static void Gravar(const QString& caminho, const QByteArray& dados) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(dados);
    }

    bool EhFifo(const QString& caminho) const {
        struct stat estado {};
        return ::lstat(QFile::encodeName(caminho).constData(), &estado) == 0 &&
               S_ISFIFO(estado.st_mode);
    }

    QString CriarFifo() const {
        const QString caminho = Caminho(QStringLiteral("impressora.fifo"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(caminho).constData(), 0600), 0);
        return caminho;
    }

    int ContarNoTrace(const QString& final) const {
        return device_teste::ContarNoTrace(Caminho(QStringLiteral("trace.log")), final);
    }

    QTemporaryDir pasta_;
    TKvDevice porta_;
};

// A "file:" port truncates its target on each Ativar, so "recibo antigo" is gone before any send.
// Sends then append in call order: 10 bytes ("primeiro", ESC, "@") plus 7 bytes ("segundo") give
// 17 bytes, with the ESC byte left unaltered.
TEST_F(PortaArquivo, ArquivoComecaVazioACadaAtivacaoECresceACadaEnvio) {
    const QString arquivo = Caminho(QStringLiteral("cupom.prn"));
    Gravar(arquivo, QByteArrayLiteral("recibo antigo"));
    porta_.SetPorta(QStringLiteral("file:") + arquivo);
    ASSERT_TRUE(porta_.IsTXTFilePort());
    porta_.Ativar();
    EXPECT_EQ(LerArquivo(arquivo), QByteArray());
    porta_.EnviaString(QByteArrayLiteral("primeiro\x1b@"));
    porta_.EnviaString(QByteArrayLiteral("segundo"));
    EXPECT_EQ(LerArquivo(arquivo), QByteArrayLiteral("primeiro\x1b@segundo"));
    porta_.Desativar();
    // Reactivating after Desativar truncates again, so data from an earlier session does not
    // survive.
    porta_.Ativar();
    EXPECT_EQ(LerArquivo(arquivo), QByteArray());
}

TEST_F(PortaArquivo, NomeTerminadoEmTxtEArquivo) {
    const QString arquivo = Caminho(QStringLiteral("Cupom.TXT"));
    porta_.SetPorta(arquivo);
    ASSERT_TRUE(porta_.IsTXTFilePort());
    porta_.Ativar();
    porta_.EnviaString(device_teste::TodosOsBytes());
    EXPECT_EQ(LerArquivo(arquivo), device_teste::TodosOsBytes());
}

// The prefix is matched in any letter case: "FILE:" here and "file:" in the first test. A path
// inside a missing directory throws at Ativar with a message that starts with the path, and leaves
// the port inactive.
TEST_F(PortaArquivo, PastaInexistenteFalhaAoAtivar) {
    porta_.SetPorta(QStringLiteral("FILE:") + Caminho(QStringLiteral("nao/existe/c.prn")));
    EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] { porta_.Ativar(); })
                    .startsWith(QStringLiteral("Erro ao abrir o arquivo %1")
                                    .arg(Caminho(QStringLiteral("nao/existe/c.prn")))));
    EXPECT_FALSE(porta_.Ativo());
}

// With SendBytesCount 3, the seven bytes go out as 3+3+1. That gives one " BytesToSend:3" trace
// line per chunk, three in all. The interval is left at zero, so no " Sleep(0)" line may appear.
TEST_F(PortaArquivo, EnvioEmPartes) {
    const QString arquivo = Caminho(QStringLiteral("partes.prn"));
    porta_.SetPorta(QStringLiteral("FILE:") + arquivo);
    porta_.SetSendBytesCount(3);
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("1234567"));
    EXPECT_EQ(LerArquivo(arquivo), QByteArrayLiteral("1234567"));
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" BytesToSend:3")), 3);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" Sleep(0)")), 0);
}

// A FIFO with no reader must make Ativar throw rather than block, in both the direct and the
// stream path. The FIFO must then still exist as a FIFO, not be deleted or replaced by a regular
// file.
TEST_F(PortaArquivo, FifoSemLeitorFalhaSemTravarNemApagar) {
    const QString fifo = CriarFifo();
    porta_.SetPorta(fifo);
    ASSERT_TRUE(porta_.IsTXTFilePort());
    // A stream too: it never reads the FIFO itself, which would take the bytes for nobody.
    for (const bool stream : {false, true}) {
        porta_.DeviceLPT().SetUsarStream(stream);
        EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] {
                        porta_.Ativar();
                    }).startsWith(QStringLiteral("Erro ao abrir o arquivo %1").arg(fifo)))
            << stream;
        // lstat is checked after each attempt, so a stream-mode attempt cannot hide damage done by
        // the direct one.
        EXPECT_TRUE(EhFifo(fifo));
    }
}

// The reader is opened first, non-blocking, so the port's open for writing finds a reader. Both
// sends are then read back in one call: 3 + 3 = 6 bytes, in order.
TEST_F(PortaArquivo, FifoComLeitorRecebeOsEnvios) {
    const QString fifo = CriarFifo();
    const TKvDescritor leitor(
        ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(leitor.Aberto());
    porta_.SetPorta(fifo);
    porta_.Ativar();
    EXPECT_TRUE(EhFifo(fifo));
    porta_.EnviaString(QByteArrayLiteral("abc"));
    porta_.EnviaString(QByteArrayLiteral("def"));
    // lido is zeroed and larger than the 6 bytes read, so QByteArray(const char*) stops at the
    // first zero after "abcdef".
    char lido[16] = {};
    EXPECT_EQ(::read(leitor.fd(), lido, sizeof lido), 6);
    EXPECT_EQ(QByteArray(lido), QByteArrayLiteral("abcdef"));
}

// The reader is closed from another thread while the send is still writing. The port must turn the
// broken pipe into an EKvDeviceException.
TEST_F(PortaArquivo, LeitorQueSomeDuranteOEnvioViraErro) {
    const QString fifo = CriarFifo();
    TKvDescritor leitor(
        ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(leitor.Aberto());
    porta_.SetPorta(fifo);
    porta_.Ativar();
    // The reader takes a little and goes away while the port still has most of a megabyte to
    // write: the write must fail with an error, and SIGPIPE must not end the test program.
    std::thread impressora([&] {
        // The thread drains at least 1000 bytes before closing, so the send has already started
        // writing when the read end goes away.
        qsizetype total = 0;
        char bloco[1000];
        while (total < 1000) {
            // The descriptor is non-blocking, so an empty FIFO returns at once. The 5 ms sleep
            // keeps the loop from spinning.
            const ssize_t lidos = ::read(leitor.fd(), bloco, sizeof bloco);
            if (lidos > 0)
                total += lidos;
            else
                QThread::msleep(5);
        }
        // Once the only read end is closed, POSIX makes further writes to the FIFO fail with
        // EPIPE.
        leitor.Fechar();
    });
    // One MiB is far more than a pipe buffer holds, so the write cannot finish before the reader
    // leaves.
    const QString mensagem = MensagemDoErro<EKvDeviceException>(
        [&] { porta_.EnviaString(QByteArray(1024 * 1024, 'x')); });
    // The thread captures leitor by reference, so it is joined before leitor leaves scope and
    // before the message is checked.
    impressora.join();
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Erro ao enviar dados para a porta")))
        << mensagem.toStdString();
}

// Each case names a device path that should be absent. A case is skipped when that path exists on
// this machine. LPT9 maps to /dev/lp8, the LPT number minus one. Each run must throw, leave the
// port inactive and create nothing at the path.
TEST_F(PortaArquivo, DispositivoAusenteNaoViraArquivo) {
    struct Caso {
        QString porta;
        QString dispositivo;
        QString inicioDaMensagem;
    };
    const Caso casos[] = {
        {QStringLiteral("LPT9"), QStringLiteral("/dev/lp8"),
         QStringLiteral("Porta LPT9 não acessível (/dev/lp8: ")},
        {QStringLiteral("/dev/lp7"), QStringLiteral("/dev/lp7"),
         QStringLiteral("Porta /dev/lp7 não acessível (/dev/lp7: ")},
        {QStringLiteral("FILE:/dev/zz_porta_inexistente"),
         QStringLiteral("/dev/zz_porta_inexistente"),
         QStringLiteral("Erro ao abrir o arquivo /dev/zz_porta_inexistente: ")},
    };
    // In stream mode too, with the same messages.
    for (const bool stream : {false, true}) {
        porta_.DeviceLPT().SetUsarStream(stream);
        for (const Caso& caso : casos) {
            if (Existe(caso.dispositivo))
                continue;
            porta_.SetPorta(caso.porta);
            const QString mensagem = MensagemDoErro<EKvDeviceException>([&] { porta_.Ativar(); });
            EXPECT_TRUE(mensagem.startsWith(caso.inicioDaMensagem))
                << mensagem.toStdString() << " stream " << stream;
            EXPECT_FALSE(porta_.Ativo());
            // Checks that the failed open did not create a regular file at the device path.
            EXPECT_FALSE(Existe(caso.dispositivo)) << caso.dispositivo.toStdString();
        }
    }
}

// With dtParallel forced, a regular file named lp0 is refused and keeps its content, while
// /dev/null, a character device, is accepted. One successful send per stream mode must give
// exactly two EnviaString trace lines.
TEST_F(PortaArquivo, PortaParalelaSoEscreveEmDispositivo) {
    const QString comum = Caminho(QStringLiteral("lp0"));
    Gravar(comum, QByteArrayLiteral("intocado"));
    for (const bool stream : {false, true}) {
        porta_.DeviceLPT().SetUsarStream(stream);
        porta_.SetPorta(comum);
        porta_.SetDeviceType(dtParallel);
        EXPECT_EQ(MensagemDoErro<EKvDeviceException>([&] { porta_.Ativar(); }),
                  QStringLiteral("Porta %1 não acessível (%1 não é um dispositivo)").arg(comum));
        EXPECT_EQ(LerArquivo(comum), QByteArrayLiteral("intocado"));

        porta_.SetPorta(QStringLiteral("/dev/null"));
        porta_.SetDeviceType(dtParallel);
        porta_.Ativar();
        porta_.EnviaString(QByteArrayLiteral("para o nada"));
        porta_.Desativar();
    }
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" TKvDeviceLPT.EnviaString ")), 2);
}

// ---- Stream mode

TEST_F(PortaArquivo, ModoStreamEscreveNoFimEBloqueiaOutrosEscritores) {
    // Stream mode also truncates at Ativar, and its sends append like the direct path.
    const QString arquivo = Caminho(QStringLiteral("stream.prn"));
    Gravar(arquivo, QByteArrayLiteral("recibo antigo"));
    porta_.DeviceLPT().SetUsarStream(true);
    porta_.SetPorta(QStringLiteral("FILE:") + arquivo);
    porta_.Ativar();
    EXPECT_EQ(LerArquivo(arquivo), QByteArray());
    porta_.EnviaString(QByteArrayLiteral("um\x1b@"));
    porta_.EnviaString(QByteArrayLiteral("dois"));
    EXPECT_EQ(LerArquivo(arquivo), QByteArrayLiteral("um\x1b@dois"));

    // Another writer holds the file: the send fails and writes nothing.
    {
        // The exclusive flock is taken on a separate descriptor after Ativar has succeeded. The
        // send still fails, so the lock is checked during the send and not only at activation.
        const TKvDescritor outro(::open(QFile::encodeName(arquivo).constData(), O_RDONLY));
        ASSERT_EQ(::flock(outro.fd(), LOCK_EX), 0);
        EXPECT_EQ(
            MensagemDoErro<EKvDeviceException>(
                [&] { porta_.EnviaString(QByteArrayLiteral("tres")); }),
            QStringLiteral("Erro ao abrir o arquivo %1: em uso por outro programa").arg(arquivo));
    }
    // The refused send wrote nothing. Once the block closes the other descriptor and its lock, the
    // same text goes through.
    EXPECT_EQ(LerArquivo(arquivo), QByteArrayLiteral("um\x1b@dois"));
    porta_.EnviaString(QByteArrayLiteral("tres"));
    EXPECT_EQ(LerArquivo(arquivo), QByteArrayLiteral("um\x1b@doistres"));
    // A file that is gone is made again.
    QFile::remove(arquivo);
    // After the file is removed, the send creates it again holding only the new data.
    porta_.EnviaString(QByteArrayLiteral("quatro"));
    EXPECT_EQ(LerArquivo(arquivo), QByteArrayLiteral("quatro"));
}

// ---- Thread mode

TEST_F(PortaArquivo, ModoThreadEnviaTudo) {
    const QString arquivo = Caminho(QStringLiteral("thread.prn"));
    porta_.DeviceLPT().SetUsarThread(true);
    porta_.SetPorta(QStringLiteral("FILE:") + arquivo);
    porta_.SetSendBytesCount(100000);
    porta_.Ativar();
    // 256 × 4096 = 1,048,576 bytes. In 100,000-byte chunks that is 10 full chunks plus 48,576
    // bytes, so 11 chunks.
    const QByteArray dados = device_teste::TodosOsBytes().repeated(4096); // 1 MB
    porta_.EnviaString(dados);
    porta_.EnviaString(QByteArrayLiteral("fim"));
    EXPECT_EQ(LerArquivo(arquivo), dados + "fim");
    // One UsarThread line per EnviaString call, including the short "fim".
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" TKvDeviceLPT.EnviaString  - UsarThread")), 2);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" BytesToSend:100000")), 12); // 11 chunks, then "fim"
}

// A printer that reads slowly: the send takes a while, and meanwhile the application handles
// its events only when the port lets it.
TEST_F(PortaArquivo, ModoThreadProcessaOsEventosEnquantoEspera) {
    const QString fifo = CriarFifo();
    TKvDescritor leitor(
        ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(leitor.Aberto());
    porta_.DeviceLPT().SetUsarThread(true);
    porta_.SetPorta(fifo);
    porta_.Ativar();
    // 256 KiB is well above the default 64 KiB Linux pipe buffer, so the send must wait on the
    // slow reader.
    const QByteArray dados(256 * 1024, 'r');
    for (const bool processar : {true, false}) {
        porta_.SetProcessMessages(processar);
        // The counter is atomic because the reader thread writes it while the main thread reads it
        // after join.
        std::atomic<qsizetype> lidos = 0;
        std::thread impressora([&] {
            char bloco[4096];
            while (lidos < dados.size()) {
                // The reader sleeps 2 ms after each chunk and 5 ms when nothing was ready. This
                // keeps it slow enough that the send spends real time waiting.
                const ssize_t n = ::read(leitor.fd(), bloco, sizeof bloco);
                if (n > 0)
                    lidos += n;
                QThread::msleep(n > 0 ? 2 : 5);
            }
        });
        bool disparou = false;
        // A zero-delay timer fires only when the event loop runs. disparou being true therefore
        // proves EnviaString handled events while waiting, and false proves it did not.
        QTimer::singleShot(0, [&] { disparou = true; });
        porta_.EnviaString(dados);
        impressora.join();
        EXPECT_EQ(lidos, dados.size());
        EXPECT_EQ(disparou, processar) << processar;
        // The timer left pending in the false round fires here, while disparou is still in scope.
        // Otherwise it would fire later through a dangling reference.
        QCoreApplication::processEvents();
    }
}

TEST_F(PortaArquivo, ModoThreadDesisteDoDispositivoQueNaoRecebe) {
    const QString fifo = CriarFifo();
    const TKvDescritor leitor(
        ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(leitor.Aberto());
    porta_.DeviceLPT().SetUsarThread(true);
    porta_.SetPorta(fifo);
    // The 500 ms time-out bounds how long the send thread may sit on a full FIFO before the send
    // gives up.
    porta_.SetTimeOutMilissegundos(500);
    porta_.Ativar();
    // The reader never reads: the FIFO fills and the device takes nothing more; the send gives
    // up with an error instead of waiting for ever.
    EXPECT_EQ(MensagemDoErro([&] { porta_.EnviaString(QByteArray(1024 * 1024, 'x')); }),
              QStringLiteral("Erro gravando em: %1 ").arg(fifo));
    // Exactly one trace line records the exception, so the error is logged once even though it
    // crosses from the thread to the caller.
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" Exception: Erro gravando em: %1 ").arg(fifo)), 1);
    // The thread is gone: the port closes and opens again at once.
    porta_.Desativar();
    // Any throw from this second Ativar fails the test, so no further assertion is needed.
    porta_.Ativar();
}

// The reader exists only inside the block, long enough for Ativar to succeed. The later send's
// open error must reach the caller as an EKvDeviceException.
TEST_F(PortaArquivo, ModoThreadLevaOErroDoEnvio) {
    const QString fifo = CriarFifo();
    porta_.SetPorta(fifo);
    porta_.DeviceLPT().SetUsarThread(true);
    {
        const TKvDescritor leitor(
            ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        porta_.Ativar();
    }
    // The reader went away: the thread cannot open the FIFO, and that is the error.
    EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] {
                    porta_.EnviaString(QByteArrayLiteral("x"));
                }).startsWith(QStringLiteral("Erro ao abrir o arquivo %1").arg(fifo)));
}

// Building the send thread over a plain TKvDeviceClass throws at construction with a fixed
// message.
TEST(ThreadEnviaLPT, SoAPortaParalelaOuDeArquivo) {
    TKvDevice porta;
    TKvDeviceClass outroDriver(porta);
    EXPECT_EQ(MensagemDoErro([&] { TKvThreadEnviaLPT envio(outroDriver, QByteArrayLiteral("x")); }),
              QStringLiteral("Uso Inválido da TKvThreadEnviaLPT"));
}

} // namespace
