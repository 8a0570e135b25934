/*
 * Edits equipment models as master rows with their versions as detail, and shows for the current
 * model the clients who own it and those interested in buying it. The constructor builds the
 * queries, hands master and detail to the base class, declares the fields and then adds the
 * widgets of the search and edit tabs. The client lists are loaded by CarregaClientes, which runs
 * when the edit tab is shown, after a save and after a cancel; starting an insert closes them.
 * pgcCadastroChange keeps the user on the current tab while a model is being edited.
 */
#include "fCadModelos.h"

#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

namespace {

// Creates a query owned by `dono` and leaves it closed, so that the caller can still add handlers,
// parameters and fields before opening it.
Query* consulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new Query(dmConexoes->MyConnection1(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->setSql(sql);
    return q;
}

// Builds a read-only grid of clients. The fields are declared before the query is opened, so the
// grid has its columns and labels even while no model is loaded.
QTableView* listaClientes(QWidget* pai, const char* nome, Query* q)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    q->setReadOnly(true);
    q->declareField(QStringLiteral("CODCLI")).setDisplayLabel(QStringLiteral("Código"));
    q->declareField(QStringLiteral("NOMECLI")).setDisplayLabel(QStringLiteral("Cliente"));
    PreparaGrade(grade, q, false);
    ColunaPrincipal(grade, QStringLiteral("NOMECLI"));
    return grade;
}

} // namespace

TfrmCadModelos::TfrmCadModelos(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadModelos"));
    setWindowTitle(QStringLiteral("Cadastro de Modelos"));

    qryTiposEquip = consulta(this, "qryTiposEquip",
                             QStringLiteral("SELECT CODTIPOEQUIP, NOMETIPOEQUIP FROM TABTIPOEQUIP ORDER BY NOMETIPOEQUIP"));
    // Only active brands can be chosen in the combo. A model whose brand has since become inactive
    // still shows the name in the search grid, because that name comes from the join in
    // qryModelos.
    qryMarcas = consulta(this, "qryMarcas",
                         QStringLiteral("SELECT ID, MARCA FROM TABMARCAS WHERE ATIVO = 1 ORDER BY MARCA"));
    ExecutaAcaoDataset([this] {
        qryTiposEquip->open();
        qryMarcas->open();
    });

    // The LEFT JOINs keep models whose brand or equipment type is missing; an inner join would
    // hide them from the search. The brand's name gets the alias DESCMARCA because M.marca, the
    // brand's code, is also selected.
    qryModelos = consulta(this, "qryModelos",
                          QStringLiteral("SELECT M.id, M.marca, M.modelo, M.CODTIPOEQUIP, M.CODFINAME, M.CLAFISCAL, "
                                         "M.SERIE, M.POTENCIA, M.CODMDA, M.ATIVO, B.MARCA AS DESCMARCA, "
                                         "T.NOMETIPOEQUIP FROM TABMODELOS M "
                                         "LEFT JOIN TABMARCAS B ON B.ID = M.marca "
                                         "LEFT JOIN TABTIPOEQUIP T ON T.CODTIPOEQUIP = M.CODTIPOEQUIP "
                                         "&MACROPESQ ORDER BY M.modelo"));
    qryModelos->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };
    qryVersoes = consulta(this, "qryVersoes",
                          QStringLiteral("SELECT CODMODVERSAO, CODMODELO, VERSAO, DETALHES, ATIVO FROM TABMODELOVERSAO "
                                         "WHERE CODMODELO = :MSC_ID AND ATIVO = 1 ORDER BY VERSAO"));
    qryVersoes->setUpdateTable(QStringLiteral("TABMODELOVERSAO"));
    // The SELECT reads only rows with ATIVO = 1, so a new version without this default would be
    // missing from the list the next time it is read.
    qryVersoes->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };
    // DISTINCT lists a client once, even one with three machines of this model. CarregaClientes
    // sets :ID.
    qryClientesPossuem = consulta(this, "qryClientesPossuem",
                                  QStringLiteral("SELECT DISTINCT C.CODCLI, C.NOMECLI FROM TABCLIENTEEQUIP E "
                                                 "INNER JOIN TABCLIENTE C ON C.CODCLI = E.CODCLI "
                                                 "WHERE E.CODMODELO = :ID ORDER BY C.NOMECLI"));
    // Interests no longer active are left out, so a client may disappear from this list while the
    // record of the interest remains.
    qryClientesInteresse = consulta(this, "qryClientesInteresse",
                                    QStringLiteral("SELECT DISTINCT C.CODCLI, C.NOMECLI FROM TABCLIEQUIPINTERESSE I "
                                                   "INNER JOIN TABCLIENTE C ON C.CODCLI = I.CODCLI "
                                                   "WHERE I.CODMODELO = :ID AND I.ATIVO = 1 ORDER BY C.NOMECLI"));

    setDataSetPrincipal(qryModelos);
    setTabelaPrincipal(QStringLiteral("TABMODELOS"));
    setCampoChave(QStringLiteral("id"));
    setChaveOffline(true);
    setDataSetDetalhe(qryVersoes);
    setTabelaDetalhe(QStringLiteral("TABMODELOVERSAO"));
    setCampoChaveDetalhe(QStringLiteral("CODMODVERSAO"));
    setChaveOfflineDetalhe(false);
    setCampoChavePai(QStringLiteral("CODMODELO"));
    setCampoPrincipalBusca(QStringLiteral("modelo"));
    setCampoGridAfterInsert(QStringLiteral("VERSAO"));
    // The name must match the &MACROPESQ in the SELECT of qryModelos, or the search would have no
    // place to put its condition. That SELECT has no WHERE of its own, which is why the method is
    // mbWHERE.
    abas->fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQ"));
    abas->fpdLocaliza->setPesquisaMetodo(mbWHERE);

    abas->Modelo();
    // Origem gives the real, qualified column of each field with Tag 1. It is needed because MARCA
    // exists in two of the joined tables and because an alias such as DESCMARCA cannot be used in
    // a WHERE. The two names read from joined tables are not written back; the codes marca and
    // CODTIPOEQUIP are stored instead.
    DeclaraCampos(qryModelos,
                  {
                      {.Nome = "id", .Rotulo = "Código", .Tag = 1, .Origem = "M.id"},
                      {.Nome = "modelo", .Rotulo = "Modelo", .Requerido = true, .Tag = 1, .Origem = "M.modelo"},
                      {.Nome = "DESCMARCA", .Rotulo = "Marca", .Tag = 1, .Origem = "B.MARCA", .Grava = false},
                      {.Nome = "NOMETIPOEQUIP", .Rotulo = "Tipo de Equipamento", .Tag = 1, .Origem = "T.NOMETIPOEQUIP",
                       .Grava = false},
                      {.Nome = "CLAFISCAL", .Rotulo = "Class. Fiscal", .Tag = 1, .Origem = "M.CLAFISCAL"},
                      {.Nome = "CODFINAME", .Rotulo = "Cód. FINAME", .Tag = 1, .Origem = "M.CODFINAME"},
                      {.Nome = "POTENCIA", .Rotulo = "Potência(cv)"},
                      {.Nome = "CODMDA", .Rotulo = "MDA", .Tag = 1, .Origem = "M.CODMDA"},
                      {.Nome = "marca", .Rotulo = "Marca", .Requerido = true, .Coluna = false},
                      {.Nome = "CODTIPOEQUIP", .Rotulo = "Tipo de Equipamento", .Requerido = true, .Coluna = false},
                      {.Nome = "SERIE", .Rotulo = "Série/Versão", .Coluna = false},
                      {.Nome = "ATIVO", .Rotulo = "Ativo", .Coluna = false},
                  },
                  abas->grdLocalizacao);
    DestacaInativos(abas->grdLocalizacao, QStringLiteral("ATIVO"));
    ModeloDetalhe();
    DeclaraCampos(qryVersoes,
                  {
                      {.Nome = "VERSAO", .Rotulo = "Versão", .Requerido = true},
                      {.Nome = "CODMODVERSAO", .Rotulo = "Código", .Coluna = false},
                      {.Nome = "CODMODELO", .Rotulo = "Modelo", .Coluna = false},
                      {.Nome = "DETALHES", .Rotulo = "Detalhes", .Coluna = false},
                      {.Nome = "ATIVO", .Rotulo = "Ativo", .Coluna = false},
                  },
                  grdDetalhe);
    lblTituloDetalhe->setText(QStringLiteral("Séries/Versões"));

    // search tab: the legend and the versions of the current model
    auto* layBusca = static_cast<QVBoxLayout*>(abas->tbsLocalizacao->layout());
    layBusca->addWidget(LegendaAtivos(abas->tbsLocalizacao));
    grdVersoesBusca = new QTableView(abas->tbsLocalizacao);
    grdVersoesBusca->setObjectName(QStringLiteral("grdVersoesBusca"));
    // This grid and grdDetalhe show the same query, so they share its rows and its current row,
    // and a change made to the versions in the edit tab shows up here too.
    PreparaGrade(grdVersoesBusca, qryVersoes, false)->setColumns({QStringLiteral("VERSAO")});
    grdVersoesBusca->setMaximumHeight(140);
    layBusca->addWidget(grdVersoesBusca);

    // edit tab
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(abas->pnlCampos);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodigo = edit("edtCodigo");
    edtCodigo->setReadOnly(true);
    cmbTipoEquip = repLookupComboDef(abas->pnlCampos);
    cmbTipoEquip->setObjectName(QStringLiteral("cmbTipoEquip"));
    cmbTipoEquip->setLista(qryTiposEquip, QStringLiteral("CODTIPOEQUIP"), QStringLiteral("NOMETIPOEQUIP"));
    cmbMarca = repLookupComboDef(abas->pnlCampos);
    cmbMarca->setObjectName(QStringLiteral("cmbMarca"));
    cmbMarca->setLista(qryMarcas, QStringLiteral("ID"), QStringLiteral("MARCA"));
    edtModelo = edit("edtModelo");
    Maiusculas(edtModelo);
    edtFiname = edit("edtFiname");
    edtFiname->setMaxLength(15);
    edtClaFiscal = edit("edtClaFiscal");
    // Accepts up to eight digits and also an empty text: "84295199" can be typed, while the dot in
    // "8429.51" is refused. A validator limits what the user types, not what code puts in with
    // setText.
    edtClaFiscal->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), edtClaFiscal));
    edtSerie = edit("edtSerie");
    edtPotencia = edit("edtPotencia");
    edtMDA = edit("edtMDA");
    edtMDA->setMaxLength(12);
    chkAtivo = new QCheckBox(QStringLiteral("Ativo"), abas->pnlCampos);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    // The order here is the order on the form, and each line both places an editor and binds it to
    // a field of the model. Labels go through fromUtf8 because of their accents; the field names
    // are plain ASCII.
    const struct {
        const char* rotulo;
        QWidget* editor;
        const char* campo;
    } editores[] = {
        {"Código", edtCodigo, "id"},
        {"Tipo de Equipamento", cmbTipoEquip, "CODTIPOEQUIP"},
        {"Marca", cmbMarca, "marca"},
        {"Modelo", edtModelo, "modelo"},
        {"Cód. FINAME", edtFiname, "CODFINAME"},
        {"Class. Fiscal", edtClaFiscal, "CLAFISCAL"},
        {"Série/Versão", edtSerie, "SERIE"},
        {"Potência(cv)", edtPotencia, "POTENCIA"},
        {"MDA", edtMDA, "CODMDA"},
        {"", chkAtivo, "ATIVO"},
    };
    TVinculoCampos* v = Vinculo();
    for (const auto& e : editores) {
        abas->AdicionaCampo(QString::fromUtf8(e.rotulo), e.editor);
        v->vincula(e.editor, QString::fromLatin1(e.campo));
    }
    setComponentePrincipal(cmbTipoEquip);

    // Edits the long text of the current version. It gets a TVinculoCampos of its own on
    // qryVersoes, since the bindings above are for fields of the model.
    memDetalhes = new QPlainTextEdit(pnlDetalhe);
    memDetalhes->setObjectName(QStringLiteral("memDetalhes"));
    memDetalhes->setMaximumHeight(80);
    auto* layDetalhe = static_cast<QVBoxLayout*>(pnlDetalhe->layout());
    // Inserting at count() - 1 keeps the panel's last item last. With three items the label goes
    // to index 2, the count becomes 4, the memo goes to index 3 and the old last item ends at
    // index 4.
    layDetalhe->insertWidget(layDetalhe->count() - 1, new QLabel(QStringLiteral("Detalhes da Série/Versão"), pnlDetalhe));
    layDetalhe->insertWidget(layDetalhe->count() - 1, memDetalhes);
    (new TVinculoCampos(qryVersoes, this))->vincula(memDetalhes, QStringLiteral("DETALHES"));

    auto* clientes = new QWidget(abas->tbsCadastro);
    auto* layClientes = new QHBoxLayout(clientes);
    layClientes->setContentsMargins(0, 0, 0, 0);
    // `grade` holds the address of the form's own member, so the loop can create each grid and
    // store it where the rest of the class finds it.
    const struct {
        const char* titulo;
        const char* nome;
        Query* q;
        QTableView** grade;
    } listas[] = {
        {"Clientes que possuem este modelo", "grdClientesPossuem", qryClientesPossuem, &grdClientesPossuem},
        {"Clientes com interesse de compra neste modelo", "grdClientesInteresse", qryClientesInteresse,
         &grdClientesInteresse},
    };
    for (const auto& l : listas) {
        auto* grupo = new QGroupBox(QString::fromUtf8(l.titulo), clientes);
        auto* lay = new QVBoxLayout(grupo);
        *l.grade = listaClientes(grupo, l.nome, l.q);
        (*l.grade)->setMaximumHeight(140);
        lay->addWidget(*l.grade);
        layClientes->addWidget(grupo);
    }
    // Index 2 makes the client lists the third item of the tab's layout. The cast is unchecked, so
    // that layout has to stay a QVBoxLayout.
    static_cast<QVBoxLayout*>(abas->tbsCadastro->layout())->insertWidget(2, clientes);

    // A handler may already be set, so it is kept and called first; simply replacing it would drop
    // what it does. It is captured by value because this local variable is gone when the handler
    // runs.
    const auto mostrarCadastro = abas->AoMostrarCadastro;
    abas->AoMostrarCadastro = [this, mostrarCadastro] {
        if (mostrarCadastro)
            mostrarCadastro();
        CarregaClientes();
    };
    // A new model has no clients yet, and the lists would otherwise go on showing those of the
    // model that was current before.
    qryModelos->beforeInsert += [this](Dataset&) {
        qryClientesPossuem->close();
        qryClientesInteresse->close();
    };
    // Cancelling returns to a stored model, whose lists were closed if the cancelled action was an
    // insert.
    qryModelos->afterCancel += [this](Dataset&) { CarregaClientes(); };
    // Set before the signal is connected, so the first change of tab already has a tab to compare
    // with and go back to.
    fAbaAtual = abas->pgcCadastro->currentWidget();
    connect(abas->pgcCadastro, &QTabWidget::currentChanged, this, &TfrmCadModelos::pgcCadastroChange);
}

// Reloads both lists for the current model. With the query closed, empty or inserting, the id is a
// null QVariant, and comparing CODMODELO with NULL matches no row, so the lists are open but
// empty.
void TfrmCadModelos::CarregaClientes()
{
    const bool temLinha = qryModelos->active() && !qryModelos->isEmpty() && qryModelos->state() != DatasetState::Insert;
    const QVariant id = temLinha ? qryModelos->field(QStringLiteral("id")).value() : QVariant();
    ExecutaAcaoDataset([this, &id] {
        for (Query* q : {qryClientesPossuem, qryClientesInteresse}) {
            // Closed before the parameter changes, so that open() runs the SELECT again with the
            // new id and does not keep the previous model's rows.
            q->close();
            q->param(QStringLiteral("ID")).setValue(id);
            q->open();
        }
    });
}

// After an insert the lists are still closed and the model is now stored, so they are loaded under
// its id. A saved edit reloads them as well.
void TfrmCadModelos::AposGravarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AposGravarPrincipal();
    CarregaClientes();
}

// currentChanged arrives when the tab has already changed, so leaving a tab during an edit cannot
// be prevented, only undone. fAbaAtual remembers the tab to go back to.
void TfrmCadModelos::pgcCadastroChange(int index)
{
    QWidget* aba = abas->pgcCadastro->widget(index);
    // This is the nested call made by the setCurrentWidget below. Without this exit it would
    // compare the tabs again in the middle of the return.
    if (fVoltandoAba) {
        fAbaAtual = aba;
        return;
    }
    // Example: while editing on tab 1 the user clicks tab 0. The call for index 0 shows the
    // message and selects tab 1 again; that makes a nested call for index 1, which stores tab 1
    // and returns. The edit goes on untouched.
    if (fAbaAtual && aba != fAbaAtual && qryModelos->editing()) {
        Aviso(QStringLiteral("Salve ou Cancele as informações antes de continuar."));
        fVoltandoAba = true;
        abas->pgcCadastro->setCurrentWidget(fAbaAtual);
        // Cleared only after setCurrentWidget returns, because the signal runs this method
        // directly inside that call.
        fVoltandoAba = false;
        return;
    }
    fAbaAtual = aba;
}
