// The error window: the picture's name and fit, and "Reportar" e-mailing it over STARTTLS to
// a loopback SMTP server.
#include "tests/app/apptest.h"
#include "tests/app/smtpteste.h"

#include "app/data/u_frmErro.h"
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_BibliotecaSistema.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// The name is "erro_", the date as ddMMyyyy, "_", the hour and minute as HHmm, then the
// milliseconds without padding; seconds are left out. At 09:07:33 with 4 ms, the name ends in
// "_09074".
TEST(ArquivoErro, NameHasDateHourMinuteAndMillisecondsWithoutLeadingZeros) {
    struct Caso {
        int ms;
        const char* nome;
    };
    const Caso casos[] = {
        {4, "erro_05062024_09074.jpg"},
        {0, "erro_05062024_09070.jpg"},
        {40, "erro_05062024_090740.jpg"},
        {999, "erro_05062024_0907999.jpg"},
    };
    for (const Caso& caso : casos) {
        const QDateTime momento(QDate(2024, 6, 5), QTime(9, 7, 33, caso.ms));
        EXPECT_EQ(NomeArquivoErro(momento), caso.nome) << caso.ms;
    }
}

// The picture is scaled by the smallest of 1, box width / width and box height / height, then
// rounded and centred by integer halving. For example, 1920×1080 scales by 0.625 to 1200×675, with
// top (1200 − 675) / 2 = 262. A height of 1201 at scale 0.5 gives 600.5, which goes to 600; a
// height of 1203 gives 601.5, which goes to 602 with top 299.
TEST(MiniaturaJPEG, FitsTheLongSideAndCentres) {
    struct Caso {
        const char* nome;
        QSize imagem;
        QRect lugar;
    };
    const Caso casos[] = {
        {"full HD", {1920, 1080}, {0, 262, 1200, 675}},
        {"portrait", {1080, 1920}, {262, 0, 675, 1200}},
        {"small screen unscaled", {800, 600}, {200, 300, 800, 600}},
        {"small portrait unscaled", {500, 900}, {350, 150, 500, 900}},
        {"exact box", {1200, 1200}, {0, 0, 1200, 1200}},
        {"half goes to even (600.5)", {2400, 1201}, {0, 300, 1200, 600}},
        {"half goes to even (601.5)", {2400, 1203}, {0, 299, 1200, 602}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(CalculaMiniatura(caso.imagem, 1200, 1200), caso.lugar) << caso.nome;
}

// The source is a 64×64 JPEG written at quality 100. Each quality tried, negative, zero, in range
// or above 100, must still give a readable 64×64 file. A missing source throws Exception.
TEST(RecomprimeJPEG, QualityIsTakenAbsoluteAndKeptInRange) {
    QTemporaryDir pasta;
    QImage imagem(64, 64, QImage::Format_RGB32);
    imagem.fill(Qt::darkCyan);
    const QString origem = pasta.filePath("a.jpg");
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BitmapParaJPEG(imagem, 100));
    f.close();
    for (int qualidade : {-60, 0, 60, 250}) {
        const QString destino = pasta.filePath(QStringLiteral("q%1.jpg").arg(qualidade));
        RecomprimeJPEG(qualidade, origem, destino);
        EXPECT_EQ(QImageReader(destino).size(), QSize(64, 64)) << qualidade;
    }
    EXPECT_THROW(RecomprimeJPEG(60, pasta.filePath("missing.jpg"), pasta.filePath("x.jpg")),
                 Exception);
}

// Fixture for the error window, whose tests each build the data module themselves through criaDM.
class JanelaErro : public AppTest {
protected:
    void SetUp() override { AppTest::SetUp(); }

    // Writes the mail parameters before creating the TDM. The pointer is not kept here; the tests
    // reach the module through DM.
    void criaDM(const QStringList& email) {
        escreveParam({}, email);
        new TDM(nullptr);
    }

    // Builds "EMAIL|key|value" lines aimed at the loopback SMTP server's port and credentials. The
    // CA line is added only when a certificate is given, so an empty string leaves it out.
    static QStringList configuracao(const ServidorSmtp& smtp, const QString& ca) {
        QStringList linhas{"EMAIL|SERVIDOR|127.0.0.1",
                           QStringLiteral("EMAIL|PORTA|%1").arg(smtp.porta()),
                           "EMAIL|USUARIO|" + ServidorSmtp::usuario(),
                           "EMAIL|SENHA|" + ServidorSmtp::senha(),
                           "EMAIL|REMETENTE|erros@zarazorede.com.br",
                           "EMAIL|NOME_REMETENTE|Zarazorede Win",
                           "EMAIL|DESTINATARIO|suporte@marvoda.com.br",
                           "EMAIL|NOME_DESTINATARIO|Suporte Marvoda"};
        if (!ca.isEmpty())
            linhas.append("EMAIL|CERTIFICADO_CA|" + ca);
        return linhas;
    }

    // The error text has two lines, and the mail body must keep them as two lines.
    QString textoErro = QStringLiteral("[FireDAC][Phys][FB]violation of FOREIGN KEY\n"
                                       "At trigger 'KV_MOVORC_AI'");
};

// The file name must match the pattern, the working thumb.JPG must remain, and TEMP_REDIM.JPG must
// be gone.
TEST_F(JanelaErro, CreationKeepsTheScreenPictureFittedIntoTheBox) {
    criaDM({});
    const QRegularExpression padrao("^erro_\\d{8}_\\d{4}\\d{1,3}\\.jpg$");
    TfrmErro janela(nullptr, textoErro);
    EXPECT_TRUE(padrao.match(janela.ArquivoErro).hasMatch()) << janela.ArquivoErro.toStdString();
    EXPECT_EQ(janela.memError->toPlainText(), textoErro); // in full, on its lines
    EXPECT_TRUE(script.records().isEmpty());

    const QString imagem = caminho(janela.ArquivoErro);
    ASSERT_TRUE(QFile::exists(imagem));
    EXPECT_TRUE(QFile::exists(caminho("thumb.JPG")));
    EXPECT_FALSE(QFile::exists(caminho("TEMP_REDIM.JPG")));
    QImageReader leitor(imagem);
    EXPECT_EQ(QString::fromLatin1(leitor.format()), "jpeg");
    const QImage quadro = leitor.read();
    ASSERT_EQ(quadro.size(), QSize(1200, 1200));

    // The screen sits in the box's middle, unscaled when it fits (the virtual screen of the
    // offscreen tests), scaled down to the box with its proportions when larger (a real
    // 1920x1080 display), with the text in red from (5, 5) of the screen.
    const QSize tela = CapturaTela().size();
    // As a worked example, a 1920×1080 screen gives escala 0.625 and the box (0, 262, 1200, 675).
    // The scanned text band then runs from y 265 to 276 and from x 3 to 188, and more than 30 ×
    // 0.625², about 11.7, red pixels are needed.
    const double escala = std::min({1.0, 1200.0 / tela.width(), 1200.0 / tela.height()});
    const QSize tamanho(qRound(tela.width() * escala), qRound(tela.height() * escala));
    const QRect lugar(QPoint((1200 - tamanho.width()) / 2, (1200 - tamanho.height()) / 2), tamanho);
    EXPECT_EQ(CalculaMiniatura(tela, 1200, 1200), lugar);
    const auto naCaixa = [&](int x, int y) {
        return QPoint(lugar.left() + qRound(x * escala), lugar.top() + qRound(y * escala));
    };
    int vermelhos = 0;
    for (int y = naCaixa(0, 5).y(); y < naCaixa(0, 22).y(); ++y) {
        for (int x = naCaixa(5, 0).x(); x < naCaixa(300, 0).x(); ++x) {
            const QColor c = quadro.pixelColor(x, y);
            // A pixel counts as red when its red is above 100 and more than twice both its green
            // and its blue.
            vermelhos += c.red() > 100 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
        }
    }
    // The text's red covers an area that shrinks with the square of the scale.
    EXPECT_GT(vermelhos, 30 * escala * escala);
    EXPECT_GT(quadro.pixelColor(5, 5).lightness(), 245); // the white margin
}

// A global, because the handler must be a lambda without captures in order to convert to
// QtMessageHandler.
QStringList avisosDoLog;

TEST_F(JanelaErro, PictureThatCannotBeMadeGoesToTheLogAndTheWindowStillOpens) {
    criaDM({});
    // A directory named thumb.JPG takes the place where the working file would be written.
    ASSERT_TRUE(QDir(pasta.path()).mkdir("thumb.JPG")); // the working file cannot be written
    avisosDoLog.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& texto) {
            avisosDoLog.append(texto);
        });
    TfrmErro janela(nullptr, textoErro);
    // The old handler is restored right after the window is built, so only the messages logged
    // while creating it are captured.
    qInstallMessageHandler(anterior);
    EXPECT_EQ(janela.memError->toPlainText(), textoErro);
    // No window in front of the error the user must read.
    EXPECT_TRUE(script.records().isEmpty());
    // Exactly one log message, and it names the file that could not be written.
    ASSERT_EQ(avisosDoLog.size(), 1);
    EXPECT_TRUE(avisosDoLog[0].contains("thumb.JPG")) << avisosDoLog[0].toStdString();
}

TEST_F(JanelaErro, ExibeMsgErroShowsTitleAndTextModally) {
    criaDM({});
    // The handler runs while ExibeMsgErro shows the window; it checks the captions, then closes
    // the window with a key press.
    script.answerDialog([](QDialog& d) {
        auto& janela = dynamic_cast<TfrmErro&>(d);
        EXPECT_EQ(janela.lblErro->text(), "Erro de BANCO DE DADOS");
        EXPECT_EQ(janela.panelBarra->titleLabel()->text(), "Erro");
        EXPECT_EQ(janela.Button2->text(), "Reportar");
        EXPECT_EQ(janela.Button1->text(), "&Sair");
        janela.show();
        QTest::keyClick(janela.Button1, Qt::Key_X); // any key on "&Sair" closes
        EXPECT_FALSE(janela.isVisible());
    });
    DM->ExibeMsgErro("Erro de BANCO DE DADOS", textoErro);
    // The window was shown as one dialog, recorded under its class name.
    ASSERT_EQ(script.records(Kind::Dialog).size(), 1);
    EXPECT_EQ(script.records(Kind::Dialog)[0].text, "TfrmErro");
}

// The loopback server's own certificate is given as the CA, so the STARTTLS handshake is expected
// to succeed.
TEST_F(JanelaErro, ReportarMailsThePictureAndTheInstallationOverStartTls) {
    ServidorSmtp smtp;
    criaDM(configuracao(smtp, smtp.certificado()));
    TfrmErro janela(nullptr, textoErro);
    janela.lblErro->setText("Erro de BANCO DE DADOS");
    janela.Button2->click();
    // No message box or dialog appears, and the override cursor is cleared once sending is done.
    EXPECT_TRUE(script.records().isEmpty()) << script.records()[0].text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(smtp.mensagens(), 1);

    const QJsonObject m = smtp.mensagem(1);
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_EQ(m["login"].toString(), ServidorSmtp::usuario());
    EXPECT_EQ(m["mail_from"].toString(), "erros@zarazorede.com.br");
    EXPECT_EQ(m["rcpt_tos"].toArray(), QJsonArray({"suporte@marvoda.com.br"}));
    EXPECT_EQ(m["subject"].toString(), "Erro Tolbrin Zarazorede");
    EXPECT_EQ(m["from"].toString(), "Zarazorede Win <erros@zarazorede.com.br>");
    EXPECT_EQ(m["to"].toString(), "Suporte Marvoda <suporte@marvoda.com.br>");

    const QString programa = ArquivoDoPrograma();
    // The body is split on "\r?\n" so CRLF lines compare. Only the first lines are compared, so
    // whatever follows them is free.
    const QStringList corpo = m["body"].toString().split(QRegularExpression("\r?\n"));
    const QStringList esperado{"Empresa : Loja Modelo Ltda",
                               "OS : " + VersaoWindows(),
                               "Aplicativo : " + programa,
                               "Versão : " + DataHoraArquivo(programa),
                               "",
                               "Tipo Erro : Erro de BANCO DE DADOS",
                               "[FireDAC][Phys][FB]violation of FOREIGN KEY",
                               "At trigger 'KV_MOVORC_AI'"};
    EXPECT_EQ(corpo.mid(0, esperado.size()), esperado) << m["body"].toString().toStdString();

    const QJsonArray anexos = m["files"].toArray();
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_EQ(anexos[0]["name"].toString(), janela.ArquivoErro);
    EXPECT_EQ(anexos[0]["type"].toString(), "image/jpeg");
    QFile imagem(caminho(janela.ArquivoErro));
    ASSERT_TRUE(imagem.open(QIODevice::ReadOnly));
    // The attachment's MD5 must match the picture on disk, so the picture is sent as it was saved.
    EXPECT_EQ(anexos[0]["md5"].toString(),
              QCryptographicHash::hash(imagem.readAll(), QCryptographicHash::Md5).toHex());

    const QList<AlertWindow*> alertas = DM->Alerts.windows();
    ASSERT_EQ(alertas.size(), 1);
    EXPECT_EQ(alertas[0]->caption(), "Sucesso");
    EXPECT_EQ(alertas[0]->text(), "Erro reportado com sucesso!");
}

// With a certificate other than the server's, each of three attempts reaches the greeting and none
// of them sends. One error message mentions the attempts, the window stays open, and no success
// alert appears.
TEST_F(JanelaErro, RefusedCertificateFailsAfterThreeAttemptsAndTheWindowStays) {
    ServidorSmtp smtp;
    criaDM(configuracao(smtp, smtp.outroCertificado()));
    TfrmErro janela(nullptr, textoErro);
    janela.show();
    janela.Button2->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(smtp.mensagens(), 0);
    EXPECT_EQ(smtp.saudacoes(), 3);
    const auto mensagens = script.records(Kind::Message);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].messageKind, MessageKind::Error);
    EXPECT_TRUE(mensagens[0].text.contains("3 tentativas")) << mensagens[0].text.toStdString();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
}

// A server without STARTTLS is given no CA line; nothing is sent and one message is shown.
TEST_F(JanelaErro, ServerWithoutStartTlsIsRefused) {
    ServidorSmtp smtp(false);
    criaDM(configuracao(smtp, QString()));
    TfrmErro janela(nullptr, textoErro);
    janela.Button2->click();
    EXPECT_EQ(smtp.mensagens(), 0);
    ASSERT_EQ(script.records(Kind::Message).size(), 1);
}

// Only the server is configured, so the window shows no message box, just one warning alert.
TEST_F(JanelaErro, MissingMailSettingsAreToldInAnAlert) {
    criaDM({"EMAIL|SERVIDOR|127.0.0.1"}); // no sender, no recipient
    TfrmErro janela(nullptr, textoErro);
    janela.Button2->click();
    EXPECT_TRUE(script.records().isEmpty());
    const QList<AlertWindow*> alertas = DM->Alerts.windows();
    ASSERT_EQ(alertas.size(), 1);
    EXPECT_EQ(alertas[0]->kind(), AlertKind::Warning);
    EXPECT_EQ(alertas[0]->caption(), "Reportar");
    EXPECT_EQ(alertas[0]->text(), "O envio de erros por e-mail não está configurado.");
}

} // namespace
