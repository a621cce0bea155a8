// Every window of the program speaks Brazilian Portuguese: each one is opened the way a user
// opens it (the report options and preview, the DANFE preview, the file, print and message
// dialogs of the platform among them), and no word a user reads in it is English, apart from
// the fixed labels the program keeps ("Server : ", "Build ", the dialogs' "Cancel" button).
// With ZZ_CAPTURAS naming a folder, each window is also saved there as a picture; run under a
// virtual display (xvfb-run, QT_QPA_PLATFORM=xcb) that shows them as a desktop would.
#include "tests/app/screens/orcteste.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/data/u_frmLoading.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Localizador.h"
#include "app/screens/u_FrmCarteira.h"
#include "app/screens/u_frmCRM.h"
#include "app/screens/u_frmUsuarios.h"
#include "app/update/u_frmAtualizacao.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpsystem.h"
#include "platform/widgets/alertmanager.h"
#include "platform/widgets/interaction.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// As the program's main block does before the application object exists.
const bool kDatasDoSistema = (PreparaDatasDoSistema(), true);

// Words of the interface vocabulary that are English and not Portuguese (month and day names
// with their short forms among them, those Portuguese shares left out).
bool Ingles(const QString& palavra) {
    static const QSet<QString> palavras = [] {
        const QString lista = QStringLiteral(R"(
abort advanced all apply apr april aug august back bottom build cancel choose close
collate color computer connect connection copies could couldn create current date dec
december defaults delete detail details directory discard down duplex error failed feb
february file files first folder format forward fri friday from generating grayscale
help hidden ignore information invalid january july june landscape last launcher left
list look march margins may modified mon monday name new next none not nov november oct
october of open options orientation output page pages paper parent places please
portrait preview previous print printer printing prior properties question range
reached recent refused rename report reset restore retry reverse right sat saturday
save selection sep september server settings show side size socket source sun sunday
the thu thursday timeout to top tue tuesday type unable unknown view wait warning wed
wednesday with yes
)");
        const QStringList todas =
            lista.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        return QSet<QString>(todas.begin(), todas.end());
    }();
    return palavras.contains(palavra.toLower());
}

// Texts the program keeps as they stand.
bool TextoFixo(const QString& texto) {
    static const QRegularExpression fixos(
        QStringLiteral("^(Server : .*|Build .*|Adobe Acrobat \\(PDF\\)|"
                       "Rich Text Format \\(RTF\\)|.*  \\|  Build .*)$"));
    return fixos.match(texto).hasMatch();
}

// The dialogs' "Cancel" button the program keeps in English.
bool BotaoCancelFixo(const QAbstractButton& botao) {
    return botao.objectName() == QLatin1String("BitBtn1") &&
           botao.text() == QLatin1String("Cancel");
}

QString SemMarcas(QString texto) {
    if (Qt::mightBeRichText(texto))
        texto = QTextDocumentFragment::fromHtml(texto).toPlainText();
    return texto.remove(QLatin1Char('&'));
}

void Anota(QStringList& textos, const QString& texto) {
    const QString limpo = SemMarcas(texto).trimmed();
    if (!limpo.isEmpty())
        textos.append(limpo);
}

// What a file dialog lists besides the names (the user's): each file's type and date.
void AnotaArquivos(QStringList& textos, const QAbstractItemView& lista) {
    const QAbstractItemModel* modelo = lista.model();
    const QModelIndex raiz = lista.rootIndex();
    for (int r = 0; modelo && r < qMin(modelo->rowCount(raiz), 30); ++r)
        for (int c = 1; c < modelo->columnCount(raiz); ++c)
            Anota(textos, modelo->index(r, c, raiz).data().toString());
}

// The names of the week days a calendar heads its days with.
void AnotaDiasDaSemana(QStringList& textos, const QCalendarWidget& calendario) {
    const auto* dias = calendario.findChild<QTableView*>();
    for (int c = 0; dias && c < dias->model()->columnCount(); ++c)
        Anota(textos, dias->model()->index(0, c).data().toString());
}

// A window's texts that are the program's (not the user's data): titles, labels, buttons and
// their tips, choices, tabs, column captions, menus, read-only memos without their technical
// line.
QStringList TextosDoPrograma(QWidget* janela) {
    QStringList textos;
    Anota(textos, janela->windowTitle());
    QList<QWidget*> widgets = janela->findChildren<QWidget*>();
    widgets.prepend(janela);
    for (QWidget* w : widgets) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (const QAction* a : menu->actions())
                Anota(textos, a->text());
            continue;
        }
        if (w != janela && !w->isVisibleTo(janela))
            continue;
        Anota(textos, w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            Anota(textos, l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !BotaoCancelFixo(*b))
            Anota(textos, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            Anota(textos, g->title());
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            Anota(textos, s->specialValueText());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            Anota(textos, e->placeholderText());
        else if (auto* a = qobject_cast<AlertWindow*>(w))
            textos << a->caption() << a->text();
        else if (auto* grade = qobject_cast<GridView*>(w))
            Anota(textos, grade->emptyText());
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                Anota(textos, c->itemText(i));
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                Anota(textos, t->tabText(i));
        if (auto* lista = qobject_cast<QAbstractItemView*>(w);
            lista && qobject_cast<QFileDialog*>(janela))
            AnotaArquivos(textos, *lista);
        if (auto* calendario = qobject_cast<QCalendarWidget*>(w))
            AnotaDiasDaSemana(textos, *calendario);
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    Anota(textos, h->model()->headerData(i, h->orientation()).toString());
        QString memo;
        if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && p->isReadOnly())
            memo = p->toPlainText();
        if (auto* t = qobject_cast<QTextEdit*>(w); t && t->isReadOnly())
            memo = t->toPlainText();
        static const QRegularExpression tecnico(QStringLiteral("\\nDetalhe técnico: .*$"),
                                                QRegularExpression::DotMatchesEverythingOption);
        Anota(textos, memo.remove(tecnico));
    }
    return textos;
}

// The English words of a window, each with the text it came from.
QStringList PalavrasEmIngles(QWidget* janela) {
    static const QRegularExpression separa(QStringLiteral("[^\\p{L}]+"));
    QStringList achadas;
    for (const QString& texto : TextosDoPrograma(janela)) {
        if (TextoFixo(texto))
            continue;
        for (const QString& palavra : texto.split(separa, Qt::SkipEmptyParts))
            if (Ingles(palavra))
                achadas.append(palavra + QStringLiteral(" (") + texto + u')');
    }
    return achadas;
}

// A file dialog lists the folder's files (the test puts some there) once its model has read
// them in the background.
bool ListaCarregada(QWidget* janela) {
    auto* dialogo = qobject_cast<QFileDialog*>(janela);
    const auto* lista =
        dialogo ? dialogo->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    return !lista || lista->model()->rowCount(lista->rootIndex()) > 0;
}

class Idioma : public OrcTest {
protected:
    // A company name with accents, wider than its status panel's design width.
    QStringList extrasParam() const override {
        return {QStringLiteral("REGISTRO|EMPRESA|Confecções Ünica Ltda")};
    }

    void SetUp() override {
        OrcTest::SetUp();
        entraComo(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    }

    // Checks the window's words and, when asked, saves its picture.
    void confere(QWidget* janela, const QString& nome) {
        QApplication::processEvents();
        const QStringList ingles = PalavrasEmIngles(janela);
        EXPECT_TRUE(ingles.isEmpty())
            << nome.toStdString() << ": " << ingles.join(QStringLiteral(" | ")).toStdString();
        const QString pasta = qEnvironmentVariable("ZZ_CAPTURAS");
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            janela->grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
        }
    }

    // Checks the next modal window that opens above `acima` (none: above nothing), then
    // closes it as Cancel would.
    void confereProximaModal(const QString& nome, QWidget* acima = nullptr) {
        auto* espera = new QTimer;
        espera->setInterval(50);
        QObject::connect(
            espera, &QTimer::timeout, [this, espera, nome, acima, voltas = 0]() mutable {
                QWidget* janela = QApplication::activeModalWidget();
                if (!janela || janela == acima || (!ListaCarregada(janela) && ++voltas < 100))
                    return;
                espera->stop();
                espera->deleteLater();
                confere(janela, nome);
                if (auto* dialogo = qobject_cast<QDialog*>(janela))
                    dialogo->reject();
                else
                    janela->close();
            });
        espera->start();
    }

    // Answers the next dialog of the program: shown, checked, then `passos` (Cancel when none).
    void confereDialogo(const QString& nome, std::function<void(QDialog&)> passos = {}) {
        script.answerDialog([this, nome, passos = std::move(passos)](QDialog& d) {
            d.show();
            confere(&d, nome);
            if (passos)
                passos(d);
            else
                d.reject();
        });
    }

    // The real file, message and print dialogs instead of the scripted answers.
    struct ComDialogosReais {
        explicit ComDialogosReais(ScriptedInteraction& s) : script(s) { setInteraction(&real); }
        ~ComDialogosReais() { setInteraction(&script); }
        ScriptedInteraction& script;
        DesktopInteraction real;
    };
};

TEST(VerificaIdioma, FindsEnglishWordsAndSparesTheFixedLabels) {
    QDialog dialogo;
    dialogo.setWindowTitle(QStringLiteral("Report Preview"));
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(new QLabel(QStringLiteral("Arquivo gravado"), &dialogo));
    layout->addWidget(new QLabel(QStringLiteral("Server : 127.0.0.1"), &dialogo));
    auto* fixo = new QPushButton(QStringLiteral("Cancel"), &dialogo);
    fixo->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(fixo);
    layout->addWidget(new QPushButton(QStringLiteral("Cancel"), &dialogo)); // left in English
    auto* memo = new QPlainTextEdit(
        QStringLiteral("Falhou.\nDetalhe técnico: Couldn't connect to server"), &dialogo);
    memo->setReadOnly(true);
    layout->addWidget(memo);
    EXPECT_EQ(
        PalavrasEmIngles(&dialogo),
        QStringList({"Report (Report Preview)", "Preview (Report Preview)", "Cancel (Cancel)"}));
}

TEST_F(Idioma, StartLoginMainWindowAndConnectionSettings) {
    TfrmSplash splash;
    splash.show();
    confere(&splash, QStringLiteral("01_abertura"));

    respondeLogin([this](TfrmLogin& login) {
        confere(&login, QStringLiteral("02_login"));
        entra(login, QStringLiteral("ADMIN"), QStringLiteral("admin"));
    });
    frmPrincipal->FormShow();
    // As a maximized window on a usual screen (a virtual display has no window manager).
    frmPrincipal->showNormal();
    frmPrincipal->resize(1366, 700);
    confere(frmPrincipal, QStringLiteral("03_principal"));

    TfrmConfigConexao conexao;
    conexao.show();
    confere(&conexao, QStringLiteral("04_conexao"));
}

TEST_F(Idioma, EveryScreenOfTheRibbonAndTheMovementWindow) {
    abreTela();
    escolhe(0);
    confere(frmPrincipal, QStringLiteral("10_pedidos"));
    vaiPara(frmORC->cxGrid2->value(0, "LOJA").toString(), frmORC->cxGrid2->value(0, "ID").toInt());
    confereDialogo(QStringLiteral("11_movimento"));
    frmORC->Movimentar1->trigger();

    frmPrincipal->dxBarLargeButton48->click();
    confere(frmPrincipal, QStringLiteral("12_crm"));
    QWidget* calendario = frmCRM->dtIni->calendarWidget()->window();
    calendario->show();
    confere(calendario, QStringLiteral("12_crm_calendario"));
    calendario->hide();
    frmPrincipal->dxBarLargeButton49->click();
    confere(frmPrincipal, QStringLiteral("13_carteira"));
    frmPrincipal->dxBarLargeButton36->click();
    confere(frmPrincipal, QStringLiteral("14_usuarios"));
}

TEST_F(Idioma, QuestionErrorStatusAlertsAndMessageBoxes) {
    confereDialogo(QStringLiteral("20_pergunta"));
    EXPECT_FALSE(
        Questionar(QStringLiteral("Sair?"), QStringLiteral("Deseja realmente SAIR do sistema?")));

    // A server that cannot be reached, as the user meets it.
    DM->DwConexao.setPort(1);
    QString falha;
    try {
        abre(QStringLiteral("select * from CADLOJ"));
    } catch (const Exception& e) {
        falha = e.message();
    }
    ASSERT_TRUE(falha.contains(QStringLiteral("Socket"))) << falha.toStdString();
    confereDialogo(QStringLiteral("21_erro"));
    DM->TrataErro(falha);

    DM->ExibeStatus(QStringLiteral("Salvando dados..."));
    confere(frmStatusDFe, QStringLiteral("22_status"));
    DM->EscondeStatus();

    DM->Alerta(QStringLiteral("Atenção!"), QStringLiteral("Acesso negado!"));
    DM->AlertaSucess(QStringLiteral("Zarazorede Win"),
                     QStringLiteral("Registro salvo com Sucesso!"));
    int n = 0;
    for (AlertWindow* alerta : DM->Alerts.windows())
        confere(alerta, QStringLiteral("23_alerta%1").arg(++n));

    TfrmLoading espera;
    espera.show();
    confere(&espera, QStringLiteral("24_aguarde"));
    espera.close();

    ComDialogosReais reais(script);
    confereProximaModal(QStringLiteral("25_mensagem"));
    interaction().showMessage(MessageKind::Warning, QStringLiteral("Abrir arquivo"),
                              QStringLiteral("Nenhum programa deste computador abriu o arquivo."));
    confereProximaModal(QStringLiteral("26_sim_nao"));
    interaction().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja abandonar?"));
}

TEST_F(Idioma, ReportOptionsPreviewAndItsPrintAndSaveDialogs) {
    abreTela();
    escolhe(0);
    const QString loja = frmORC->cxGrid2->value(0, "LOJA").toString();
    const int id = frmORC->cxGrid2->value(0, "ID").toInt();
    confereDialogo(QStringLiteral("30_opcoes_relatorio"), [](QDialog& d) {
        auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
        opcoes.setChoice({ReportDestination::Preview, 1, ReportFileFormat::Pdf, QString()});
        opcoes.accept();
    });
    confereDialogo(QStringLiteral("31_previa_relatorio"), [this](QDialog& d) {
        auto& previa = dynamic_cast<ReportPreview&>(d);
        ComDialogosReais reais(script);
        confereProximaModal(QStringLiteral("32_imprimir"), &previa);
        previa.printJob();
        confereProximaModal(QStringLiteral("33_salvar_pdf"), &previa);
        previa.saveJob();
        previa.reject();
    });
    DM->ImprimePedidoA4(loja, id);
    EXPECT_EQ(script.records(Kind::Dialog).size(), 2);
}

TEST_F(Idioma, DanfePreviewAndTheFileDialogs) {
    abreTela();
    escolhe(3); // "Pedido Faturado": orders with their NF-e
    ASSERT_GT(frmORC->cxGrid2->rowCount(), 0);
    vaiPara(frmORC->cxGrid2->value(0, "LOJA").toString(), frmORC->cxGrid2->value(0, "ID").toInt());
    confereDialogo(QStringLiteral("40_previa_danfe"));
    DM->ImprimeXML();
    ASSERT_EQ(script.records(Kind::Dialog).size(), 1);

    // Something for the file dialogs to list, with its type and date: a folder and files.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("exportados")));
    for (const char* nome : {"pedidos.xls", "nota.xml"}) {
        QFile arquivo(caminho(QString::fromLatin1(nome)));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    ComDialogosReais reais(script);
    confereProximaModal(QStringLiteral("41_exportar"));
    frmORC->butExportar->click();
    confereProximaModal(QStringLiteral("42_abrir_xml"));
    interaction().openFileName(
        {QStringLiteral("Abrir XML"), QStringLiteral("Arquivo XML|*.xml"), QString(), QString()});
}

TEST_F(Idioma, UpdateWindow) {
    TfrmAtualizacao atualizacao;
    atualizacao.panelBarra()->setTitle(QStringLiteral("Versão Atual : 1.0.0 Remota : 1.0.1"));
    atualizacao.show();
    confere(&atualizacao, QStringLiteral("50_atualizacao"));
}

} // namespace
