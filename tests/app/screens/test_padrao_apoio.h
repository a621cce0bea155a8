#pragma once
// What the tests of the base search form and the user register share: the program started
// against the test server with ADMIN logged in, the user register opened from the ribbon, and
// the search run as the user runs it, waiting for its task to hand the result back.
#include "tests/app/servidor.h"
#include "tests/common/focuswait.h"

#include "app/data/u_frmLoading.h"
#include "app/main/u_Programa.h"
#include "app/screens/u_frmUsuarios.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTest>

class TelaTest : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        IniciaPrograma();
        apontaServidor();
        entraComo(QStringLiteral("ADMIN"), QStringLiteral("admin"));
        QApplication::setActiveWindow(frmPrincipal);
        inicio_ = script.records().size();
    }

    // What was asked of the user since the start-up (whose version check fails here).
    QList<InteractionRecord> interacoes() const { return script.records().mid(inicio_); }

    TfrmUsuarios* abreUsuarios() {
        frmPrincipal->dxBarLargeButton36->click();
        return frmUsuarios;
    }

    // Waits until the form's search has handed its result back.
    static void aguarda(TFrmPadrao& form) {
        QElapsedTimer relogio;
        relogio.start();
        while (form.Pesquisando() && relogio.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(form.Pesquisando()) << "the search did not end";
        // The wait window has gone: the window manager gives the main window back.
        if (frmPrincipal)
            QApplication::setActiveWindow(frmPrincipal);
    }

    // Types the text and presses F6, as the user does, and waits for the result.
    static void pesquisa(TFrmPadrao& form, const QString& texto, bool contenha = true) {
        form.pg01->setCurrentIndex(0);
        (contenha ? form.RBContenha : form.RBComeca)->setChecked(true);
        form.EdtPesquisa->setText(texto);
        QTest::keyClick(form.EdtPesquisa, Qt::Key_F6);
        aguarda(form);
    }

    // A column of the grid, row by row.
    static QStringList coluna(const TFrmPadrao& form, const QString& campo) {
        QStringList valores;
        for (int linha = 0; linha < form.cxGrid->rowCount(); ++linha)
            valores.append(form.cxGrid->value(linha, campo).toString());
        return valores;
    }

    // A user row as the server has it now (empty when there is none).
    std::unique_ptr<RemoteDataSet> usuarioNoServidor(int id) {
        return abre(QStringLiteral("select * from KV_USUARIOS where IDUSUARIO = %1").arg(id));
    }

    qsizetype inicio_ = 0;
};
