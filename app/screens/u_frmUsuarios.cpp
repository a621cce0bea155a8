/*
 * Builds the user register on the base search-and-edit form. The constructor builds the generated
 * UI inside a separate page widget. FormCreate then sets the base form's query, table, key, search
 * field and CRUD dataset and binds the controls to fields, and only after that runs the base
 * FormCreate. The global frmUsuarios is cleared when the form it points to is freed.
 */
#include "app/screens/u_frmUsuarios.h"

#include "app/data/u_DM.h"

TfrmUsuarios* frmUsuarios = nullptr;

// TabSheet3 starts without a parent; adding it to pg02 in FormCreate gives it an owner.
TfrmUsuarios::TfrmUsuarios(QWidget* owner) : TFrmPadrao(owner), TabSheet3(new QWidget) {
    Ui::TfrmUsuarios::setupUi(TabSheet3);
    // Closing frees the form (the destructor clears frmUsuarios).
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
}

TfrmUsuarios::~TfrmUsuarios() {
    // The global is cleared only when it still points at this form, so a different instance stored
    // there is kept.
    if (frmUsuarios == this)
        frmUsuarios = nullptr;
}

void TfrmUsuarios::FormCreate() {
    setWindowTitle(QStringLiteral("Cadastro de Usuarios"));
    // CarregaCadastro later reads IDUSUARIO from this query's current row.
    qryConsulta.setSql(QStringLiteral("select * from kv_usuarios where idusuario = :idusuario"));
    DeclaraCamposUsuario(qryConsulta, true);
    sqlPadrao = qryConsulta.sql();
    Tabela = QStringLiteral("KV_USUARIOS");
    chave = QStringLiteral("IDUSUARIO");
    campoBusca = QStringLiteral("NOME");
    inativos = true;
    datasetCRUD = &DM->qryUsuarios;
    datasourceCRUD = &DM->dsUsuarios;

    auto coluna = [](const char* campo, const QString& titulo, int largura) {
        GridColumn c;
        c.field = QString::fromLatin1(campo);
        c.caption = titulo;
        c.width = largura;
        return c;
    };
    cxGrid->setColumns({coluna("IDUSUARIO", QStringLiteral("Id. usuario"), 90),
                        coluna("NOME", QStringLiteral("Nome"), 260),
                        coluna("ULTIMA_ATUALIZACAO", QStringLiteral("última atualização"), 160)});
    pg02->addTab(TabSheet3, QStringLiteral("Dados Cadastrais"));
    LigaCampos();
    // The base form's setup runs last, once the query, table, columns and field bindings all
    // exist.
    TFrmPadrao::FormCreate();
}

void TfrmUsuarios::LigaCampos() {
    lblCaption->setText(QStringLiteral("User:"));
    // Both labels show the field's display text and cannot be edited.
    for (auto [texto, campo] : {std::pair{DBText1, "IDUSUARIO"}, std::pair{DBText2, "NOME"}}) {
        FieldLink* link = LigaCampo(texto, QString::fromLatin1(campo), "text");
        link->setReadOnly(true);
        link->setShowDisplayText(true);
    }
    LigaCampo(DBEdit1, QStringLiteral("IDUSUARIO"))->setReadOnly(true);
    LigaCampo(DBEdit2, QStringLiteral("NOME"));
    LigaCampo(cxDBTextEdit24, QStringLiteral("SENHA"));
    FieldLink* atualizacao = LigaCampo(DBEdit23, QStringLiteral("ULTIMA_ATUALIZACAO"));
    atualizacao->setReadOnly(true);
    atualizacao->setShowDisplayText(true);
    const std::pair<QCheckBox*, const char*> marcacoes[] = {
        {cxDBCheckBox1, "INATIVO"},         {cxDBCheckBox2, "CRM"},
        {cxDBCheckBox9, "USUARIOS"},        {cxDBCheckBox3, "PEDIDOS"},
        {cxDBCheckBox4, "PED_FINANCEIRO"},  {cxDBCheckBox5, "PED_SEPARACAO"},
        {cxDBCheckBox6, "PED_FATURAMENTO"}, {cxDBCheckBox7, "PED_EXPEDICAO"},
        {cxDBCheckBox8, "PED_FINALIZAR"}};
    // Each check box is bound to a flag column; the last five are the flags DireitoDoPasso returns
    // for steps 1 through 5.
    for (const auto& [marcacao, campo] : marcacoes)
        LigaMarcacao(marcacao, QString::fromLatin1(campo));
}

void TfrmUsuarios::CarregaCadastro() {
    DM->BuscaUsuario(qryConsulta.fieldByName(QStringLiteral("IDUSUARIO")).asInteger(), false);
}
