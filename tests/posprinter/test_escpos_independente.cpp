// An independent check of the ESC/POS bytes: for the commands both produce (initialisation,
// alignment, cut, code page, QR code, Code 128, drawer), our bytes against those of an ESC/POS
// encoder written by others, published on the npm registry. The test installs the encoder from
// the committed lock file into the build folder (once, under a lock, as the test programs run
// in parallel) and runs a small script that prints its bytes.
#include "posprinter/kvescpos.h"

#include "test_kvposprinter_harness.h"
#include "test_qtprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kFonte = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/npm");
const QStringList kArquivos = {QStringLiteral("package.json"), QStringLiteral("package-lock.json"),
                               QStringLiteral("escpos_independente.mjs")};

QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Executar(const QString& programa, const QStringList& argumentos, const QString& pasta,
              QByteArray& saida, int tempoMs) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(programa, argumentos);
    if (!p.waitForFinished(tempoMs)) {
        p.kill();
        p.waitForFinished();
        saida = "did not finish";
        return false;
    }
    saida = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Written after a complete install: node_modules exists long before npm has finished it.
const QString kMarcaInstalado = QStringLiteral("/.instalado");

bool Instalado(const QString& pasta) {
    if (!QFile::exists(pasta + kMarcaInstalado))
        return false;
    for (const QString& arquivo : kArquivos)
        if (Ler(pasta + u'/' + arquivo) != Ler(kFonte + u'/' + arquivo))
            return false;
    return true;
}

// Copies the committed files into the folder and installs from the lock file, unless another
// test program did it meanwhile. Holds a lock while it works: the tests run in parallel.
QString Instalar(const QString& pasta) {
    QDir().mkpath(pasta);
    QLockFile trava(pasta + QStringLiteral("/.instalacao.lock"));
    trava.setStaleLockTime(0); // an install may take long; only a dead holder frees the lock
    if (!trava.tryLock(10 * 60 * 1000))
        return QStringLiteral("could not lock ") + pasta;
    if (Instalado(pasta))
        return {};
    QFile::remove(pasta + kMarcaInstalado);
    for (const QString& arquivo : kArquivos) {
        const QByteArray fonte = Ler(kFonte + u'/' + arquivo);
        QFile destino(pasta + u'/' + arquivo);
        if (fonte.isEmpty() || !destino.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            destino.write(fonte) < 0)
            return QStringLiteral("cannot copy ") + arquivo;
    }
    QByteArray saida;
    if (!Executar(QStringLiteral("npm"),
                  {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                   QStringLiteral("--loglevel=error")},
                  pasta, saida, 5 * 60 * 1000))
        return QStringLiteral("npm ci failed: ") + QString::fromUtf8(saida);
    QFile marca(pasta + kMarcaInstalado);
    if (!marca.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + marca.fileName();
    return {};
}

// The encoder's bytes by case name, or an error text.
std::map<QString, QByteArray> BytesDoEncoder(QString& erro) {
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/npm-escpos");
    erro = Instalar(pasta); // checks again under the lock: another program may be installing
    if (!erro.isEmpty())
        return {};
    QByteArray saida;
    if (!Executar(QStringLiteral("node"), {QStringLiteral("escpos_independente.mjs")}, pasta, saida,
                  60 * 1000)) {
        erro = QStringLiteral("node failed: ") + QString::fromUtf8(saida);
        return {};
    }
    std::map<QString, QByteArray> bytes;
    for (const QByteArray& linha : saida.split('\n')) {
        const qsizetype espaco = linha.indexOf(' ');
        if (espaco > 0)
            bytes[QString::fromLatin1(linha.left(espaco))] =
                QByteArray::fromHex(linha.mid(espaco + 1).trimmed());
    }
    return bytes;
}

class EscPosIndependente : public ::testing::Test {
protected:
    static void SetUpTestSuite() { encoder_ = BytesDoEncoder(erro_); }

    void SetUp() override {
        ASSERT_TRUE(erro_.isEmpty()) << erro_.toStdString();
        impressora.UsarModelo<TKvEscPosEpson>();
    }

    // The encoder's bytes for the case, without the line end (LF CR) it puts after the last
    // line: ours end a line with LF, and that line end is no part of the command under test.
    QByteArray Encoder(const char* caso) const {
        const auto it = encoder_.find(QString::fromLatin1(caso));
        if (it == encoder_.end()) {
            ADD_FAILURE() << "the encoder printed no case " << caso;
            return {};
        }
        QByteArray b = it->second;
        if (b.endsWith("\n\r"))
            b.chop(2);
        return b;
    }

    ImpressoraDeTeste impressora;
    TKvEscPosEpson& Epson() { return static_cast<TKvEscPosEpson&>(*impressora.PosPrinter()); }

    static inline std::map<QString, QByteArray> encoder_;
    static inline QString erro_;
};

TEST_F(EscPosIndependente, Initialisation) {
    // Both begin with ESC @. On purpose the rest differs: the encoder also leaves Kanji mode
    // (FS .) and selects font A (ESC M 0); our "</zera>" follows the reset with the line spacing
    // and the code page the component is set to, which the receipt relies on.
    const QByteArray deles = Encoder("inicializa");
    EXPECT_EQ(deles, Hex("1B 40 1C 2E 1B 4D 00"));
    EXPECT_TRUE(deles.startsWith(Epson().Cmd().Zera));
    EXPECT_TRUE(impressora.Decodificar("</zera>").startsWith(Epson().Cmd().Zera));
}

TEST_F(EscPosIndependente, Cuts) {
    impressora.LinhasEntreCupons = 0;
    EXPECT_EQ(impressora.Decodificar("</corte_total>"), Encoder("corte_total"));
    EXPECT_EQ(impressora.Decodificar("</corte_parcial>"), Encoder("corte_parcial"));
}

TEST_F(EscPosIndependente, CodePages) {
    const struct {
        const char* caso;
        TKvPosPaginaCodigo pagina;
    } cases[] = {{"pagina_cp437", pc437},
                 {"pagina_cp850", pc850},
                 {"pagina_cp852", pc852},
                 {"pagina_cp860", pc860},
                 {"pagina_windows1252", pc1252}};
    for (const auto& k : cases) {
        // The encoder selects the page in front of the text it is given ("a").
        EXPECT_EQ(Epson().ComandoPaginaCodigo(k.pagina) + "a", Encoder(k.caso)) << k.caso;
    }
}

TEST_F(EscPosIndependente, AlignedLines) {
    // The encoder aligns in the text as our blocks do (no ESC a), and selects its code page
    // first. On purpose ours also pads a centred or left-aligned line on the right: a block
    // fills its whole line, where the encoder leaves the end of the line empty.
    const QByteArray pagina = Hex("1B 74 02");
    const struct {
        const char* caso;
        const char* texto;
    } cases[] = {
        {"centro_par", "<ce>Total R$ 12,00</ce>"},
        {"centro_impar", "<ce>TOTAL A PAGAR</ce>"},
        {"centro_acentos", "<ce>Ação e Conceição</ce>"},
        {"direita", "<ad>15/03/2024 14:32:05</ad>"},
        {"esquerda", "<ae>Vendedor : Márcia</ae>"},
    };
    for (const auto& k : cases) {
        const QByteArray nosso = impressora.Imprimir(QString::fromUtf8(k.texto));
        EXPECT_EQ(nosso.size(), 48) << k.caso;
        QByteArray deles = Encoder(k.caso);
        ASSERT_TRUE(deles.startsWith(pagina)) << k.caso;
        deles.remove(0, pagina.size());
        QByteArray semFinal = nosso;
        while (semFinal.endsWith(' '))
            semFinal.chop(1);
        EXPECT_EQ(semFinal, deles) << k.caso;
    }
}

TEST_F(EscPosIndependente, QrCodes) {
    const struct {
        const char* caso;
        QByteArray dados;
        int tipo, largura, nivel;
    } cases[] = {
        {"qr_padrao", "https://exemplo.com.br/pedido/4711", 2, 4, 0},
        {"qr_modelo1", "4711", 1, 8, 3},
        {"qr_m", "ABC", 2, 1, 1},
        {"qr_q_longo", QByteArray(300, 'x'), 2, 6, 2},
    };
    // The encoder takes module sizes up to 8; ours go to 16, as the printers allow.
    for (const auto& k : cases) {
        impressora.ConfigQRCode.SetTipo(k.tipo);
        impressora.ConfigQRCode.SetLarguraModulo(k.largura);
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        EXPECT_EQ(impressora.Decodificar("<qrcode>" + k.dados + "</qrcode>"), Encoder(k.caso))
            << k.caso;
    }
}

// The GS k command and the three settings before it, apart.
struct CodigoDeBarras {
    QByteArray gsk;
    std::map<char, char> ajustes; // GS w, GS h, GS H by their letter
};

CodigoDeBarras Separar(const QByteArray& bytes) {
    CodigoDeBarras c;
    const qsizetype k = bytes.indexOf(Hex("1D 6B"));
    c.gsk = k < 0 ? QByteArray() : bytes.mid(k);
    const QByteArray ajustes = k < 0 ? bytes : bytes.left(k);
    for (qsizetype i = 0; i + 2 < ajustes.size(); i += 3)
        c.ajustes[ajustes[i + 1]] = ajustes[i + 2];
    return c;
}

TEST_F(EscPosIndependente, Code128) {
    // The encoder counts bar widths from 1 where GS w counts from 2, so its width n is our
    // width n + 1; it sends the height before the width. The order of these settings makes no
    // difference to the printer, so they are compared as a set, and the barcode itself byte for
    // byte.
    const struct {
        const char* caso;
        QByteArray texto;
        TKvECFConfigBarras barras;
    } cases[] = {
        {"code128_pedido", "<code128>4711</code128>", {false, 0, 0, 0}},
        {"code128_texto", "<code128>ABC-123</code128>", {true, 4, 100, 0}},
        {"code128_conjunto_a", "<code128>{A12</code128>", {false, 3, 50, 0}},
    };
    for (const auto& k : cases) {
        impressora.ConfigBarras = k.barras;
        const CodigoDeBarras nosso = Separar(impressora.Decodificar(k.texto));
        const CodigoDeBarras deles = Separar(Encoder(k.caso));
        EXPECT_FALSE(nosso.gsk.isEmpty()) << k.caso;
        EXPECT_EQ(nosso.gsk, deles.gsk) << k.caso;
        EXPECT_EQ(nosso.ajustes, deles.ajustes) << k.caso;
        EXPECT_EQ(nosso.ajustes.size(), 3u) << k.caso;
    }
}

TEST_F(EscPosIndependente, DrawerPulse) {
    // The encoder takes the pulse in milliseconds (2 ms a unit): 100 and 400 are our default
    // 50 and 200 units.
    EXPECT_EQ(impressora.Decodificar("</abre_gaveta>"), Encoder("gaveta_1"));
    EXPECT_EQ(impressora.Decodificar("<abre_gaveta>2</abre_gaveta>"), Encoder("gaveta_2"));
}

} // namespace
