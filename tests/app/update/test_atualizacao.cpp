// The version check at start against a real middleware server, and a whole update: the
// server's answer, the update window, the download from a loopback HTTPS server with its
// progress, the new version in place of the old and started, and this process ended.
#include "test_atualizacao_apoio.h"
#include "tests/common/childprocess.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <csignal>

// The running program's version for these tests (the check reads it from the test program).
[[gnu::used]] static const char kVersaoDoTeste[] = ZZ_MARCA_VERSAO("1.0.0.0");

namespace {

const QString kLogin = QStringLiteral("zarazorede");
const QString kSenha = QStringLiteral("v3rs@o");

// The middleware server with a settings file of the test's own: its login and its answer to
// "GetVersoes" for the program's module (no section: the module is unknown). The event
// touches no database, so none is made.
class ServidorVersoes {
public:
    struct Resposta {
        bool secao = true;
        QString versao;
        QString link;
        QString msg;
    };

    explicit ServidorVersoes(const Resposta& resposta) {
        EXPECT_TRUE(pasta_.isValid());
        const QString configuracao = pasta_.filePath("servidor.ini");
        QByteArray texto = "[SERVIDOR]\nENDERECO=127.0.0.1\nUSUARIO=" + kLogin.toUtf8() +
                           "\nSENHA=" + kSenha.toUtf8() + "\n";
        if (resposta.secao)
            texto += "[VERSAO RORORUVERE]\nVERSAO=" + resposta.versao.toUtf8() +
                     "\nLINK=" + resposta.link.toUtf8() + "\nMSG=" + resposta.msg.toUtf8() + "\n";
        gravaArquivo(configuracao, texto);
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dieWithTest(processo_);
        processo_.start(QStringLiteral(ZZ_SERVIDOR_EXE), {"--config", configuracao, "--port", "0"});
        EXPECT_TRUE(processo_.waitForStarted(10000));
        QByteArray linha;
        while (!linha.contains('\n') && processo_.waitForReadyRead(15000))
            linha += processo_.readAllStandardOutput();
        porta_ = linha.mid(linha.lastIndexOf(':') + 1).trimmed().toInt();
        EXPECT_TRUE(linha.startsWith("listening on") && porta_ > 0) << linha.constData();
    }
    ~ServidorVersoes() { para(); }

    void para() {
        if (processo_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(processo_.processId()), SIGTERM);
        if (!processo_.waitForFinished(10000))
            processo_.kill();
        processo_.waitForFinished(5000);
    }
    int porta() const { return porta_; }

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
};

class Atualizacao : public AtualizacaoTest {
protected:
    void SetUp() override {
        AtualizacaoTest::SetUp();
        ConexaoTeste conexao;
        conexao.usuario = kLogin;
        conexao.senha = kSenha;
        criaDM(conexao);
    }

    void apontaPara(const ServidorVersoes& servidor) { DM->DwConexao.setPort(servidor.porta()); }
};

struct CasoVersao {
    const char* nome;
    ServidorVersoes::Resposta resposta;
    bool oferece;
};

TEST_F(Atualizacao, OnlyANewerVersionIsOffered) {
    const QString link = "https://127.0.0.1:1/Zarazorede.zip";
    const CasoVersao casos[] = {
        {"module unknown to the server", {false, {}, {}, {}}, false},
        {"empty version", {true, "", link, "x"}, false},
        {"same version", {true, "1.0.0.0", link, ""}, false},
        {"newer version", {true, "1.0.0.1", link, "Nova versão"}, true},
        {"shorter text of the same number", {true, "1.0.0", link, ""}, false},
        {"older version", {true, "0.9.0.0", link, ""}, false},
        {"newer by number, older as text", {true, "1.0.0.10", link, ""}, true},
        {"newer in fewer parts", {true, "2.0", link, ""}, true},
        {"not a version", {true, "versão nova", link, ""}, false},
    };
    for (const CasoVersao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ServidorVersoes servidor(caso.resposta);
        apontaPara(servidor);
        QString versao = "?", endereco = "?", msg = "?";
        DM->VerificaVersao("RORORUVERE", versao, endereco, msg);
        EXPECT_EQ(versao, caso.resposta.versao);
        EXPECT_EQ(endereco, caso.resposta.link);
        EXPECT_EQ(msg, caso.resposta.msg);

        const qsizetype antes = script.records().size();
        if (caso.oferece) {
            script.answerDialog([&](QDialog& d) {
                auto& janela = dynamic_cast<TfrmAtualizacao&>(d);
                EXPECT_EQ(frmAtualizacao, &janela);
                EXPECT_EQ(janela.panelBarra()->titleLabel()->text(),
                          "Versão Atual : 1.0.0.0 Remota : " + caso.resposta.versao);
                EXPECT_EQ(janela.linkDownload, link);
                EXPECT_EQ(janela.versaoRemota, caso.resposta.versao);
                EXPECT_EQ(janela.lblNovaVersao->text(), "Uma nova versão esta disponivel !");
                EXPECT_EQ(janela.butAtualizar->text(), "Atualizar");
                EXPECT_TRUE(janela.butAtualizar->isEnabled());
                EXPECT_TRUE(janela.btnAceitar()->isHidden());
                EXPECT_TRUE(janela.BitBtn1()->isHidden());
                janela.done(QDialog::Rejected); // only a test can close it this way
            });
        }
        DM->AtualizaSistema();
        const QList<InteractionRecord> novos = script.records().mid(antes);
        ASSERT_EQ(novos.size(), caso.oferece ? 1 : 0);
        if (caso.oferece) {
            EXPECT_EQ(novos[0].text, "TfrmAtualizacao");
        }
        EXPECT_EQ(script.pendingAnswers(), 0);
        EXPECT_EQ(frmAtualizacao, nullptr);
    }
}

TEST_F(Atualizacao, AnErrorAnswerOffersNothingAndShowsNothing) {
    ServidorVersoes servidor({true, "9.9.9.9", "https://127.0.0.1:1/z.zip", "m"});
    apontaPara(servidor);
    DM->DwConexao.setPassword("errada"); // the service answers with its error text
    QString versao = "?", link = "?", msg = "?";
    DM->VerificaVersao("RORORUVERE", versao, link, msg);
    EXPECT_TRUE(versao.isEmpty() && link.isEmpty() && msg.isEmpty());
    DM->AtualizaSistema(); // an unexpected window would find no answer and throw
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Atualizacao, AServerThatCannotBeReachedFailsTheCheck) {
    ServidorVersoes servidor({true, "9.9.9.9", "https://127.0.0.1:1/z.zip", "m"});
    apontaPara(servidor);
    servidor.para();
    QString versao = "?", link = "?", msg = "?";
    try {
        DM->VerificaVersao("RORORUVERE", versao, link, msg);
        FAIL() << "no exception";
    } catch (const ERemote& e) {
        EXPECT_TRUE(e.message().contains("Socket")) << e.message().toStdString();
    }
    EXPECT_THROW(DM->AtualizaSistema(), ERemote); // the start-up shows it and goes on
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Atualizacao, TheUserDeclinesWithTheCloseImageEscOrTheWindowsClose) {
    ServidorVersoes servidor({true, "2.0.0.0", "https://127.0.0.1:1/z.zip", ""});
    apontaPara(servidor);
    const std::function<void(TfrmAtualizacao&)> recusas[] = {
        [](TfrmAtualizacao& janela) { janela.butSair()->click(); },
        [](TfrmAtualizacao& janela) { QTest::keyClick(&janela, Qt::Key_Escape); },
        [](TfrmAtualizacao& janela) { janela.close(); },
    };
    for (const auto& recusa : recusas) {
        script.answerDialog([&recusa](QDialog& d) {
            auto& janela = dynamic_cast<TfrmAtualizacao&>(d);
            janela.show();
            recusa(janela);
            EXPECT_FALSE(janela.isVisible());
            EXPECT_EQ(janela.result(), QDialog::Rejected);
        });
        // The start goes on with the version it has; nothing was downloaded.
        DM->AtualizaSistema();
        EXPECT_EQ(script.pendingAnswers(), 0);
        EXPECT_EQ(frmAtualizacao, nullptr);
        EXPECT_FALSE(QFile::exists(naInstalacao("TEMP_ZARAZOREDE.ZIP")));
    }
    // And the next start offers it again.
    EXPECT_EQ(script.records(Kind::Dialog).size(), 3);
}

struct Progresso {
    int valor;
    int maximo;
    QString info;
    bool botao;
};

TEST_F(Atualizacao, AnUpdateReplacesTheExecutableStartsTheNewOneAndEndsThisProcess) {
    ServidorArquivos http;
    // The new version: the executable, a data file in a folder, a changed file, and enough
    // bytes for the progress to move several times.
    QByteArray grande(300 * 1024, Qt::Uninitialized);
    QRandomGenerator gerador(42);
    for (char& c : grande)
        c = char(gerador.bounded(256));
    const QByteArray novo = programaSubstituto("2.0.0.0", marca);
    criaZip(http.arquivo("pacote.zip"), {{"Zarazorede", novo, 0100755},
                                         {"dados/", {}, 040755},
                                         {"dados/leia.txt", "novo arquivo"},
                                         {"TradDev.ini", "[novo]"},
                                         {"grande.bin", grande}});
    const QByteArray pacote = leArquivo(http.arquivo("pacote.zip"));
    ServidorVersoes servidor({true, "2.0.0.0", http.endereco("lento/pacote.zip"), ""});
    apontaPara(servidor);

    const QByteArray antigo = programaSubstituto("1.0.0.0", marca);
    gravaArquivo(naInstalacao("Zarazorede"), antigo, kExecutavel);
    gravaArquivo(naInstalacao("old_Zarazorede"), "muito antigo");
    gravaArquivo(naInstalacao("TradDev.ini"), "[antigo]");
    gravaArquivo(naInstalacao("Param.cfg"), "[CONEXAO]");
    gravaArquivo(naInstalacao("TEMP_ZARAZOREDE.ZIP"), "de uma vez anterior");

    QList<Progresso> progresso;
    Progresso aoTerminar{};
    script.answerDialog([&](QDialog& d) {
        auto& janela = dynamic_cast<TfrmAtualizacao&>(d);
        janela.fKvDownload.CaFile = http.certificado();
        const auto monitor = janela.fKvDownload.OnHookMonitor;
        janela.fKvDownload.OnHookMonitor = [&, monitor](qint64 a, qint64 b, double c, qint64 e) {
            if (progresso.isEmpty()) {
                // Half a download is no decision: declining now leaves the window as it is.
                janela.butSair()->click();
                janela.reject();
                EXPECT_EQ(janela.result(), 0);
            }
            monitor(a, b, c, e);
            progresso.append({janela.ProgressBar1->value(), janela.ProgressBar1->maximum(),
                              janela.lConnectionInfo->text(), janela.butAtualizar->isEnabled()});
        };
        const auto depois = janela.fKvDownload.OnAfterDownload;
        janela.fKvDownload.OnAfterDownload = [&, depois] {
            aoTerminar = {janela.ProgressBar1->value(), janela.ProgressBar1->maximum(),
                          janela.lConnectionInfo->text(), janela.butAtualizar->isEnabled()};
            depois();
        };
        janela.butAtualizarClick();
    });
    try {
        DM->AtualizaSistema();
        FAIL() << "the process should have ended";
    } catch (const EProcessoEncerrado& fim) {
        EXPECT_EQ(fim.exitCode(), 0);
    }
    EXPECT_EQ(frmAtualizacao, nullptr);
    ASSERT_EQ(script.records().size(), 2) << "no error window";
    EXPECT_EQ(script.records()[0].text, "TfrmAtualizacao");
    EXPECT_EQ(script.records()[1].kind, Kind::EndProcess);

    // The new version started from the installation, before this process ended.
    ASSERT_TRUE(esperaArquivo(marca));
    EXPECT_EQ(leArquivo(marca).trimmed(), QFile::encodeName(naInstalacao("Zarazorede")));

    const QMap<QString, QByteArray> esperado{
        {"Zarazorede", novo + "[x]"},
        {"old_Zarazorede", antigo + "[x]"},
        {"dados/", {}},
        {"dados/leia.txt", "novo arquivo"},
        {"TradDev.ini", "[novo]"},
        {"grande.bin", grande},
        {"Param.cfg", "[CONEXAO]"},
        {"TEMP_ZARAZOREDE.ZIP", pacote}, // kept until the next download
    };
    EXPECT_EQ(conteudoDaPasta(instalacao), esperado);
    EXPECT_EQ(http.pedidos(), QStringList{"/lento/pacote.zip"});

    // The progress: the bar counts the zip's bytes, the info line the kilobytes, the speed
    // and the time left; "Atualizar" stays disabled while the download runs.
    ASSERT_GE(progresso.size(), 3);
    const int tamanho = int(pacote.size());
    EXPECT_EQ(progresso.last().valor, tamanho);
    QList<int> valores;
    for (const Progresso& p : progresso) {
        EXPECT_EQ(p.maximo, tamanho);
        EXPECT_FALSE(p.botao);
        valores.append(p.valor);
    }
    EXPECT_TRUE(std::is_sorted(valores.begin(), valores.end()));
    EXPECT_LT(valores.first(), tamanho);
    const QString kb = QString::number(qRound(tamanho / 1024.0)); // under a thousand
    const QRegularExpression info("^\\d+ / " + kb +
                                  " KB  -  \\d+,\\d\\d KB/s  -  \\d\\d:\\d\\d:\\d\\d$");
    for (const Progresso& p : progresso)
        EXPECT_TRUE(info.match(p.info).hasMatch()) << p.info.toStdString();
    EXPECT_TRUE(progresso.last().info.startsWith(kb + " / " + kb + " KB  -  "));
    EXPECT_TRUE(progresso.last().info.endsWith("  -  00:00:00"));
    // Once the transfer is over, before the installation.
    EXPECT_EQ(aoTerminar.valor, 0);
    EXPECT_EQ(aoTerminar.info, "Download Encerrado...");
    EXPECT_TRUE(aoTerminar.botao);
}

} // namespace
