// The shared datasets of the data module: SQL as the database expects it, parameters with
// their types and stored values, persistent fields in order, the table each one updates and
// the handlers wired to its events. The handlers themselves are in u_DMEventos.cpp.
#include "app/data/u_DM.h"

#include "app/library/u_BibliotecaTexto.h"
#include "app/library/u_SemCadastro.h"

#include <QMap>

#include <initializer_list>

namespace {

// A persistent field as a dataset declares it.
class Campo {
public:
    // Builds the field definition from a name, a type and a size; the size stays 0 for the types
    // that have none. The modifiers below each set one more property on the same definition and
    // return this Campo, so a field reads as one chain, e.g. texto("LOJA",
    // 2).chave().obrigatorio(), and the order of the calls in a chain does not matter.
    Campo(const QString& nome, FieldType tipo, int tamanho = 0) {
        def_.name = nome;
        def_.type = tipo;
        def_.size = tamanho;
    }
    Campo& obrigatorio() {
        def_.required = true;
        return *this;
    }
    Campo& chave() {
        def_.key = true;
        return *this;
    }
    Campo& leitura() {
        def_.readOnly = true;
        return *this;
    }
    Campo& formato(const QString& mascara) {
        def_.displayFormat = mascara;
        return *this;
    }
    Campo& centralizado() {
        def_.alignment = Qt::AlignHCenter;
        return *this;
    }
    // A calculated field is not in the SQL's columns: the dataset's onCalcFields handler fills it,
    // as qryCRM_ResumoCalcFields does for PERC_REALIZADO.
    Campo& calculado() {
        def_.calculated = true;
        return *this;
    }
    // The definition as the chain left it; declara hands it to the dataset's addField.
    const FieldDef& def() const { return def_; }

private:
    FieldDef def_;
};

// A string field without a size has the platform's default of 20 characters.
Campo texto(const QString& nome, int tamanho = 20) {
    return Campo(nome, FieldType::String, tamanho);
}
Campo inteiro(const QString& nome) {
    return Campo(nome, FieldType::Integer);
}
Campo real(const QString& nome) {
    return Campo(nome, FieldType::Float);
}
Campo moeda(const QString& nome) {
    return Campo(nome, FieldType::Currency);
}
Campo data(const QString& nome) {
    return Campo(nome, FieldType::Date);
}
Campo dataHora(const QString& nome) {
    return Campo(nome, FieldType::DateTime);
}
Campo memo(const QString& nome) {
    return Campo(nome, FieldType::Memo);
}
Campo binario(const QString& nome) {
    return Campo(nome, FieldType::Blob);
}
// A money value shown as "#,##0.00".
Campo valor(const QString& nome) {
    // A real (Float) field, not Currency, that only adds the display mask; moeda fields get a mask
    // only when one is chained onto them.
    return real(nome).formato(QStringLiteral("#,##0.00"));
}

// Adds the fields in list order. A dataset can be given several lists in turn, as defineCRM_Resumo
// does, and each list is appended after the fields already declared.
void declara(RemoteDataSet& ds, std::initializer_list<Campo> campos) {
    for (const Campo& campo : campos)
        ds.addField(campo.def());
}

// The SQL, and the type and stored value of each of its parameters, in their order.
struct Parametro {
    // Converted from UTF-8 when the parameter is looked up, so each name must match one of the
    // SQL's parameters.
    const char* nome;
    FieldType tipo;
    // A parameter given no value stores an empty QVariant.
    QVariant valor = {};
};

// The SQL is set first and its parameters are then looked up by name, each getting its type before
// its stored value; an empty list leaves the parameters untouched.
void consulta(RemoteDataSet& ds, const QString& sql, std::initializer_list<Parametro> parametros) {
    ds.setSql(sql);
    for (const Parametro& p : parametros) {
        Param& param = ds.paramByName(QString::fromUtf8(p.nome));
        param.setDataType(p.tipo);
        param.setValue(p.valor);
    }
}

// Short names for the two parameter types the SQL below uses.
constexpr FieldType kTexto = FieldType::String;
constexpr FieldType kInteiro = FieldType::Integer;

// --- the logged-in user and the user register ------------------------------------------

void defineLogin(RemoteDataSet& ds) {
    // The double blank before "where" belongs to the stored text.
    consulta(ds,
             "Select * from KV_USUARIOS  where NOME = :NOME and SENHA = :SENHA and INATIVO = 'N'",
             {{"NOME", kTexto}, {"SENHA", kTexto}});
    // Without the key flag, and with no update table: this dataset only reads the user row that
    // matches the name and password.
    DeclaraCamposUsuario(ds, false);
}

void defineUsuarios(RemoteDataSet& ds) {
    // Declared as a string; BuscaUsuario sets it as an integer.
    consulta(ds, "select * from kv_usuarios where idusuario = :idusuario", {{"idusuario", kTexto}});
    // Posts go to KV_USUARIOS, with IDUSUARIO flagged as the key that picks the row to write.
    ds.setUpdateTable(QStringLiteral("KV_USUARIOS"));
    DeclaraCamposUsuario(ds, true);
}

// --- CRM -------------------------------------------------------------------------------

void defineCRM(RemoteDataSet& ds) {
    // The contacts of the salespeople whose code matches "vend" through LIKE ("%" reads them all),
    // from "ini" (included) up to "fim" (excluded). The CASE columns turn the letter codes into
    // labels, and a code with no label gives NULL.
    consulta(
        ds,
        "select crm.*, case crm.tipo when 'W' then 'Whatsapp' when 'M' then 'Mensagem' when 'L' "
        "then 'Ligação' when 'I' then 'Instagram' end as \"_tipo\", case crm.realizado when 'S' "
        "then 'Sim' when 'N' then 'Não' end as \"_realizado\", case crm.descartado when 'S' then "
        "'Sim' when 'N' then 'Não' end as \"_descartado\", cadcli.nome, cadcli.fone1, "
        "cadcli.fone2, cadcli.cidade, cadven.nome as \"_vendedor\" from crm inner join cadcli on "
        "crm.cliente = cadcli.numero inner join cadven on crm.vendedor = cadven.numero where "
        "crm.vendedor like :vend and crm.data_hora >= :ini and crm.data_hora < :fim order by "
        "cadven.nome, crm.data_hora desc",
        {{"vend", kTexto}, {"ini", kTexto}, {"fim", kTexto}});
    // Read-only: its rows join three tables and there is no update table.
    ds.setReadOnly(true);
    // The label columns are as wide as their longest label: "_tipo" is 9 for "Instagram",
    // "_realizado" and "_descartado" are 3 for "Sim" and "Não".
    declara(ds, {texto("IDCRM", 36).obrigatorio(),
                 texto("CLIENTE", 7).obrigatorio(),
                 texto("VENDEDOR", 3),
                 texto("TIPO", 1),
                 texto("OBS", 3000),
                 data("VENCIMENTO").obrigatorio(),
                 valor("RETORNO"),
                 texto("REALIZADO", 1),
                 dataHora("DATA_HORA"),
                 texto("MOTIVO", 30),
                 inteiro("CONTROLE"),
                 inteiro("CADNOT_IC"),
                 texto("NOTA", 6),
                 dataHora("DATA"),
                 texto("LOJA", 2),
                 texto("VEND", 3),
                 data("DATA_CRIACAO"),
                 texto("DESCARTADO", 1),
                 texto("MOTIVO_DESCARTE", 80),
                 texto("_tipo", 9),
                 texto("_realizado", 3),
                 texto("_descartado", 3),
                 texto("NOME", 80),
                 texto("FONE1", 12),
                 texto("FONE2", 12),
                 texto("CIDADE", 100),
                 texto("_vendedor", 40)});
}

// One row per salesperson with the count of realized contacts for each reason. OUTROS counts only
// realized contacts with no reason, so a realized contact whose reason is not listed counts only
// in TOTAL REALIZADO. The window count runs over the grouped rows, so two codes sharing the name
// ANA show as "ANA (001)" and "ANA (007)". Rows come in descending order of realized contacts.
void defineCRM_Resumo(RemoteDataSet& ds) {
    consulta(
        ds,
        // A name two listed salespeople share is shown with each one's code.
        "select crm.vendedor, case when count(*) over (partition by cadven.nome) > 1 then "
        "cadven.nome || ' (' || crm.vendedor || ')' else cadven.nome end as \"_vendedor\", "
        "count(iif(crm.motivo = 'ANIVERSARIO' "
        "and crm.realizado = 'S',crm.idcrm,null)) as ANIVERSARIO, count(iif(crm.motivo = "
        "'EXPONTANEO'  and crm.realizado = 'S',crm.idcrm,null)) as EXPONTANEO, "
        "count(iif(crm.motivo = 'PÓS VENDA'  and crm.realizado = 'S',crm.idcrm,null)) as \"POS "
        "VENDA\", count(iif(crm.motivo = 'SUMIDA' and crm.realizado = 'S',crm.idcrm,null)) as "
        "SUMIDA, count(iif(crm.motivo IS NULL and crm.realizado = 'S',crm.idcrm,null)) as "
        "OUTROS, count(iif(crm.realizado = 'S',CRM.idcrm,null)) as \"TOTAL REALIZADO\", "
        "count(iif(crm.realizado = 'N',CRM.idcrm,null)) as \"EM ABERTO\", count(CRM.idcrm) as "
        "\"TOTAL GERAL\", SUM(CRM.RETORNO) as retorno from crm inner join cadcli on crm.cliente = "
        "cadcli.numero inner join cadven on crm.vendedor = cadven.numero where crm.vendedor like "
        ":vend and crm.data_hora >= :ini and crm.data_hora < :fim group by crm.vendedor, "
        "cadven.nome order by count(iif(crm.realizado = 'S',CRM.idcrm,null)) desc",
        {{"vend", kTexto}, {"ini", kTexto}, {"fim", kTexto}});
    ds.setReadOnly(true);
    // 46 is the name's 40 plus " (", a 3-character code and ")": 40 + 2 + 3 + 1.
    declara(ds, {texto("VENDEDOR", 3), texto("_vendedor", 46)});
    // The eight counts are centered integers declared in the SQL's order; names such as "POS
    // VENDA" match the quoted aliases as written.
    for (const char* contagem : {"ANIVERSARIO", "EXPONTANEO", "POS VENDA", "SUMIDA", "OUTROS",
                                 "TOTAL REALIZADO", "EM ABERTO", "TOTAL GERAL"})
        declara(ds, {inteiro(QString::fromUtf8(contagem)).centralizado()});
    // The percentage comes after the counts and before RETORNO, which sums the contacts' return
    // values.
    declara(ds, {moeda("PERC_REALIZADO").calculado().formato("#,##0.00%"), valor("RETORNO")});
}

// The salespeople with at least one contact and an e-mail, each listed once and sorted by name;
// the query has no parameters.
void defineListaVendedor(RemoteDataSet& ds) {
    consulta(
        ds,
        "select distinct crm.vendedor, cadven.nome from crm inner join cadven on crm.vendedor = "
        "cadven.numero where cadven.e_mail is not null order by cadven.nome",
        {});
    ds.setReadOnly(true);
    declara(ds, {texto("VENDEDOR", 3), texto("NOME", 40)});
}

// --- orders and their movements --------------------------------------------------------

// The orders with their customer, salesperson and last user; `filtro` picks them. An order
// whose customer or salesperson row is gone is listed all the same, with the mark in place of
// the name, so that staff can still move, print and track it.
QString sqlPedidos(const char* filtro) {
    // Both CASEs put the mark where the join found no customer or salesperson row. VALOR_BRUTO
    // adds the discount back to the stored value, so an order with valor 90 and desconto 10 lists
    // 100. The mark is substituted before the filter is appended, so only the fixed text is
    // scanned for placeholders, and the filter sits between WHERE and ORDER BY.
    return QStringLiteral(
               "SELECT o.loja, o.id, o.data, o.cliente as codcli, case when c.numero is null "
               "then '%1' else c.nome end as cliente, c.cpf, c.fone1, c.fone2, o.vend, case "
               "when v.numero is null then '%1' else v.nome end as vendedor, o.valor + "
               "o.desconto as valor_bruto, o.desconto, o.valor, o.status, o.venda, o.frete, "
               "o.observacao, o.kv_status, o.kv_idusuario, o.kv_data_hora, o.kv_obs_rapida, "
               "o.kv_tipo_frete, o.kv_rastreio, o.kv_chave_nfe, O.KV_CORREIOS_STATUS, u.nome as "
               "usuario FROM cadorc o left join cadven v on o.vend = v.numero left join cadcli c "
               "on o.cliente = c.numero left join kv_usuarios u on o.kv_idusuario = u.idusuario "
               "WHERE ")
               .arg(kSemCadastro) +
           QString::fromLatin1(filtro) +
           QStringLiteral(" ORDER by o.data desc,o.kv_data_hora desc");
}

// Every order with a status ("%": LIKE reads them all, and a NULL status matches nothing), or
// the orders of one status ("=", which the status index serves).
const char kTodosOsStatus[] = "o.kv_status like :status";
const char kUmStatus[] = "o.kv_status = :status";

// The status parameter is typed as text so the same parameter takes "%" or a code.
void defineCADORC(RemoteDataSet& ds) {
    // Stored with "1" and LIKE, which takes a code as well as "%"; the orders screen passes a
    // status code or "%" through DefineStatusPedidos, which picks the SQL that fits.
    consulta(ds, sqlPedidos(kTodosOsStatus), {{"status", kTexto, QStringLiteral("1")}});
    // Posts go to CADORC, with LOJA and ID flagged as the key of the row to write.
    ds.setUpdateTable(QStringLiteral("CADORC"));
    // The fields marked for reading only are the ones the joins or the sum supply (the names, CPF,
    // phones, user and VALOR_BRUTO), which are not columns of CADORC.
    declara(ds, {texto("LOJA", 2).chave().obrigatorio(),
                 inteiro("ID").chave().obrigatorio().centralizado(),
                 dataHora("DATA"),
                 texto("CODCLI", 7),
                 texto("CLIENTE", 80).leitura(),
                 texto("CPF", 11).leitura(),
                 texto("FONE1", 12).leitura(),
                 texto("FONE2", 12).leitura(),
                 texto("VEND", 3),
                 texto("VENDEDOR", 40).leitura(),
                 valor("DESCONTO").obrigatorio(),
                 valor("VALOR").obrigatorio(),
                 texto("STATUS", 2).obrigatorio(),
                 texto("VENDA", 6),
                 valor("FRETE"),
                 memo("OBSERVACAO"),
                 inteiro("KV_STATUS"),
                 inteiro("KV_IDUSUARIO"),
                 dataHora("KV_DATA_HORA"),
                 texto("KV_OBS_RAPIDA", 60),
                 inteiro("KV_TIPO_FRETE"),
                 texto("KV_RASTREIO", 20),
                 texto("USUARIO", 20).leitura(),
                 valor("VALOR_BRUTO").leitura(),
                 texto("KV_CHAVE_NFE", 60),
                 texto("KV_CORREIOS_STATUS", 100)});
}

// The key and the columns of a movement row.
void camposMovimento(RemoteDataSet& ds) {
    // Store, order number and movement type are flagged together as the key of a movement row,
    // both in qryKV_MOVORC and in the movement list.
    declara(ds, {texto("LOJA", 2).chave().obrigatorio(),
                 inteiro("CODIGO_ORCAMENTO").chave().obrigatorio(),
                 inteiro("TIPO").chave().obrigatorio()});
}

// Reads the movement of one type of one order of one store, with the order number and the type
// typed as integers.
void defineKV_MOVORC(RemoteDataSet& ds) {
    consulta(
        ds,
        "select * from KV_MOVORC where kv_movorc.loja = :loja and kv_movorc.codigo_orcamento = "
        ":codigo_orcamento and kv_movorc.tipo = :tipo",
        {{"loja", kTexto}, {"codigo_orcamento", kInteiro}, {"tipo", kInteiro}});
    ds.setUpdateTable(QStringLiteral("KV_MOVORC"));
    camposMovimento(ds);
    // IDUSUARIO is required here, where one movement is edited, and optional in the movement list.
    declara(ds, {inteiro("IDUSUARIO").obrigatorio(), dataHora("DATA_HORA"), memo("OBS")});
}

// The movements of the orders of the status in the parameter "status" that `filtro` picks.
QString sqlMovimentos(const QString& filtro) {
    // The user join is in the WHERE, so a movement whose user row is gone is not listed. Types 1
    // to 5 get a label and any other type gives NULL. The filter follows the status condition and
    // comes before ORDER BY, so it must be empty or start with " and"; rows come by order number,
    // newest movement first.
    return QStringLiteral(
               "SELECT m.*,u.nome, case m.tipo when 1 then 'Pedido Pago' when 2 then 'Pedido "
               "Separado' when 3 then 'Pedido Faturado' when 4 then 'Pedido Enviado' when 5 "
               "then 'Pedido Finalizado' end as Status_ FROM kv_movorc m inner join cadorc o on "
               "m.loja = o.loja and m.codigo_orcamento = o.id, kv_usuarios u WHERE U.idusuario "
               "= m.idusuario and o.kv_status like :status") +
           filtro + QStringLiteral(" ORDER by m.codigo_orcamento,m.data_hora desc");
}

// Firebird takes at most 1,500 values in one IN list.
constexpr qsizetype kValoresPorLista = 1000;

} // namespace

// The movements of the given orders, still limited by the status parameter, which the returned SQL
// keeps.
QString SqlListaMovOrc(const QList<ChavePedido>& pedidos) {
    // No order: a condition on the key that reads nothing.
    if (pedidos.isEmpty())
        return sqlMovimentos(QStringLiteral(" and m.loja is null"));
    // Groups the order numbers by store; the map yields the stores in key order and keeps each
    // store's numbers in the order given, duplicates included.
    QMap<QString, QStringList> porLoja;
    for (const ChavePedido& pedido : pedidos)
        porLoja[pedido.loja].append(QString::number(pedido.id));
    QStringList condicoes;
    for (auto loja = porLoja.cbegin(); loja != porLoja.cend(); ++loja) {
        // Each store's numbers go in lists of at most 1,000: 2,500 numbers of one store give three
        // conditions, of 1,000, 1,000 and 500; mid takes whatever is left for the last one.
        for (qsizetype i = 0; i < loja->size(); i += kValoresPorLista) {
            // The store is written as an SQL literal; the order numbers are integers and go in as
            // digits.
            condicoes.append(
                QStringLiteral("(m.loja = %1 and m.codigo_orcamento in (%2))")
                    .arg(LiteralSQL(loja.key()), loja->mid(i, kValoresPorLista).join(u',')));
        }
    }
    // The alternatives are joined by " or " inside one pair of parentheses, so the OR cannot
    // escape the status condition that comes before it.
    return sqlMovimentos(QStringLiteral(" and (") + condicoes.join(QStringLiteral(" or ")) + u')');
}

// No order limit: every movement of every order whose status matches the parameter.
QString SqlListaMovOrcDoStatus() {
    return sqlMovimentos(QString());
}

// The update table and key are the same as qryKV_MOVORC's, so a movement edited in the list posts
// to KV_MOVORC.
void DeclaraListaMovOrc(RemoteDataSet& ds) {
    // Stored with "1", like qryCADORC, for every movement of the status; the orders screen
    // names the orders whose movements it shows.
    consulta(ds, SqlListaMovOrcDoStatus(), {{"status", kTexto, QStringLiteral("1")}});
    ds.setUpdateTable(QStringLiteral("KV_MOVORC"));
    camposMovimento(ds);
    // NOME and STATUS_ come from the user join and the CASE, so they are for reading only; STATUS_
    // is 17 wide, the length of "Pedido Finalizado".
    declara(ds, {inteiro("IDUSUARIO"), dataHora("DATA_HORA"), memo("OBS"),
                 texto("NOME", 20).leitura(), texto("STATUS_", 17).leitura()});
}

namespace {

// --- one order for the print roads -----------------------------------------------------

void definePrintCADORC(RemoteDataSet& ds) {
    // The order prints also when its customer or salesperson row is gone: the customer's
    // columns are then empty (NUMERO too) and the salesperson's name is the mark.
    consulta(ds,
             QStringLiteral("SELECT CADORC.*, C.*, CASE WHEN V.numero IS NULL THEN '%1' ELSE "
                            "V.nome END AS VENDEDORA FROM CADORC LEFT JOIN CADCLI C ON "
                            "CADORC.cliente = C.numero LEFT JOIN CADVEN V ON CADORC.vend = "
                            "V.numero WHERE cadorc.loja = :LOJA and cadorc.id = :ORCAMENTO")
                 .arg(kSemCadastro),
             {{"LOJA", kTexto}, {"ORCAMENTO", kTexto}});
    // Read-only; it reads one order for printing and never writes.
    ds.setReadOnly(true);
    // The order's columns.
    declara(ds, {texto("LOJA", 2).chave().obrigatorio(),
                 inteiro("ID").chave().obrigatorio(),
                 dataHora("DATA"),
                 texto("CLIENTE", 7),
                 texto("NOME_CLIENTE", 60),
                 texto("VEND", 3),
                 texto("FREE", 3),
                 valor("DESCONTO").obrigatorio(),
                 real("PECV").obrigatorio(),
                 real("PECT").obrigatorio(),
                 valor("VALOR").obrigatorio(),
                 texto("PRAZO", 2),
                 texto("OPERADOR", 4).obrigatorio(),
                 texto("TABELA", 2),
                 real("PERDESC").obrigatorio(),
                 texto("STATUS", 2).obrigatorio(),
                 texto("VENDA", 6),
                 texto("CUPOM_FISC", 6),
                 texto("COO_FISCAL_VINCULADO", 6),
                 inteiro("SEQUENCIA"),
                 texto("IMPRESSO", 1),
                 inteiro("ID_ORC").obrigatorio(),
                 inteiro("ID_PREVENDA").obrigatorio(),
                 texto("TIPO", 1),
                 texto("CGC_CPF", 14),
                 texto("SEQUENCIAL_ECF", 3),
                 texto("GERAR_LOG_PAFECF", 1).obrigatorio(),
                 valor("FRETE"),
                 valor("SEGURO"),
                 valor("OUTROS"),
                 memo("OBSERVACAO"),
                 texto("GUID", 36),
                 inteiro("KV_STATUS"),
                 inteiro("KV_IDUSUARIO"),
                 dataHora("KV_DATA_HORA"),
                 texto("KV_OBS_RAPIDA", 60),
                 inteiro("KV_TIPO_FRETE"),
                 texto("KV_RASTREIO", 20)});
    // The customer's columns; its LOJA comes back renamed LOJA_1.
    declara(ds, {texto("NUMERO", 7),
                 texto("NOME", 80),
                 texto("CPF", 11),
                 dataHora("DATANASC"),
                 texto("ENDERES", 80),
                 texto("BAIRRO", 20),
                 texto("VENDEDOR", 3),
                 texto("CEP", 8),
                 texto("FONE1", 12),
                 texto("FONE2", 12),
                 texto("PAI", 35),
                 texto("MAE", 35),
                 texto("CIDADE", 100),
                 texto("UF", 2),
                 texto("FAX", 12),
                 texto("CONTATO", 80),
                 texto("CLASSE", 1),
                 texto("CGC", 14),
                 texto("INSC", 17),
                 texto("FANTASIA", 30),
                 texto("CARTIND", 15),
                 dataHora("DACERTO"),
                 texto("MANEQUIN", 2),
                 texto("SAPATO", 2),
                 texto("SEXO", 2),
                 memo("OBS"),
                 memo("COM"),
                 dataHora("ULT_COM"),
                 real("VALORCOMP"),
                 dataHora("ULT_TEL"),
                 inteiro("OPTELMAR"),
                 dataHora("DATCAD"),
                 texto("ULT_LOJA", 2),
                 dataHora("ULTIATUA"),
                 texto("ESTCIVIL", 2),
                 texto("CONJ", 30),
                 texto("E_MAIL", 50),
                 dataHora("DCONJ"),
                 dataHora("DCAS"),
                 dataHora("ANIVP"),
                 dataHora("ANIVM"),
                 texto("LOJA_1", 2),
                 texto("ENVIAR", 1),
                 texto("COBRANCA", 80),
                 texto("PRONOME", 40),
                 texto("PROEND", 50),
                 texto("PROBAIRRO", 40),
                 texto("PROCEP", 8),
                 texto("PROCIDADE", 40),
                 texto("PROUF", 2),
                 texto("PROTEL", 12),
                 texto("PROCEL", 12),
                 texto("PRORG", 11),
                 texto("PROCPF", 11),
                 texto("EXCLUSIVIDADE", 1),
                 texto("INSCRICAO_MUNICIPAL", 20),
                 texto("FIDELIDADE_USAR", 1),
                 texto("FIDELIDADE_CODIGO_CARTAO", 40),
                 dataHora("FIDELIDADE_DATA_INICIO"),
                 texto("ETIQUETA_CODIGO_BARRAS", 60),
                 inteiro("CODIGO_PAIS"),
                 texto("TRANSPORTADORA", 3),
                 real("COMISSAO"),
                 texto("CODIGO_ECOMMERCE", 20),
                 texto("FREELANCER", 3),
                 texto("INSCRICAO_SUFRAMA", 9),
                 texto("FAVORITO", 1),
                 texto("PALAVRAS_CHAVE", 250),
                 texto("INSTAGRAM", 40)});
    // The salesperson's name.
    declara(ds, {texto("VENDEDORA", 40)});
}

// The discount is the item total times the order's percentage: a total of 200 at 10 gives 20
// discount and 180 net. POS_GRADE 1 to 9 pick t1 to t9 and 0 picks t0. When the product is gone,
// its grid code is NULL, so the AGRADE join finds nothing and the size stays NULL. The inner join
// means an item whose order row is gone is not read. Items come by item number.
void definePrintCADIORC(RemoteDataSet& ds) {
    // An item's discount is its share of the order's percentage; its size label is the grid
    // column its position names. Every item the order stores prints, with what its own row
    // holds: a product, colour or grid row that is gone leaves the mark in its place (the size
    // of a missing product stays empty, its grid being unknown).
    consulta(
        ds,
        QStringLiteral(
            "SELECT CADIORC.*, CASE WHEN APROD.cod IS NULL THEN '%1' ELSE APROD.codcom END AS "
            "codcom, CASE WHEN CADVAR.numero IS NULL THEN '%1' ELSE CADVAR.nome END AS VARIACAO, "
            "CADORC.perdesc, CADIORC.valor_total / 100 * CADORC.perdesc as desconto, "
            "CADIORC.valor_total - (CADIORC.valor_total / 100 * CADORC.perdesc) AS valor_liquido, "
            "CASE WHEN APROD.cod IS NOT NULL AND AGRADE.cod IS NULL THEN '%2' ELSE case "
            "CADIORC.pos_grade when 1 then agrade.t1 when 2 then agrade.t2 when 3 then agrade.t3 "
            "when 4 then agrade.t4 when 5 then agrade.t5 when 6 then agrade.t6 when 7 then "
            "agrade.t7 when 8 then agrade.t8 when 9 then agrade.t9 when 0 then agrade.t0 end END "
            "as Tam FROM CADIORC INNER JOIN CADORC ON CADIORC.loja = CADORC.loja AND "
            "CADIORC.codigo_orcamento = CADORC.id LEFT JOIN APROD ON CADIORC.cod = APROD.cod "
            "LEFT JOIN CADVAR ON CADIORC.cor = CADVAR.numero LEFT JOIN AGRADE ON AGRADE.cod = "
            "APROD.grade WHERE CADIORC.loja = :LOJA AND CADIORC.codigo_orcamento = "
            ":CODIGO_ORCAMENTO ORDER BY CADIORC.num_item")
            .arg(kSemCadastro, kSemGrade),
        {{"LOJA", kTexto}, {"CODIGO_ORCAMENTO", kInteiro}});
    ds.setReadOnly(true);
    // Includes the columns the SELECT computes (PERDESC, DESCONTO, VALOR_LIQUIDO, CODCOM,
    // VARIACAO, TAM) after CADIORC's own.
    declara(ds, {texto("LOJA", 2).chave().obrigatorio(),
                 inteiro("CODIGO_ORCAMENTO").chave().obrigatorio(),
                 texto("CODI", 8).chave().obrigatorio(),
                 texto("VENDA_TROCA", 1).chave().obrigatorio(),
                 texto("COD", 4),
                 texto("COR", 2).obrigatorio(),
                 valor("PRECO").obrigatorio(),
                 valor("CUSTO").obrigatorio(),
                 real("QTDE").obrigatorio(),
                 texto("POS_GRADE", 1).obrigatorio(),
                 dataHora("DATA_INCLUSAO"),
                 inteiro("NUM_ITEM"),
                 texto("DESCRICAO_PRODUTO", 100),
                 texto("TP_ICMS", 1),
                 texto("UNID", 3),
                 inteiro("ID_ORC"),
                 valor("VALOR_TOTAL"),
                 real("PESO"),
                 real("PERDESC"),
                 valor("DESCONTO"),
                 valor("VALOR_LIQUIDO"),
                 texto("CODCOM", 20),
                 texto("VARIACAO", 40),
                 texto("TAM", 9)}); // a grid's label, or the mark of a missing grid
}

// The one store the receipt header prints, by its number; read-only.
void definePrintCADLOJ(RemoteDataSet& ds) {
    consulta(
        ds,
        "SELECT L.numero, L.nome, L.enderes, L.numres, L.bairro, L.cidade, L.uf, L.cgc, L.cep, "
        "L.rsocial, L.fone1 FROM CADLOJ L WHERE L.numero = :LOJA",
        {{"LOJA", kTexto}});
    ds.setReadOnly(true);
    declara(ds, {texto("NUMERO", 2).chave().obrigatorio(), texto("NOME", 40).obrigatorio(),
                 texto("ENDERES", 60), texto("NUMRES", 5), texto("BAIRRO", 22), texto("CIDADE", 30),
                 texto("UF", 2), texto("CGC", 14), texto("CEP", 8), texto("RSOCIAL", 40),
                 texto("FONE1", 12)});
}

// Only the order's key, its XML as a blob and the NF-e key, so posting the XML does not write the
// rest of the order.
void defineXML_CADORC(RemoteDataSet& ds) {
    consulta(ds,
             "SELECT O.loja, O.id, O.kv_xml, O.kv_chave_nfe FROM CADORC O WHERE O.loja = :LOJA AND "
             "O.id = :ID",
             {{"LOJA", kTexto}, {"ID", kTexto}});
    // No key flags: the order's primary key, as the server reports it, identifies the row.
    ds.setUpdateTable(QStringLiteral("CADORC"));
    // LOJA and ID are required so a posted row always carries the key the server uses to find it.
    declara(ds, {texto("LOJA", 2).obrigatorio(), inteiro("ID").obrigatorio(), binario("KV_XML"),
                 texto("KV_CHAVE_NFE", 60)});
}

// --- customer wallet -------------------------------------------------------------------

void defineCarteira(RemoteDataSet& ds) {
    // Each customer of the salesperson with the sales notes of the last 90 days and the last
    // CRM contact.
    consulta(
        ds,
        "select c.numero, c.nome, c.cpf, c.datanasc, c.enderes, c.bairro, c.vendedor "
        "codvendedor, c.cep, c.fone1, c.fone2, c.cidade, c.uf, c.classe, c.manequin, c.sapato, "
        "c.e_mail, c.favorito, c.palavras_chave, c.instagram, cadven.nome vendedor, "
        "x.ultimo_crm, r.total, r.tickets, r.ultima_compra from cadcli c left join( select "
        "cn.clie, sum(cn.valo) total, count(cn.nota) tickets, max(cn.data) ultima_compra from "
        "cadnot cn where cn.data >= (select date 'Now' - 90 from rdb$database) group by 1 )r on "
        "r.clie = c.numero left join( select crm.cliente, max(crm.data_hora) as ultimo_crm from "
        "crm group by 1 ) x on c.numero = x.cliente inner join cadven on c.vendedor = "
        "cadven.numero where (c.classe <> '9') and (c.vendedor is not null) and c.vendedor like "
        ":vendedor order by c.vendedor, r.total desc",
        {{"vendedor", kTexto, QStringLiteral("000")}});
    // The salesperson code is matched with LIKE and stored as "000". Class '9' is left out, and so
    // is a NULL class, because "<>" with NULL is not true. The left joins keep customers with no
    // sale in 90 days or no contact, with NULL totals and dates. The inner join on CADVEN drops
    // customers whose salesperson row is gone.
    ds.setReadOnly(true);
    declara(ds, {texto("NUMERO", 7).chave().obrigatorio(),
                 texto("NOME", 80).obrigatorio(),
                 texto("CPF", 11),
                 dataHora("DATANASC"),
                 texto("ENDERES", 80),
                 texto("BAIRRO", 20),
                 texto("CODVENDEDOR", 3),
                 texto("CEP", 8),
                 texto("FONE1", 12),
                 texto("FONE2", 12),
                 texto("CIDADE", 100),
                 texto("UF", 2),
                 texto("CLASSE", 1),
                 texto("MANEQUIN", 2),
                 texto("SAPATO", 2),
                 texto("E_MAIL", 50),
                 texto("FAVORITO", 1),
                 texto("PALAVRAS_CHAVE", 250),
                 texto("INSTAGRAM", 40),
                 texto("VENDEDOR", 40),
                 dataHora("ULTIMO_CRM"),
                 real("TOTAL").formato("R$ #,##0.00"),
                 inteiro("TICKETS"),
                 dataHora("ULTIMA_COMPRA")});
}

// Wires a handler of the data module to a dataset event.
template <typename Tratador> std::function<void(RemoteDataSet&)> liga(TDM* dm, Tratador tratador) {
    // The handler captures the module pointer and the member-function pointer by value and calls
    // that member on that module with the dataset that raised the event.
    return [dm, tratador](RemoteDataSet& ds) { (dm->*tratador)(ds); };
}

} // namespace

// Shared by the login and the user register; only the register flags IDUSUARIO as key.
void DeclaraCamposUsuario(RemoteDataSet& ds, bool comChave) {
    // A local copy, so chave() below changes only this declaration.
    Campo id = inteiro(QStringLiteral("IDUSUARIO")).obrigatorio();
    if (comChave)
        id.chave();
    declara(ds, {id, texto(QStringLiteral("NOME"), 20).obrigatorio(),
                 texto(QStringLiteral("SENHA"), 12).obrigatorio()});
    // One single-character field per right flag, between SENHA and INATIVO, in the order
    // FlagsDeDireito gives them.
    for (const QString& flag : FlagsDeDireito())
        declara(ds, {texto(flag, 1)});
    // The database keeps the time of the last change: the client never writes it.
    declara(ds, {texto(QStringLiteral("INATIVO"), 1),
                 dataHora(QStringLiteral("ULTIMA_ATUALIZACAO")).leitura()});
}

// Each dataset gets its SQL and fields before its handlers are attached. The print datasets and
// qryCarteira get no handlers, being read-only.
void TDM::CriaDatasets() {
    defineLogin(qryLogin);
    defineUsuarios(qryUsuarios);
    qryUsuarios.afterInsert = liga(this, &TDM::qryUsuariosAfterInsert);
    qryUsuarios.beforePost = liga(this, &TDM::qryUsuariosBeforePost);
    qryUsuarios.afterPost = liga(this, &TDM::qryUsuariosAfterPost);
    qryUsuarios.beforeDelete = liga(this, &TDM::qryUsuariosBeforeDelete);

    defineCRM(qryCRM);
    defineCRM_Resumo(qryCRM_Resumo);
    qryCRM_Resumo.onCalcFields = liga(this, &TDM::qryCRM_ResumoCalcFields);
    defineListaVendedor(qryListaVendedor);

    defineCADORC(qryCADORC);
    qryCADORC.afterPost = liga(this, &TDM::qryCADORCAfterPost);
    defineKV_MOVORC(qryKV_MOVORC);
    qryKV_MOVORC.afterPost = liga(this, &TDM::qryKV_MOVORCAfterPost);
    DeclaraListaMovOrc(qryListaMovOrc);
    qryListaMovOrc.afterPost = liga(this, &TDM::qryListaMovOrcAfterPost);

    // The three print datasets are what the receipt road opens together: the order, its items and
    // its store.
    definePrintCADORC(qryPrintCADORC);
    definePrintCADIORC(qryPrintCADIORC);
    definePrintCADLOJ(qryPrintCADLOJ);
    defineXML_CADORC(qryXML_CADORC);
    qryXML_CADORC.afterPost = liga(this, &TDM::qryXML_CADORCAfterPost);

    defineCarteira(qryCarteira);
}

// Switches the orders list between every status and one status, and gives the movement list the
// same value.
void TDM::DefineStatusPedidos(const QVariant& status) {
    // Only the exact text "%" selects every status; any other value is read as an integer, so "3"
    // gives 3 and a non-numeric text gives 0.
    const bool todos = status.toString() == QStringLiteral("%");
    // The SQL is replaced before the loop, so the value below goes to the parameter of the text
    // that will run.
    qryCADORC.setSql(sqlPedidos(todos ? kTodosOsStatus : kUmStatus));
    // The movement list keeps its LIKE condition, and an integer given to it matches the same
    // status as "=".
    for (RemoteDataSet* ds : {&qryListaMovOrc, &qryCADORC}) {
        Param& parametro = ds->paramByName(QStringLiteral("status"));
        if (todos)
            parametro.setAsString(QStringLiteral("%"));
        else
            parametro.setAsInteger(status.toInt());
    }
}
