// Fields bound to controls: the control follows the dataset, and the user's changes go into
// the field, putting the dataset into edit state. The controls here are plain objects with the
// properties and signals of an edit and a check box, as the binding sees any control.
#include "platform/data/kvfieldlink.h"
#include "tests/platform/data/zzdatasets.h"

namespace {

// An edit: its text is the user property, told by textChanged; editing ends with
// editingFinished; setFocus is a slot.
class Edit : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
public:
    QString text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        emit textChanged(text);
    }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    // What the user does.
    void type(const QString& text) {
        setText(text);
        emit editingFinished();
    }
    int focused = 0;

public slots:
    void setFocus() { ++focused; }

signals:
    void textChanged(const QString& text);
    void editingFinished();

private:
    QString text_;
    int maxLength_ = 32767;
};

class Check : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY toggled USER true)
public:
    bool checked() const { return checked_; }
    void setChecked(bool on) {
        if (on == checked_)
            return;
        checked_ = on;
        emit toggled(on);
    }

signals:
    void toggled(bool on);

private:
    bool checked_ = false;
};

// Shown only: a property without a notify signal.
class Label : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

private:
    QString text_;
};

class FieldLinkTest : public DataSetTest {
protected:
    FieldLinkTest() {
        ds.setSql("select * from kv_usuarios where idusuario <= :ate order by idusuario");
        ds.setUpdateTable("KV_USUARIOS");
        ds.addField({.name = "IDUSUARIO", .type = FieldType::Integer, .key = true});
        ds.addField({.name = "NOME", .size = 20});
        ds.addField({.name = "SENHA", .size = 12});
        ds.addField({.name = "INATIVO", .size = 1});
        ds.addField({.name = "ULTIMA_ATUALIZACAO", .type = FieldType::DateTime, .readOnly = true});
        ds.paramByName("ate").setAsInteger(5);
        ds.afterInsert = [](RemoteDataSet& d) {
            d.fieldByName("INATIVO").setAsString("N");
            d.fieldByName("NOME").setAsString("NOVO");
        };
    }
    RemoteDataSet ds{&connection, "qryUsuarios"};
    DataSource source{&ds};
    QStringList errors;
    void collectErrors(FieldLink& link) {
        link.setErrorHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception& ex) {
                errors.append(ex.message());
            }
        });
    }
};

TEST_F(FieldLinkTest, ControlsFollowTheActiveRecord) {
    Edit nome;
    Label titulo;
    FieldLink linkNome(&source, "NOME", &nome);
    FieldLink linkTitulo(&source, "IDUSUARIO", &titulo, "text");
    EXPECT_EQ(nome.text(), ""); // closed
    ds.open();
    EXPECT_EQ(nome.text(), "ADMIN");
    EXPECT_EQ(titulo.text(), "1");
    EXPECT_EQ(nome.maxLength(), 20); // the field's size
    ds.next();
    EXPECT_EQ(nome.text(), "MARIA");
    EXPECT_EQ(titulo.text(), "2");
    ds.last();
    EXPECT_EQ(nome.text(), "CARLOS");
    ds.close();
    EXPECT_EQ(nome.text(), "");
    EXPECT_EQ(titulo.text(), "");
    EXPECT_EQ(ds.state(), DataSetState::Inactive); // showing never edits
}

TEST_F(FieldLinkTest, TypingEditsTheRecordAndEveryControlOfTheFieldShowsIt) {
    Edit nome;
    Label titulo;
    FieldLink linkNome(&source, "NOME", &nome);
    FieldLink linkTitulo(&source, "NOME", &titulo, "text");
    ds.open();
    ds.setRecNo(4);
    nome.type("ANA PAULA");
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "ANA PAULA");
    EXPECT_EQ(titulo.text(), "ANA PAULA");
    ds.post();
    ASSERT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 4").toString(),
              "ANA PAULA");
    // Cancelling shows the record as it was.
    nome.type("OUTRO NOME");
    ds.cancel();
    EXPECT_EQ(nome.text(), "ANA PAULA");
    // Empty text is no value.
    nome.type("");
    EXPECT_TRUE(ds.fieldByName("NOME").isNull());
}

TEST_F(FieldLinkTest, TypingIntoAnEmptyDatasetStartsANewRecord) {
    ds.paramByName("ate").setAsInteger(0);
    Edit nome;
    Edit senha;
    Check inativo;
    FieldLink linkNome(&source, "NOME", &nome);
    FieldLink linkSenha(&source, "SENHA", &senha);
    FieldLink linkInativo(&source, "INATIVO", &inativo);
    linkInativo.setCheckValues("S", "N");
    ds.open();
    ASSERT_TRUE(ds.isEmpty());
    senha.type("segredo");
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.fieldByName("SENHA").asString(), "segredo");
    // The new record's defaults reach the other controls; the typed text stays.
    EXPECT_EQ(nome.text(), "NOVO");
    EXPECT_EQ(senha.text(), "segredo");
}

TEST_F(FieldLinkTest, CheckBoxesStoreTheirTwoValuesAndShowAnyOtherAsUnticked) {
    Check inativo;
    FieldLink link(&source, "INATIVO", &inativo);
    link.setCheckValues("S", "N");
    ds.open();
    EXPECT_FALSE(inativo.checked()); // ADMIN: "N"
    ds.last();
    EXPECT_TRUE(inativo.checked()); // CARLOS: "S"
    inativo.setChecked(false);
    EXPECT_EQ(ds.fieldByName("INATIVO").asString(), "N");
    inativo.setChecked(true);
    EXPECT_EQ(ds.fieldByName("INATIVO").asString(), "S");
    for (const QVariant& other : {QVariant(), QVariant("X"), QVariant("s"), QVariant("")}) {
        ds.fieldByName("INATIVO").setValue(other);
        EXPECT_FALSE(inativo.checked()) << other.toString().toStdString();
    }
}

TEST_F(FieldLinkTest, ChangesThatCannotBeWrittenAreUndone) {
    Edit nome;
    Edit atualizacao;
    FieldLink linkNome(&source, "NOME", &nome);
    FieldLink linkAtualizacao(&source, "ULTIMA_ATUALIZACAO", &atualizacao);
    collectErrors(linkNome);
    // Closed dataset.
    nome.type("X");
    EXPECT_EQ(nome.text(), "");
    ds.open();
    // A read-only field.
    const QString antes = atualizacao.text();
    EXPECT_FALSE(antes.isEmpty());
    atualizacao.type("01/01/2000");
    EXPECT_EQ(atualizacao.text(), antes);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // A read-only link.
    linkNome.setReadOnly(true);
    nome.type("X");
    EXPECT_EQ(nome.text(), "ADMIN");
    linkNome.setReadOnly(false);
    // A read-only dataset.
    ds.setReadOnly(true);
    nome.type("X");
    EXPECT_EQ(nome.text(), "ADMIN");
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FieldLinkTest, TextThatDoesNotConvertWaitsUntilEditingEnds) {
    Edit id;
    FieldLink link(&source, "IDUSUARIO", &id);
    collectErrors(link);
    ds.paramByName("ate").setAsInteger(0);
    ds.open();
    id.setText("1");
    EXPECT_EQ(ds.fieldByName("IDUSUARIO").asInteger(), 1);
    // Half-typed: the field keeps its value and nobody is told yet.
    id.setText("1x");
    EXPECT_EQ(id.text(), "1x");
    EXPECT_EQ(ds.fieldByName("IDUSUARIO").asInteger(), 1);
    EXPECT_TRUE(errors.isEmpty());
    id.setText("12");
    EXPECT_EQ(ds.fieldByName("IDUSUARIO").asInteger(), 12);
    // Leaving with text that does not convert: the field's value comes back, with the reason.
    id.type("doze");
    EXPECT_EQ(id.text(), "12");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("doze")) << errors[0].toStdString();
}

TEST_F(FieldLinkTest, ARefusedEditIsUndoneAndReported) {
    Edit nome;
    FieldLink link(&source, "NOME", &nome);
    collectErrors(link);
    ds.paramByName("ate").setAsInteger(0);
    ds.afterInsert = [](RemoteDataSet&) { throw EDatabase("inclusão recusada"); };
    ds.open();
    nome.type("X");
    ASSERT_EQ(errors, QStringList{"inclusão recusada"});
    EXPECT_EQ(nome.text(), "");
}

TEST_F(FieldLinkTest, AFieldFindsItsControl) {
    Edit nome;
    Edit senha;
    Edit titulo;
    ds.open();
    {
        // A control that only shows the field is not the one to type into.
        FieldLink linkTitulo(&source, "NOME", &titulo);
        linkTitulo.setReadOnly(true);
        FieldLink linkNome(&source, "NOME", &nome);
        FieldLink linkSenha(&source, "SENHA", &senha);
        EXPECT_EQ(FieldLink::linkOf(&senha), &linkSenha);
        EXPECT_EQ(FieldLink::linkOf(ds.fieldByName("NOME")), &linkNome);
        linkNome.setReadOnly(true);
        EXPECT_EQ(FieldLink::linkOf(ds.fieldByName("NOME")), &linkTitulo);
        linkNome.setReadOnly(false);
        EXPECT_TRUE(FieldLink::focusControlOf(ds.fieldByName("SENHA")));
        EXPECT_EQ(senha.focused, 1);
        EXPECT_EQ(nome.focused, 0);
        EXPECT_FALSE(FieldLink::focusControlOf(ds.fieldByName("INATIVO")));
    }
    // Gone with their links.
    EXPECT_EQ(FieldLink::linkOf(&senha), nullptr);
    EXPECT_FALSE(FieldLink::focusControlOf(ds.fieldByName("SENHA")));
}

TEST_F(FieldLinkTest, AControlWithoutTheNamedPropertyIsRefused) {
    Label titulo;
    EXPECT_THROW(FieldLink(&source, "NOME", &titulo), EDatabase); // no user property
    EXPECT_THROW(FieldLink(&source, "NOME", &titulo, "color"), EDatabase);
}

} // namespace

#include "test_fieldlink.moc"
