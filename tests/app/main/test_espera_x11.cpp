// The wait window on an X11 desktop without a compositing manager, where a see-through window
// is drawn opaque: under a virtual display (Xvfb and Qt's xcb platform, in a child run of this
// program) the window behind a call that waits stays in sight around the wait panel. With
// ZZ_CAPTURAS naming a folder, the screen as grabbed is saved there as "espera_x11.png".
#include "tests/app/apptest.h"

#include "app/data/u_frmLoading.h"
#include "platform/data/kvremotewait.h"
#include "tests/platform/data/zzsilentserver.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

bool SobX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Xvfb on the first free display, as ":N".
class TelaVirtual {
public:
    TelaVirtual() {
        processo_.start(QStringLiteral("Xvfb"),
                        {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        EXPECT_TRUE(processo_.waitForReadyRead(30000)) << "Xvfb did not start";
        nome_ =
            QStringLiteral(":") + QString::fromLatin1(processo_.readAllStandardOutput().trimmed());
    }
    ~TelaVirtual() {
        processo_.terminate();
        processo_.waitForFinished(5000);
    }
    const QString& nome() const { return nome_; }

private:
    QProcess processo_;
    QString nome_;
};

TEST(EsperaX11, RunsTheWaitWindowChecksUnderAVirtualDisplay) {
    if (SobX11())
        GTEST_SKIP() << "already under the virtual display";
    TelaVirtual tela;
    QProcess filho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), tela.nome());
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    filho.setProcessEnvironment(ambiente);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EsperaSemComposicao.*")});
    ASSERT_TRUE(filho.waitForFinished(180000));
    const QString saida = QString::fromLocal8Bit(filho.readAll());
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
}

class EsperaSemComposicao : public AppTest {};

// Pixels of the picture that are not `cor`.
qint64 ForaDaCor(const QImage& imagem, QRgb cor) {
    qint64 fora = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            fora += (imagem.pixel(x, y) & 0xFFFFFF) != (cor & 0xFFFFFF);
    return fora;
}

TEST_F(EsperaSemComposicao, TheWindowBehindStaysInSightAroundTheWaitPanel) {
    if (!SobX11())
        GTEST_SKIP() << "run under Xvfb by EsperaX11";
    QScreen* tela = QGuiApplication::primaryScreen();
    ASSERT_NE(tela, nullptr);
    // A window of one colour over the whole screen stands for the list or the splash.
    const QColor vermelho(0xC0, 0x10, 0x10);
    QWidget fundo(nullptr, Qt::FramelessWindowHint);
    QPalette paleta = fundo.palette();
    paleta.setColor(QPalette::Window, vermelho);
    fundo.setPalette(paleta);
    fundo.setAutoFillBackground(true);
    fundo.setGeometry(tela->geometry());
    fundo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fundo, 30000));

    TEsperaServidor espera;
    SetRemoteCallWaiter(&espera);
    SilentServer silencioso;
    HttpRequest pedido;
    pedido.url = QStringLiteral("http://127.0.0.1:%1/").arg(silencioso.port());
    pedido.timeoutMs = 120000;
    // Once the panel is on screen and painted, the screen is grabbed and the call given up.
    QImage captura;
    int tiquesVisivel = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        TfrmLoading* janela = espera.Janela();
        if (!janela || !janela->isVisible() || !janela->windowHandle() ||
            !janela->windowHandle()->isExposed())
            return;
        if (++tiquesVisivel < 3)
            return; // its first paint reaches the display
        captura = tela->grabWindow(0).toImage();
        QTest::mouseClick(janela->butCancelar(), Qt::LeftButton);
    });
    vigia.start(20);
    EXPECT_THROW(ExecuteRemoteRequest(pedido), ERemoteGivenUp);
    vigia.stop();
    SetRemoteCallWaiter(nullptr);
    ASSERT_FALSE(captura.isNull());
    if (const QString pasta = qEnvironmentVariable("ZZ_CAPTURAS"); !pasta.isEmpty())
        captura.save(pasta + QStringLiteral("/espera_x11.png"));

    // The panel shows, and covers a small part of the screen: the rest is the window behind.
    const qint64 tudo = qint64(captura.width()) * captura.height();
    const qint64 coberto = ForaDaCor(captura, vermelho.rgb());
    EXPECT_GT(coberto, 0) << "no wait panel";
    EXPECT_LT(coberto * 20, tudo) << coberto << " of " << tudo << " pixels hidden";
}

} // namespace
