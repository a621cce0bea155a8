#include "app/data/u_frmConfigConexao.h"

#include "app/data/u_DM.h"
#include "app/library/u_Biblioteca.h"
#include "app/library/u_Guarda.h"

#include <QIcon>
#include <QPushButton>
#include <QToolButton>

TfrmConfigConexao::TfrmConfigConexao(QWidget* parent) : BorderlessDialog(parent, QSize(466, 243)) {
    setupUi(clientPanel());
    header()->setTitle(QStringLiteral("Conexão"));
    header()->closeButton()->setIcon(QIcon(QStringLiteral(":/pictures/fechar.png")));
    // OK writes the file first and closes only when that worked.
    disconnect(okButton(), &QPushButton::clicked, this, &QDialog::accept);
    LigaGuardado(okButton(), &QPushButton::clicked, this, [this] { btnAceitarClick(); });
    FormCreate();
}

void TfrmConfigConexao::FormCreate() {
    flag = false;
    const ConnectionSettings configuracao = LerParamCfg(ArquivoParametros());
    edtIP->setText(configuracao.ip);
    edtWelcomeMessage->setText(configuracao.base);
    edtUsuario->setText(configuracao.usuario);
    edtSenha->setText(configuracao.senha);
}

void TfrmConfigConexao::btnAceitarClick() {
    ConnectionSettings configuracao;
    configuracao.ip = edtIP->text();
    configuracao.base = edtWelcomeMessage->text();
    configuracao.usuario = edtUsuario->text();
    configuracao.senha = edtSenha->text();
    GravarParamCfg(ArquivoParametros(), configuracao);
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
