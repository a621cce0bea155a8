// The update window's failures: a download that fails in any way, and a zip that cannot be
// installed (damaged, without the executable, with entries escaping the folder, of another
// version, failing halfway, a new program that cannot start). Each shows its message, closes
// the window and leaves the installation as it was. Also the extraction on its own, the
// progress texts and the keys.
#include "test_atualizacao_apoio.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

const QString kVersaoNova = QStringLiteral("2.0.0.0");

class Instalacao : public AtualizacaoTest {
protected:
    void SetUp() override {
        AtualizacaoTest::SetUp();
        criaDM();
        antigo = programaSubstituto("1.0.0.0", marca);
        gravaArquivo(naInstalacao("Zarazorede"), antigo, kExecutavel);
        gravaArquivo(naInstalacao("old_Zarazorede"), "muito antigo");
        gravaArquivo(naInstalacao("TradDev.ini"), "[antigo]");
        gravaArquivo(naInstalacao("sub/guardado.txt"), "guardado");
        original = conteudoDaPasta(instalacao);
    }

    // Runs "Atualizar" on a window for this address, as the user's click does; true when the
    // window closed.
    bool atualiza(const QString& link, const std::function<void(TfrmAtualizacao&)>& ajusta = {}) {
        TfrmAtualizacao janela;
        janela.linkDownload = link;
        janela.versaoRemota = kVersaoNova;
        janela.fKvDownload.CaFile = http.certificado();
        if (ajusta)
            ajusta(janela);
        bool fechou = false;
        QObject::connect(&janela, &QDialog::finished, [&] { fechou = true; });
        anotaErro();
        janela.butAtualizar->click();
        return fechou;
    }

    // A zip served as "pacote.zip"; its address.
    QString serve(const QList<EntradaZip>& entradas) {
        criaZip(http.arquivo("pacote.zip"), entradas);
        return http.endereco("pacote.zip");
    }

    // The installation as it was, but for the downloaded zip (kept, as after any download).
    void confereIntacta(bool comZip) {
        QMap<QString, QByteArray> esperado = original;
        if (comZip)
            esperado.insert("TEMP_ZARAZOREDE.ZIP", leArquivo(http.arquivo("pacote.zip")));
        EXPECT_EQ(conteudoDaPasta(instalacao), esperado);
        EXPECT_FALSE(QFileInfo::exists(marca)) << "a program was started";
        EXPECT_TRUE(script.records(Kind::EndProcess).isEmpty());
    }

    ServidorArquivos http;
    QByteArray antigo;
    QMap<QString, QByteArray> original;
};

struct CasoDownload {
    const char* nome;
    QString link;
    std::function<void(TfrmAtualizacao&)> ajusta;
    QString detalhe; // what follows "Erro ao atualizar o sistema : "; empty: any text
};

TEST_F(Instalacao, AFailedDownloadIsReportedClosesTheWindowAndChangesNothing) {
    // Big enough for a stalled transfer to stop before its end.
    const QString link = serve({{"Zarazorede", programaSubstituto(kVersaoNova, marca), 0100755},
                                {"dados.bin", QByteArray(64 * 1024, 'd'), 0100644, false}});
    const CasoDownload casos[] = {
        {"missing file", this->http.endereco("falta.zip"), {}, "O servidor respondeu HTTP 404"},
        {"plain http",
         QString(link).replace("https:", "http:"),
         {},
         "Endereço de download não aceito (somente https): " +
             QString(link).replace("https:", "http:")},
        {"no address", "", {}, "Endereço de download não aceito (somente https): "},
        {"certificate of another authority", link,
         [this](TfrmAtualizacao& j) { j.fKvDownload.CaFile = this->http.outroCertificado(); }, ""},
        {"connection refused", "https://127.0.0.1:1/pacote.zip", {}, ""},
        {"transfer cut short", this->http.endereco("cortado/pacote.zip"), {}, ""},
        {"transfer stalled", this->http.endereco("parado/pacote.zip"),
         [](TfrmAtualizacao& j) { j.fKvDownload.TempoSemDadosMs = 1000; },
         "Nenhum dado recebido em 1 segundos"},
    };
    for (const CasoDownload& caso : casos) {
        SCOPED_TRACE(caso.nome);
        titulos.clear();
        textos.clear();
        // A zip left by an earlier update goes before the download starts.
        gravaArquivo(naInstalacao("TEMP_ZARAZOREDE.ZIP"), "de uma vez anterior");
        EXPECT_TRUE(atualiza(caso.link, caso.ajusta));
        ASSERT_EQ(titulos, QStringList{"Erro download"});
        const QString prefixo = "Erro ao atualizar o sistema : ";
        EXPECT_TRUE(textos[0].startsWith(prefixo)) << textos[0].toStdString();
        EXPECT_GT(textos[0].size(), prefixo.size());
        if (!caso.detalhe.isEmpty()) {
            EXPECT_EQ(textos[0], prefixo + caso.detalhe);
        }
        confereIntacta(false); // no zip, whole or partial
    }
    // The refused addresses were never asked for.
    for (const QString& pedido : this->http.pedidos())
        EXPECT_NE(pedido, "/pacote.zip");
}

struct CasoPacote {
    const char* nome;
    QList<EntradaZip> entradas;
    QString detalhe; // what follows "Erro ao extrair nova versao : "
};

TEST_F(Instalacao, AZipThatCannotBeInstalledLeavesTheInstallationAsItWas) {
    const QByteArray novo = programaSubstituto(kVersaoNova, marca);
    const EntradaZip executavel{"Zarazorede", novo, 0100755};
    const QString fora = caminho("fora.txt"); // beside the installation
    const CasoPacote casos[] = {
        {"without the executable",
         {{"TradDev.ini", "[novo]"}, {"Zarazorede/", {}, 040755}},
         "O zip não contém o executável Zarazorede"},
        {"entry escaping the folder",
         {{"TradDev.ini", "[novo]"}, executavel, {"../fora.txt", "x"}},
         "Caminho não permitido no zip: ../fora.txt"},
        {"entry escaping through a folder",
         {executavel, {"sub/../../fora.txt", "x"}},
         "Caminho não permitido no zip: sub/../../fora.txt"},
        {"entry escaping with Windows separators",
         {executavel, {"..\\fora.txt", "x"}},
         "Caminho não permitido no zip: ..\\fora.txt"},
        {"absolute entry", {executavel, {fora, "x"}}, "Caminho não permitido no zip: " + fora},
        {"link entry",
         {executavel, {"ligacao", fora.toUtf8(), 0120777}},
         "Link não permitido no zip: ligacao"},
        {"executable of another version",
         {{"Zarazorede", programaSubstituto("3.0.0.0", marca), 0100755}},
         "O executável do zip é da versão 3.0.0.0, e não da 2.0.0.0"},
        {"executable without a version",
         {{"Zarazorede", "#!/bin/sh\n", 0100755}},
         "O executável do zip é da versão 1.0.0, e não da 2.0.0.0"},
    };
    for (const CasoPacote& caso : casos) {
        SCOPED_TRACE(caso.nome);
        titulos.clear();
        textos.clear();
        EXPECT_TRUE(atualiza(serve(caso.entradas)));
        ASSERT_EQ(titulos, QStringList{"Erro download"});
        EXPECT_EQ(textos[0], "Erro ao extrair nova versao : " + caso.detalhe);
        confereIntacta(true);
        EXPECT_FALSE(QFileInfo::exists(fora));
    }
}

TEST_F(Instalacao, ADamagedZipLeavesTheInstallationAsItWas) {
    const QByteArray novo = programaSubstituto(kVersaoNova, marca);
    struct Caso {
        const char* nome;
        std::function<QByteArray(QByteArray)> estraga;
        QString inicio; // of what follows "Erro ao extrair nova versao : "
    };
    const Caso casos[] = {
        {"not a zip", [](QByteArray) { return QByteArray(4000, 'z'); }, "Arquivo zip inválido"},
        {"cut short", [](QByteArray z) { return z.left(z.size() / 2); }, "Arquivo zip inválido"},
        {"damaged data",
         [](QByteArray z) {
             const qsizetype i = z.indexOf("DADOS-DADOS");
             z[i + 5] = '#';
             return z;
         },
         "Erro ao ler dados.bin do zip: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        titulos.clear();
        textos.clear();
        // Stored, so that a changed byte reaches the entry's check sum.
        criaZip(http.arquivo("bom.zip"),
                {{"Zarazorede", novo, 0100755},
                 {"dados.bin", QByteArray("DADOS-DADOS").repeated(500), 0100644, false}});
        gravaArquivo(http.arquivo("pacote.zip"), caso.estraga(leArquivo(http.arquivo("bom.zip"))));
        EXPECT_TRUE(atualiza(http.endereco("pacote.zip")));
        ASSERT_EQ(titulos, QStringList{"Erro download"});
        EXPECT_TRUE(textos[0].startsWith("Erro ao extrair nova versao : " + caso.inicio))
            << textos[0].toStdString();
        confereIntacta(true);
    }
}

// The sizes a zip declares for its entries, in its local and central headers, all set to
// `tamanho`: a zip that says it unpacks to more than it holds.
QByteArray DeclaraTamanhos(QByteArray zip, quint32 tamanho) {
    const auto grava = [&zip, tamanho](qsizetype onde) {
        for (int i = 0; i < 4; ++i)
            zip[onde + i] = char((tamanho >> (8 * i)) & 0xFF);
    };
    for (qsizetype i = zip.indexOf("PK\x03\x04"); i >= 0; i = zip.indexOf("PK\x03\x04", i + 4))
        grava(i + 22);
    for (qsizetype i = zip.indexOf("PK\x01\x02"); i >= 0; i = zip.indexOf("PK\x01\x02", i + 4))
        grava(i + 24);
    return zip;
}

// A zip that would unpack to far more than an update takes (a few megabytes of zip can
// write gigabytes): refused before anything is written, the installation as it was.
TEST_F(Instalacao, AZipThatUnpacksPastTheLimitsIsRefusedAndChangesNothing) {
    const QByteArray novo = programaSubstituto(kVersaoNova, marca);
    struct Caso {
        const char* nome;
        QList<EntradaZip> entradas;
        quint32 declarado; // the unpacked size every entry claims; 0 leaves the true ones
        QString detalhe;   // what follows "Erro ao extrair nova versao : "
    };
    const Caso casos[] = {
        {"an entry that expands more than a hundred times",
         {{"Zarazorede", novo, 0100755}, {"zeros.bin", QByteArray(3 * 1024 * 1024, '\0')}},
         0,
         "Atualização recusada: zeros.bin se expande mais de 100 vezes ao descompactar (3,0 MB "
         "em "},
        {"an entry past the size of one",
         {{"grande.bin", QByteArray(16, 'g'), 0100644, false}},
         300u * 1024 * 1024,
         "Atualização recusada: grande.bin ocupa 300,0 MB descompactado (limite 256,0 MB)"},
        {"entries past the size of all",
         {{"a.bin", QByteArray(16, 'a'), 0100644, false},
          {"b.bin", QByteArray(16, 'b'), 0100644, false},
          {"c.bin", QByteArray(16, 'c'), 0100644, false}},
         200u * 1024 * 1024,
         "Atualização recusada: o zip ocupa mais de 512,0 MB descompactado"},
        {"an entry that unpacks to more than it declares",
         {{"dados.bin", QByteArray(100000, 'd')}, {"Zarazorede", novo, 0100755}},
         1000,
         "Erro ao ler dados.bin do zip: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        titulos.clear();
        textos.clear();
        criaZip(http.arquivo("bom.zip"), caso.entradas);
        QByteArray zip = leArquivo(http.arquivo("bom.zip"));
        if (caso.declarado != 0)
            zip = DeclaraTamanhos(zip, caso.declarado);
        gravaArquivo(http.arquivo("pacote.zip"), zip);
        EXPECT_TRUE(atualiza(http.endereco("pacote.zip")));
        ASSERT_EQ(titulos, QStringList{"Erro download"});
        EXPECT_TRUE(textos[0].startsWith("Erro ao extrair nova versao : " + caso.detalhe))
            << textos[0].toStdString();
        confereIntacta(true);
    }
}

TEST_F(Instalacao, ASwapFailingHalfwayPutsEveryFileBack) {
    // "sub/guardado.txt" is a file, so nothing can go inside it: the failure comes after
    // old_Zarazorede, "TradDev.ini" and a new file were put in place.
    const QString link = serve({{"Zarazorede", programaSubstituto(kVersaoNova, marca), 0100755},
                                {"TradDev.ini", "[novo]"},
                                {"novo.txt", "novo"},
                                {"sub/guardado.txt/dentro.txt", "x"}});
    EXPECT_TRUE(atualiza(link));
    ASSERT_EQ(titulos, QStringList{"Erro download"});
    EXPECT_TRUE(
        textos[0].startsWith("Erro ao extrair nova versao : Não foi possível criar a pasta "))
        << textos[0].toStdString();
    confereIntacta(true);
}

TEST_F(Instalacao, ANewProgramThatCannotStartIsTakenOutAgain) {
    // Everything is in place when the start fails, the executable included.
    const QString link =
        serve({{"Zarazorede", programaSubstituto(kVersaoNova, marca, "/nao/existe/sh"), 0100755},
               {"TradDev.ini", "[novo]"},
               {"pasta_nova/novo.txt", "novo"}});
    EXPECT_TRUE(atualiza(link));
    ASSERT_EQ(titulos, QStringList{"Erro download"});
    EXPECT_TRUE(textos[0].startsWith("Erro ao extrair nova versao : Não foi possível iniciar " +
                                     naInstalacao("Zarazorede")))
        << textos[0].toStdString();
    confereIntacta(true);
}

TEST_F(Instalacao, WithoutTheDownloadedFileTheWindowSaysItWillTryAgain) {
    TfrmAtualizacao janela;
    bool fechou = false;
    QObject::connect(&janela, &QDialog::finished, [&] { fechou = true; });
    QString mensagem;
    script.answerDialog([&](QDialog& d) {
        auto& erro = dynamic_cast<TfrmErro&>(d);
        EXPECT_EQ(erro.lblErro->text(), "Erro download");
        mensagem = erro.msgErro;
        erro.Button1->click();
    });
    janela.fKvDownloadAfterDownload();
    EXPECT_TRUE(fechou);
    EXPECT_EQ(mensagem, "No momento não foi possivel baixar uma atualização.\r\n"
                        "Tentarei novamente da proxima vez.");
    EXPECT_EQ(conteudoDaPasta(instalacao), original);
}

TEST_F(Instalacao, EnterRunsAtualizarEscDeclines) {
    TfrmAtualizacao janela;
    janela.linkDownload = http.endereco("falta.zip");
    janela.fKvDownload.CaFile = http.certificado();
    janela.show();
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Rejected);
    EXPECT_TRUE(http.pedidos().isEmpty());
    janela.show();
    anotaErro();
    QTest::keyClick(&janela, Qt::Key_Return);
    EXPECT_EQ(http.pedidos(), QStringList{"/falta.zip"});
    EXPECT_EQ(titulos, QStringList{"Erro download"});
    EXPECT_FALSE(janela.isVisible()); // closed after the error
}

TEST_F(Instalacao, TheInfoLineShowsKilobytesSpeedAndTimeLeft) {
    struct Caso {
        qint64 total, baixados;
        double velocidade;
        qint64 restante;
        const char* info;
    };
    const Caso casos[] = {
        {5242880, 1536, 12.345, 3725, "2 / 5.120 KB  -  12,35 KB/s  -  01:02:05"},
        {1024, 0, 0, 0, "0 / 1 KB  -  0,00 KB/s  -  00:00:00"},
        {2000000000, 1023, 1234.5, 360000, "1 / 1.953.125 KB  -  1234,50 KB/s  -  100:00:00"},
        {0, 511, 0.004, 59, "0 / 0 KB  -  0,00 KB/s  -  00:00:59"},
    };
    TfrmAtualizacao janela;
    for (const Caso& caso : casos) {
        janela.fKvDownloadHookMonitor(caso.total, caso.baixados, caso.velocidade, caso.restante);
        EXPECT_EQ(janela.lConnectionInfo->text(), caso.info);
    }
}

TEST_F(Instalacao, TheStatusNotificationsDriveTheBarAndTheButton) {
    TfrmAtualizacao janela;
    janela.fKvDownloadHookStatus(THookSocketReason::HR_Connect);
    EXPECT_FALSE(janela.butAtualizar->isEnabled());
    EXPECT_EQ(janela.ProgressBar1->value(), 0);
    janela.fKvDownloadHookStatus(THookSocketReason::HR_SocketClose);
    EXPECT_TRUE(janela.butAtualizar->isEnabled());
    EXPECT_EQ(janela.lConnectionInfo->text(), "Download Encerrado...");
}

TEST_F(Instalacao, DescompactaExtractsEveryEntryKeepingPathsAndOverwriting) {
    const QString zip = caminho("x.zip");
    criaZip(zip, {{"a.txt", "novo a"},
                  {"vazia/", {}, 040755},
                  {"b/c/d.txt", "d", 0100600},
                  {"script", "#!/bin/sh\n", 0100755},
                  {"windows\\e.txt", "e", 0}});
    const QString destino = caminho("destino");
    gravaArquivo(destino + "/a.txt", "velho a");
    gravaArquivo(destino + "/fica.txt", "fica");
    EXPECT_TRUE(Descompacta(zip, destino));
    const QMap<QString, QByteArray> esperado{
        {"a.txt", "novo a"},
        {"fica.txt", "fica"},
        {"vazia/", {}},
        {"b/", {}},
        {"b/c/", {}},
        {"b/c/d.txt", "d"},
        {"script", "#!/bin/sh\n[x]"},
        {"windows/", {}},
        {"windows/e.txt", "e"},
    };
    EXPECT_EQ(conteudoDaPasta(destino), esperado);
    EXPECT_EQ(QFileInfo(destino + "/b/c/d.txt").permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    try {
        Descompacta(caminho("falta.zip"), destino);
        FAIL();
    } catch (const EAtualizacao& erro) {
        EXPECT_EQ(erro.message(), "Não encontrei: " + caminho("falta.zip"));
    }
    // A refused entry anywhere in the zip: nothing is written, not even the entries before.
    criaZip(zip, {{"primeiro.txt", "1"}, {"../fora.txt", "x"}});
    EXPECT_THROW(Descompacta(zip, destino), EAtualizacao);
    EXPECT_FALSE(QFileInfo::exists(destino + "/primeiro.txt"));
    EXPECT_FALSE(QFileInfo::exists(caminho("fora.txt")));
}

} // namespace
