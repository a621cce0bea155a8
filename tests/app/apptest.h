#pragma once
// What the application's tests share: a folder of their own that stands for the executable's
// folder and the current folder (settings files, TradDev.ini, error pictures), the scripted
// interaction service, and the teardown of the program's globals.
#include "app/data/u_DM.h"
#include "app/data/u_frmErro.h"
#include "app/data/u_frmStatusDFe.h"
#include "app/library/u_Biblioteca.h"
#include "app/main/u_frmPrincipal.h"
#include "app/main/u_frmSplash.h"
#include "platform/widgets/scriptedinteraction.h"
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_base64.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Kind = InteractionRecord::Kind;

struct ConexaoTeste {
    QString ip = QStringLiteral("127.0.0.1");
    QString base = QStringLiteral("|/dados/zarazorede.fdb");
    QString usuario;
    QString senha;
    QString empresa = QStringLiteral("Loja Modelo Ltda");
};

inline constexpr int kPortaSemServidor = 1;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        DefinirPastaDoPrograma(pasta.path());
        // Nothing listens on port 1: the start-up's version check fails at once (a test
        // that needs the server points the connection at it afterwards).
        DefinirPortaDoServidor(kPortaSemServidor);
    }

    void TearDown() override {
        delete frmPrincipal;
        delete DM;
        delete frmSplash;
        delete frmStatusDFe;
        frmStatusDFe = nullptr;
        DefinirPastaDoPrograma(QString());
        DefinirPortaDoServidor(0);
        QDir::setCurrent(anterior);
    }

    QString caminho(const QString& nome) const { return pasta.filePath(nome); }

    static QString codifica(const QString& texto) {
        return QString::fromLatin1(Base64Codifica(TextoParaAnsi(texto)));
    }
    static QString decodifica(const QString& texto) {
        return AnsiParaTexto(Base64Decodifica(texto.toLatin1()));
    }

    // Param.cfg as an installation has it.
    void escreveParam(const ConexaoTeste& conexao, const QStringList& extras = {}) {
        IniFile ini(caminho(QStringLiteral("Param.cfg")));
        ini.writeString("CONEXAO", "IP", codifica(conexao.ip));
        ini.writeString("CONEXAO", "BASE", codifica(conexao.base));
        ini.writeString("CONEXAO", "USUARIO", codifica(conexao.usuario));
        ini.writeString("CONEXAO", "SENHA", codifica(conexao.senha));
        ini.writeString("REGISTRO", "EMPRESA", conexao.empresa);
        for (const QString& linha : extras) {
            const QStringList partes = linha.split(QLatin1Char('|'));
            ini.writeString(partes[0], partes[1], partes.mid(2).join(QLatin1Char('|')));
        }
        ini.save();
    }

    // Answers the next error window with "&Sair", noting its title and text; the status
    // window must be down by the time it shows.
    void anotaErro() {
        script.answerDialog([this](QDialog& d) {
            auto& erro = dynamic_cast<TfrmErro&>(d);
            titulos.append(erro.lblErro->text());
            textos.append(erro.memError->toPlainText());
            EXPECT_TRUE(!frmStatusDFe || !frmStatusDFe->isVisible());
            erro.Button1->click();
        });
    }

    QTemporaryDir pasta;
    QString anterior;
    ScriptedInteraction script;
    QStringList titulos; // of the error windows answered by anotaErro
    QStringList textos;
};
