/*
 * Shows, checks and saves the middleware connection settings. FormCreate fills the four edits from
 * the parameters file when the dialog is built. OK runs btnAceitarClick, which goes through
 * ValoresValidos, then Valores, then GravarParamCfg, and then accept. When flag is false and DM
 * exists, it also pushes the values into DM->DwConexao.
 */
#include "app/data/u_frmConfigConexao.h"

#include "app/data/u_DM.h"
#include "app/library/u_Biblioteca.h"
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_Guarda.h"
#include "platform/widgets/interaction.h"
#include "posprinter/util/kvutil_ansi.h"

#include <QIcon>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kTitulo = QStringLiteral("Conexão");

// The characters of a text that the ANSI page lacks, each once, in their order.
QString ForaDoAnsi(const QString& texto) {
    QString fora;
    for (const uint codigo : texto.toUcs4()) {
        const char32_t c = codigo;
        const QString caractere = QString::fromUcs4(&c, 1);
        if (!CabeEmAnsi(caractere) && !fora.contains(caractere))
            fora += caractere;
    }
    return fora;
}

} // namespace

TfrmConfigConexao::TfrmConfigConexao(QWidget* parent) : BorderlessDialog(parent, QSize(466, 262)) {
    setupUi(clientPanel());
    header()->setTitle(kTitulo);
    header()->closeButton()->setIcon(IconeRecurso(QStringLiteral(":/pictures/fechar.png")));
    // OK writes the file first and closes only when that worked.
    disconnect(okButton(), &QPushButton::clicked, this, &QDialog::accept);
    LigaGuardado(okButton(), &QPushButton::clicked, this, [this] { btnAceitarClick(); });
    FormCreate();
}

void TfrmConfigConexao::FormCreate() {
    // A freshly built dialog starts in live mode; the caller sets flag afterwards when it needs
    // the file-only behaviour.
    flag = false;
    const ConnectionSettings configuracao = LerParamCfg(ArquivoParametros());
    edtIP->setText(configuracao.ip);
    edtWelcomeMessage->setText(configuracao.base);
    edtUsuario->setText(configuracao.usuario);
    edtSenha->setText(configuracao.senha);
}

ConnectionSettings TfrmConfigConexao::Valores() const {
    ConnectionSettings configuracao;
    configuracao.ip = edtIP->text();
    configuracao.base = edtWelcomeMessage->text();
    configuracao.usuario = edtUsuario->text();
    configuracao.senha = edtSenha->text();
    return configuracao;
}

bool TfrmConfigConexao::ValoresValidos() {
    struct Valor {
        QLineEdit* edit;
        QString nome;
        bool obrigatorio;
    };
    // The order here is the order of checking, so the first failing edit in this list is the one
    // reported and focused.
    const Valor valores[] = {{edtWelcomeMessage, QStringLiteral("Base de Dados"), true},
                             {edtIP, QStringLiteral("Ip ou Dominio do Servidor"), true},
                             {edtUsuario, QStringLiteral("Usuario Conexão"), false},
                             {edtSenha, QStringLiteral("Senha Conexão"), false}};
    for (const Valor& valor : valores) {
        QString problema;
        const QString texto = valor.edit->text();
        // Trimming makes a mandatory field that holds only spaces count as empty; the optional
        // user and password may be blank.
        if (valor.obrigatorio && texto.trimmed().isEmpty()) {
            problema = QStringLiteral("Informe o campo \"%1\".").arg(valor.nome);
        } else if (const QString fora = ForaDoAnsi(texto); !fora.isEmpty()) {
            // The file stores each value in the ANSI page: another letter would be stored as
            // a different one, and the program would then use a value nobody typed.
            problema = QStringLiteral("O campo \"%1\" tem caracteres que não podem ser gravados: "
                                      "%2\r\nCorrija o valor antes de continuar.")
                           .arg(valor.nome, fora);
        }
        // Only the first problem is shown; the loop stops there, so later fields are not checked
        // until this one is corrected.
        if (!problema.isEmpty()) {
            interaction().showMessage(MessageKind::Warning, kTitulo, problema);
            valor.edit->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmConfigConexao::btnAceitarClick() {
    if (!ValoresValidos())
        return;
    const ConnectionSettings configuracao = Valores();
    // If this throws, accept is never reached and the dialog stays open with the typed values.
    GravarParamCfg(ArquivoParametros(), configuracao);
    // The values are applied to the live connection only when flag is false and the data module
    // exists; otherwise the new values take effect only through the file.
    if (!flag && DM) {
        DM->DwConexao.setHost(configuracao.ip);
        DM->DwConexao.setLogin(configuracao.usuario);
        DM->DwConexao.setPassword(configuracao.senha);
        DM->DwConexao.setWelcomeMessage(configuracao.base);
        DM->AlertaSucess(QStringLiteral("Configurações"),
                         QStringLiteral("Configurações aplicadas com Sucesso!"));
    }
    accept();
}

void TfrmConfigConexao::butSairClick() {
    reject();
}
