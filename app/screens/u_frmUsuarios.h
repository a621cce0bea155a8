#pragma once
// The user register: the rows of the program's own user table KV_USUARIOS (name, password,
// the inactive flag and the rights flags) on the base search-and-edit form. The data module's
// handlers on qryUsuarios give new users every right, take the key from the generator, save,
// and refuse deletion: users are only flagged inactive. Opened from the ribbon's "Usuarios".
#include "app/screens/Frm_Padrao.h"
#include "ui_frmUsuarios.h"

class TfrmUsuarios : public TFrmPadrao, public Ui::TfrmUsuarios {
    Q_OBJECT
public:
    explicit TfrmUsuarios(QWidget* owner = nullptr);
    ~TfrmUsuarios() override;

    // The record page "Dados Cadastrais".
    QWidget* TabSheet3;

    // Opens the chosen user in the data module's qryUsuarios.
    void CarregaCadastro() override;

private:
    void FormCreate();
    void LigaCampos();
};

extern TfrmUsuarios* frmUsuarios;
