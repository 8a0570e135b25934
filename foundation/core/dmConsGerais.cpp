/*
 * Builds the shared look-up queries on one connection, wraps them in models for the screens and
 * opens them for the logged user. The constructor works in stages: it creates the queries,
 * attaches the before-open hooks, creates the models, sets the user parameters and only then
 * opens, because the SQL that runs depends on all the earlier stages. User restrictions reach the
 * queries in two ways, as the CODUSU parameters set by defineParametrosUsuario and as macros that
 * hooks rebuild at each open. ReabreParaUsuario repeats just the user-dependent part after
 * gCodUsuario and gAdministrador have changed.
 */
#include "dmConsGerais.h"

#include "FuncoesQuery.h"
#include "VarGlobais.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "MemTable.h"
#include "Query.h"
#include "uDMConexoes.h"

using corvane::db::Dataset;
using corvane::db::DatasetModel;
using corvane::db::MemTable;
using corvane::db::Query;

// The constructor does not set this pointer, so whoever creates the module assigns it. The
// destructor clears it.
TdmConsultasGerais* dmConsultasGerais = nullptr;

namespace {

// A macro activated with an empty value contributes nothing.
void desativaMacroVazia(Query& q, const QString& nome)
{
    // A query without this macro is left alone, and a value of blanks counts as empty. The helper
    // only switches off: nothing here makes the macro active again.
    if (auto* m = q.macros().find(nome); m && m->active() && m->value().trimmed().isEmpty())
        m->setActive(false);
}

// Changes only the text for display. Code that reads the field for editing gets the stored digits,
// and an empty value stays empty instead of becoming "()-". The tipo codes are those of
// FormataCampo.
void exibeFormatado(Query* q, const char* campo, int tipo)
{
    q->declareField(QString::fromLatin1(campo)).setGetText([tipo](const corvane::db::Field& f, bool display) {
        const QString v = f.asString();
        return display && !v.isEmpty() ? FormataCampo(v, tipo) : v;
    });
}

} // namespace

// Without a valid connection the module uses the one of dmConexoes, which must then already exist.
// The query and model members have no initial value in the class, so none may be used before its
// assignment in this body.
TdmConsultasGerais::TdmConsultasGerais(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner)
    , fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmConsultasGerais"));

    // The condition 1=1 keeps the WHERE valid both when the macro is off and when it holds a
    // fragment beginning with AND. The other queries written this way rely on the same trick.
    qryBancos = consulta("qryBancos", QStringLiteral("SELECT `código`, nome, id, ATIVO FROM TABBANCOS "
                                                     "WHERE 1=1 &MACROPESQUISA ORDER BY NOME"));
    qryBancos->declareField(QStringLiteral("código")).setDisplayLabel(QStringLiteral("Código")).setTag(1);
    qryBancos->declareField(QStringLiteral("nome")).setDisplayLabel(QStringLiteral("Banco")).setTag(1);

    // A null :CODUSU lifts the user condition and lists the active sellers of all users. The
    // IFNULL calls matter because CONCAT gives NULL as soon as one part is NULL: a seller without
    // a matching company still shows as "NAME - ".
    QVendedores = consulta(
        "QVendedores",
        QStringLiteral("SELECT DISTINCT V.CODVENDEDOR, V.NOMEVENDEDOR, V.CREDITO, V.CODVEI, V.CODEMP, V.CODDEP, "
                       "V.EMAIL, V.CONTROLACREDITO, "
                       "CONCAT(IFNULL(V.NOMEVENDEDOR, ''), ' - ', IFNULL(E.NOME_FANTASIA, '')) AS VENDEMP "
                       "FROM V_VENDEDORES V LEFT JOIN EMPRESA E ON E.CODEMP = V.CODEMP "
                       "WHERE V.ATIVO = 'S' AND (:CODUSU IS NULL OR V.CODUSU = :CODUSU) &FILTROCOND "
                       "ORDER BY V.NOMEVENDEDOR"));

    // The sort uses the combined text, so cities with the same name follow each other by state.
    QCidade = consulta("QCidade", QStringLiteral("SELECT CODIGO, CAST(CONCAT(CIDADE, ' - ', UF) AS CHAR(105)) AS CIDADE, "
                                                 "UF FROM TABCIDADE WHERE 1=1 &FILTROCOND ORDER BY CIDADE"));
    // The CASE has no ELSE, so a unit other than H, C, L or O leaves DESCUNIDCULTURA null.
    QCulturas = consulta("QCulturas",
                         QStringLiteral("SELECT CODCULTURA, NOMECULTURA, UNIDCULTURA, PARPOTMEDIO, PARPOTALTO, ATIVO, "
                                        "CASE UNIDCULTURA WHEN 'H' THEN 'Hectares' WHEN 'C' THEN 'Cabeças' "
                                        "WHEN 'L' THEN 'Litros/dia' WHEN 'O' THEN 'Outros' END AS DESCUNIDCULTURA "
                                        "FROM TABCULTURA WHERE ATIVO = 1 &FILTROCOND ORDER BY NOMECULTURA"));
    QMarcas = consulta("QMarcas", QStringLiteral("SELECT ID, MARCA, FABRICANTE, ATIVO FROM TABMARCAS "
                                                 "WHERE ATIVO = 1 ORDER BY MARCA"));
    qModelos = consulta("qModelos", QStringLiteral("SELECT ID, MARCA, MODELO, CODFINAME, CLAFISCAL, CODTIPOEQUIP "
                                                   "FROM TABMODELOS WHERE ATIVO = 1 AND MARCA = :ID &FILTROCOND "
                                                   "ORDER BY MODELO"));
    // Makes this the detail list of QMarcas: :ID carries the name of the brand's key field. Having
    // a master also keeps the query out of the general opening loop at the end of the constructor.
    qModelos->setMaster(QMarcas);
    // Unlike qModelos this list follows no master. Each null parameter lifts its own condition, so
    // brand and equipment type can be filtered separately, together or not at all.
    qryModelo = consulta("qryModelo",
                         QStringLiteral("SELECT ID, MARCA, MODELO, CODFINAME, CLAFISCAL, CODTIPOEQUIP FROM TABMODELOS "
                                        "WHERE ATIVO = 1 AND (:MARCA IS NULL OR MARCA = :MARCA) "
                                        "AND (:CODTIPOEQUIP IS NULL OR CODTIPOEQUIP = :CODTIPOEQUIP) ORDER BY MODELO"));
    qrySerieVersao = consulta("qrySerieVersao",
                              QStringLiteral("SELECT CODMODVERSAO, CODMODELO, VERSAO, DETALHES FROM TABMODELOVERSAO "
                                             "WHERE ATIVO = 1 AND (:CODMODELO IS NULL OR CODMODELO = :CODMODELO) "
                                             "ORDER BY VERSAO"));
    QTipoEquip = consulta("QTipoEquip", QStringLiteral("SELECT CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO "
                                                       "FROM TABTIPOEQUIP WHERE 1=1 &FILTROCOND ORDER BY NOMETIPOEQUIP"));

    // Three macros combine here: ATIVO has a default, FILTROBUSCA is for a search, and
    // CONDICAOUSUARIO is filled by the before-open hook.
    qCliente = consulta("qCliente",
                        QStringLiteral("SELECT CODCLI, NOMECLI, ENDCOBCLI, BAIRROCOBCLI, CEPCOBCLI, CODCIDADE, "
                                       "MUNICCOBCLI, UFCOBCLI, CLIENTEEFET, CPF, CNPJ, FISJUR, EMAILCOBCLI, emailalt, "
                                       "POSSUIEMAIL, FONECOBCLI, CELCOBCLI, RECSMS, CODVENDEDOR, CODEMP, TIPO, ATIVO "
                                       "FROM TABCLIENTE WHERE 1=1 &ATIVO &CONDICAOUSUARIO &FILTROBUSCA "
                                       "ORDER BY NOMECLI"));
    // The list shows active customers unless code changes this macro.
    qCliente->macro(QStringLiteral("ATIVO")).setValue(QStringLiteral("AND ATIVO = 'S'"));
    // Off from the start, so that the first opening runs without a search condition.
    qCliente->macro(QStringLiteral("FILTROBUSCA")).setActive(false);

    // Left closed at creation; CarregaComboCampoCliente opens it.
    qCamposPesquisaCliente =
        consulta("qCamposPesquisaCliente",
                 QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DESCCAMPO FROM V_CAMPOS_PESQUISA "
                                "WHERE TABLE_NAME = 'TABCLIENTE' ORDER BY COLUMN_NAME"),
                 false);
    qMotivoVisita = consulta("qMotivoVisita", QStringLiteral("SELECT CODMOT, DESMOT, ATIVO FROM TABMOTIVOVISITA "
                                                             "WHERE 1=1 &FILTROCOND ORDER BY DESMOT"));
    // Rows of type 'T' come along with whatever type is asked for: :TIPO = 'V' returns the 'V' and
    // the 'T' rows. A null :TIPO returns all of them.
    qStatus = consulta("qStatus", QStringLiteral("SELECT ID, DESCRICAO, DIASLIM, TIPSTATUS, CONCLUIDO, PADRAO "
                                                 "FROM TABSTATUS WHERE (:TIPO IS NULL OR TIPSTATUS = :TIPO "
                                                 "OR TIPSTATUS = 'T') ORDER BY DESCRICAO"));
    qRegiao = consulta("qRegiao", QStringLiteral("SELECT CODREGIAO, DESREGIAO, CODVENDEDOR FROM TABREGIAO "
                                                 "ORDER BY DESREGIAO"));
    qDepartamento = consulta("qDepartamento", QStringLiteral("SELECT CODDEP, DESDEP FROM TABDEPARTAMENTO ORDER BY CODDEP"));
    // The required mark is what the before-post check installed by preparaEditavel tests.
    qDepartamento->declareField(QStringLiteral("DESDEP")).setRequired(true).setDisplayLabel(QStringLiteral("Descrição"));
    preparaEditavel(qDepartamento, QStringLiteral("TABDEPARTAMENTO"), QStringLiteral("CODDEP"));

    // The inner joins keep only users who hold the resource with value 'S' and have a filled
    // e-mail. A user with two such addresses appears in two rows.
    qryRespCadastro = consulta(
        "qryRespCadastro",
        QStringLiteral("SELECT U.CODUSU, U.NOMECOMPUSU, E.EMAIL FROM TABUSURECURSO R "
                       "INNER JOIN TABUSUARIO U ON U.CODUSU = R.CODUSU "
                       "INNER JOIN TABUSUEMAIL E ON E.CODUSU = U.CODUSU "
                       "WHERE R.RECURSO = 'RECNOTIFCLIPEND' AND R.VALOR = 'S' AND IFNULL(E.EMAIL, '') <> '' "
                       "ORDER BY U.NOMECOMPUSU"));
    // The inner join limits the list to companies linked to the user, while the left join keeps a
    // company whose city code finds no city.
    qryEmpresa = consulta(
        "qryEmpresa",
        QStringLiteral("SELECT E.CODEMP, E.NOME, E.NOME_FANTASIA, E.CNPJ, E.INSCRICAO_ESTADUAL, E.ENDERECO, E.BAIRRO, "
                       "E.CEP, E.CODCIDADE, C.CIDADE, C.UF, E.TELEFONE1, E.TELEFONE2, E.CELULAR, E.EMAIL, E.SITE, "
                       "E.SEGMENTO, E.MARCAVND, E.LOGOTIPOBMP FROM EMPRESA E "
                       "INNER JOIN TABUSUEMP UE ON UE.CODEMP = E.CODEMP "
                       "LEFT JOIN TABCIDADE C ON C.CODIGO = E.CODCIDADE "
                       "WHERE UE.CODUSU = :CODUSU ORDER BY E.NOME"));
    // Type 0 splits a number after four digits and type 4 after five: "1122223333" shows as
    // "(11)2222-3333" and "11922223333" as "(11)92222-3333".
    exibeFormatado(qryEmpresa, "CNPJ", 3);
    exibeFormatado(qryEmpresa, "CEP", 1);
    exibeFormatado(qryEmpresa, "TELEFONE1", 0);
    exibeFormatado(qryEmpresa, "TELEFONE2", 0);
    exibeFormatado(qryEmpresa, "CELULAR", 4);
    // DISTINCT is needed because a user linked to two companies of one group would otherwise see
    // that group twice.
    qryGrupoEmpresa = consulta(
        "qryGrupoEmpresa",
        QStringLiteral("SELECT DISTINCT G.CODGRUPO, G.NOMEGRUPO FROM TABGRPEMPRESA G "
                       "INNER JOIN TABEMPRESAGRUPO EG ON EG.CODGRUPO = G.CODGRUPO "
                       "INNER JOIN TABUSUEMP UE ON UE.CODEMP = EG.CODEMP "
                       "WHERE G.ATIVO = 1 AND UE.CODUSU = :CODUSU ORDER BY G.NOMEGRUPO"));

    qryMotivoPerda = consulta("qryMotivoPerda", QStringLiteral("SELECT CODMOTPERDA, DESMOTPERDA, TELEMARKETING "
                                                               "FROM TABMOTPERDA ORDER BY TELEMARKETING, DESMOTPERDA"));
    preparaEditavel(qryMotivoPerda, QStringLiteral("TABMOTPERDA"), QStringLiteral("CODMOTPERDA"));
    qryCliIndicaCategoria = consulta("qryCliIndicaCategoria", QStringLiteral("SELECT CODCATEGORIA, CATEGORIA "
                                                                             "FROM TABCLIENTEINDICACATEGORIA "
                                                                             "ORDER BY CATEGORIA"));
    qryMotCrescimento = consulta("qryMotCrescimento", QStringLiteral("SELECT CODIGO, DESCRICAO FROM tabmotivocrescimento "
                                                                     "ORDER BY DESCRICAO"));
    qryTipoContato = consulta("qryTipoContato", QStringLiteral("SELECT CODIGO, DESCRICAO, CATEGORIA, ATIVO "
                                                               "FROM TABTIPOCONTATO ORDER BY DESCRICAO"));
    qryTipoContato->declareField(QStringLiteral("DESCRICAO")).setRequired(true).setDisplayLabel(QStringLiteral("Descrição"));
    preparaEditavel(qryTipoContato, QStringLiteral("TABTIPOCONTATO"), QStringLiteral("CODIGO"));
    qryTipoContatoVisitas = consulta("qryTipoContatoVisitas",
                                     QStringLiteral("SELECT CODIGO, DESCRICAO, CATEGORIA FROM TABTIPOCONTATO "
                                                    "WHERE CATEGORIA IN ('P', 'V', 'C') ORDER BY DESCRICAO"));
    qryTipoCliente = consulta("qryTipoCliente", QStringLiteral("SELECT CODTIPOCLIENTE, DESCRICAO, AGRICULTOR, ATIVO "
                                                               "FROM TABTIPOCLIENTE WHERE ATIVO = 1 ORDER BY DESCRICAO"));
    qryRotas = consulta("qryRotas", QStringLiteral("SELECT B.CODROTA, B.NOMEROTA, B.CODVENDEDOR FROM TABROTAS B "
                                                   "WHERE B.ATIVO = 1 &CONDICAOUSUARIO ORDER BY B.NOMEROTA"));
    qryIndSatPesquisa = consulta("qryIndSatPesquisa", QStringLiteral("SELECT CODINDSATPESQ, DESCRICAO, CODDEP, "
                                                                     "PONTUACAOMAX FROM TABINDSATPESQUISA "
                                                                     "ORDER BY DESCRICAO"));
    qryIndSatIndice = consulta("qryIndSatIndice", QStringLiteral("SELECT CODINDSAT, DESCRICAO FROM TABLORIMET "
                                                                 "ORDER BY CODINDSAT"));
    // It has no SQL yet, so it must stay out of the opening loop.
    qryAux = consulta("qryAux", QString(), false);
    criaConsultasRelatorios();

    // A fixed list in memory, with the same codes as PotenciaisCompra but descriptions in
    // capitals. It needs no database and takes no part in the opening loop.
    memPotencial = new MemTable(this);
    memPotencial->setObjectName(QStringLiteral("memPotencial"));
    memPotencial->addField(QStringLiteral("CODIGO"), QMetaType::QString, 1);
    memPotencial->addField(QStringLiteral("DESCRICAO"), QMetaType::QString, 10);
    memPotencial->appendRecord({QStringLiteral("A"), QStringLiteral("ALTO")});
    memPotencial->appendRecord({QStringLiteral("M"), QStringLiteral("MÉDIO")});
    memPotencial->appendRecord({QStringLiteral("B"), QStringLiteral("BAIXO")});
    memPotencial->first();
    memEmpenho = new MemTable(this);
    memEmpenho->setObjectName(QStringLiteral("memEmpenho"));
    memEmpenho->addField(QStringLiteral("EMPENHO"), QMetaType::QString, 1);
    for (const char* e : {"A", "B", "C"})
        memEmpenho->appendRecord({QString::fromLatin1(e)});
    memEmpenho->sortBy(QStringLiteral("EMPENHO"));

    // before-open rules
    for (Query* q : {QCidade, QCulturas, qModelos, QTipoEquip, qMotivoVisita, QVendedores})
        q->beforeOpen += [q](Dataset&) { desativaMacroVazia(*q, QStringLiteral("FILTROCOND")); };
    qryBancos->beforeOpen += [this](Dataset&) { desativaMacroVazia(*qryBancos, QStringLiteral("MACROPESQUISA")); };
    // Running at each open, the hook applies the seller restriction of the current user without
    // help from the caller. The prefix is empty because the query gives its table no alias.
    qCliente->beforeOpen += [this](Dataset&) {
        DefineCondicaoUsuario(*qCliente, QString(), true);
        desativaMacroVazia(*qCliente, QStringLiteral("FILTROBUSCA"));
    };
    // The prefix must match the alias B that the query gives TABROTAS.
    qryRotas->beforeOpen += [this](Dataset&) { DefineCondicaoUsuario(*qryRotas, QStringLiteral("B."), true); };

    // Each model takes the pointer its query member holds at this moment, so a new query has to be
    // created above these lines.
    dsBancos = fonte("dsBancos", qryBancos);
    dsVendedores = fonte("dsVendedores", QVendedores);
    dsCidade = fonte("dsCidade", QCidade);
    dsCulturas = fonte("dsCulturas", QCulturas);
    dsMarcas = fonte("dsMarcas", QMarcas);
    dsModelos = fonte("dsModelos", qModelos);
    dsModelo = fonte("dsModelo", qryModelo);
    dsSerieVersao = fonte("dsSerieVersao", qrySerieVersao);
    dsTipoEquip = fonte("dsTipoEquip", QTipoEquip);
    dsCliente = fonte("dsCliente", qCliente);
    dsCamposPesquisaCliente = fonte("dsCamposPesquisaCliente", qCamposPesquisaCliente);
    dsMotivoVisita = fonte("dsMotivoVisita", qMotivoVisita);
    dsStatus = fonte("dsStatus", qStatus);
    dsRegiao = fonte("dsRegiao", qRegiao);
    dsDepartamento = fonte("dsDepartamento", qDepartamento);
    dsRespCadastro = fonte("dsRespCadastro", qryRespCadastro);
    dsEmpresa = fonte("dsEmpresa", qryEmpresa);
    dsGrupoEmpresa = fonte("dsGrupoEmpresa", qryGrupoEmpresa);
    dsMotivoPerda = fonte("dsMotivoPerda", qryMotivoPerda);
    dsCliIndicaCategoria = fonte("dsCliIndicaCategoria", qryCliIndicaCategoria);
    dsMotCrescimento = fonte("dsMotCrescimento", qryMotCrescimento);
    dsTipoContato = fonte("dsTipoContato", qryTipoContato);
    dsTipoContatoVisitas = fonte("dsTipoContatoVisitas", qryTipoContatoVisitas);
    dsTipoCliente = fonte("dsTipoCliente", qryTipoCliente);
    dsRotas = fonte("dsRotas", qryRotas);
    dsIndSatPesquisa = fonte("dsIndSatPesquisa", qryIndSatPesquisa);
    dsIndSatIndice = fonte("dsIndSatIndice", qryIndSatIndice);
    dsPotencial = fonte("dsPotencial", memPotencial);
    dsEmpenho = fonte("dsEmpenho", memEmpenho);
    // The seller look-up of the shared editors reads the same list as the screens, so it follows
    // ReabreParaUsuario too.
    cxEditRepository1.repCmbVendedor.Lista = dsVendedores;

    // creation: every list of the module opens for the logged user, then the year lists
    defineParametrosUsuario();
    // The user parameters must be set by now: an unset :CODUSU would leave the company lists empty
    // and the seller list unrestricted. Detail queries are skipped, since their parameter comes
    // from a master row.
    for (Query* q : fAbertasNaCriacao)
        if (!q->master())
            q->open();
    // Opened after the loop because QMarcas must be open to supply the brand.
    qModelos->open();
    CarregaComboBoxAnos();
}

// Clears the global pointer only if it refers to this object, so destroying a second instance does
// not detach the first. Queries, models and memory tables were created with this object as parent
// and go with it.
TdmConsultasGerais::~TdmConsultasGerais()
{
    if (dmConsultasGerais == this)
        dmConsultasGerais = nullptr;
}

// Creates and names the query but does not open it. With abreNaCriacao it is only noted in
// fAbertasNaCriacao, which gives the constructor time to add the master, macros, parameters and
// hooks before the SQL runs.
Query* TdmConsultasGerais::consulta(const char* nome, const QString& sql, bool abreNaCriacao)
{
    auto* q = new Query(fConexao, this);
    q->setObjectName(QString::fromLatin1(nome));
    q->setSql(sql);
    if (abreNaCriacao)
        fAbertasNaCriacao.push_back(q);
    return q;
}

// The dataset may still be closed at this point, as the constructor opens the queries after the
// models exist.
DatasetModel* TdmConsultasGerais::fonte(const char* nome, Dataset* dataset)
{
    auto* ds = new DatasetModel(dataset, this);
    ds->setObjectName(QString::fromLatin1(nome));
    return ds;
}

// Makes a look-up query writable: changes go to tabela, rows are identified by chave, and new rows
// get their key from the generator of dmConexoes. The chave column must be in the SELECT of the
// query.
void TdmConsultasGerais::preparaEditavel(Query* q, const QString& tabela, const QString& chave)
{
    q->setUpdateTable(tabela);
    q->setKeyFields(chave);
    q->setKeyGenerator(chave, TdmConexoes::GeradorChave(tabela, chave, false));
    // When a required field fails the check, the exception ends the post before the row is
    // written. The hook belongs to q, so the captured pointer is valid whenever it runs.
    q->beforePost += [q](Dataset&) {
        if (!ValidaCamposRequeridos(*q))
            throw corvane::db::Abort();
    };
}

// Only sets parameters; the lists change when they are next opened. Call it after gCodUsuario and
// gAdministrador have their new values and before the opening.
void TdmConsultasGerais::defineParametrosUsuario()
{
    qryEmpresa->param(QStringLiteral("CODUSU")).setValue(gCodUsuario);
    qryGrupoEmpresa->param(QStringLiteral("CODUSU")).setValue(gCodUsuario);
    // An administrator passes without the resource being looked up.
    const bool todos = gAdministrador ||
                       ValorRecursoUsuario(QStringLiteral("CARREGAREGCLIENTE")) == u"S";
    // A null value switches off the condition in the SQL of QVendedores. User 7 without the right
    // gets V.CODUSU = 7.
    QVendedores->param(QStringLiteral("CODUSU")).setValue(todos ? QVariant() : QVariant(gCodUsuario));
}

void TdmConsultasGerais::ReabreParaUsuario()
{
    defineParametrosUsuario();
    // qCliente and qryRotas have no user parameter, but opening them again runs the hooks that
    // rebuild their restriction. A new list that depends on the user must be added here, otherwise
    // it keeps the rows of the previous user.
    for (Query* q : {qryEmpresa, qryGrupoEmpresa, QVendedores, qCliente, qryRotas}) {
        q->close();
        q->open();
    }
}

void TdmConsultasGerais::CarregaDataSetStatus(const QVariant& Tipo)
{
    qStatus->close();
    // Both an invalid and a null variant become a null parameter, which lists all types. The value
    // stays set, so a later plain reopening of qStatus keeps the same type.
    qStatus->param(QStringLiteral("TIPO")).setValue(Tipo.isValid() && !Tipo.isNull() ? Tipo : QVariant());
    qStatus->open();
}

void TdmConsultasGerais::CarregaComboBoxAnos(const QDate& hoje)
{
    // For a date in 2024 the first list runs from 2024 to 2034, 11 entries, and the second from
    // 2025 down to 1964, 62 entries. The constructor fills them once, so a program left running
    // past New Year keeps the old years until this is called again.
    const int ano = hoje.year();
    QStringList acima, abaixo;
    for (int a = ano; a <= ano + 10; ++a)
        acima << QString::number(a);
    for (int a = ano + 1; a >= ano - 60; --a)
        abaixo << QString::number(a);
    cxEditRepository1.ComboBoxAnoAcima = acima;
    cxEditRepository1.ComboBoxAnoAbaixo = abaixo;
}

void TdmConsultasGerais::CarregaComboCampoCliente(QObject*)
{
    // Closing first makes the open run the query again instead of keeping the rows already loaded.
    qCamposPesquisaCliente->close();
    qCamposPesquisaCliente->open();
}
