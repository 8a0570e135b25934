/*
 * Maintains sales regions, each with a seller and a list of cities, and keeps the customers of
 * those cities in line with them. Changing the seller, changing a city or pressing the link button
 * leads to AtualizaClientesRegiao, which asks the user which customers to leave out. Its answer
 * goes to dmRegioes, which does the writing. For a seller change this happens before the region
 * row is saved, for a city change after the city row is saved. Cancelling the question during a
 * save also cancels that save. The success text waits in fSucesso until the work is done.
 */
#include "fCadRegioes.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "dmConsGerais.h"
#include "dmRegioes.h"
#include "fMultiSelecao.h"
#include "uDMConexoes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace corvane::db;

namespace {
const char* const kCancelada = "Atualização de clientes cancelada.\nNenhuma alteração no cadastro de regiões foi realizada.";
const char* const kTodos = "Todos os clientes das cidades relacionadas vinculadas com a região e vendedor selecionados "
                           "com sucesso!";
const char* const kSelecionados = "Todos os clientes das cidades relacionadas e selecionados anteriormente vinculadas "
                                  "com a região e vendedor selecionados com sucesso!";
} // namespace

TfrmCadRegioes::TfrmCadRegioes(QWidget* AOwner) : TfrmCadastroMestreDetalheSimples(AOwner)
{
    setObjectName(QStringLiteral("frmCadRegioes"));
    setWindowTitle(QStringLiteral("Regiões"));
    lblTituloMestre->setText(QStringLiteral("Regiões"));
    lblTituloDetalhe->setText(QStringLiteral("Cidades vinculadas"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    dmRegioes = new TdmRegioes(db, this);

    qryVendedores = new Query(db, this);
    qryVendedores->setObjectName(QStringLiteral("qryVendedores"));
    qryVendedores->setSql(QStringLiteral(
        "SELECT V.CODVENDEDOR, CONCAT(V.NOMEVENDEDOR, ' - ', E.NOME_FANTASIA) AS VENDEDOR FROM TABVENDEDORES V "
        "INNER JOIN EMPRESA E ON E.CODEMP = V.CODEMP ORDER BY V.NOMEVENDEDOR"));
    qryCidades = new Query(db, this);
    qryCidades->setObjectName(QStringLiteral("qryCidades"));
    // The state is appended to the city name so that cities sharing a name can be told apart in
    // the lookup.
    qryCidades->setSql(QStringLiteral(
        "SELECT CODIGO, CONCAT(CIDADE, ' - ', UF) AS CIDADE, UF FROM TABCIDADE ORDER BY CIDADE"));

    qryRegiao = new Query(db, this);
    qryRegiao->setObjectName(QStringLiteral("qryRegiao"));
    qryRegiao->setSql(QStringLiteral(
        "SELECT R.CODREGIAO, R.DESREGIAO, R.CODVENDEDOR, R.CODVENDEDOR_ANT, V.NOMEVENDEDOR, E.NOME_FANTASIA "
        "FROM TABREGIAO R LEFT JOIN TABVENDEDORES V ON V.CODVENDEDOR = R.CODVENDEDOR "
        "INNER JOIN EMPRESA E ON E.CODEMP = V.CODEMP ORDER BY R.DESREGIAO"));
    qryRegiao->setKeyFields(QStringLiteral("CODREGIAO"));
    // The seller the row had before this edit.
    qryRegiao->beforeEdit += [this](Dataset& ds) {
        // The fields still hold the stored values when beforeEdit fires. AntesGravarPrincipal
        // later compares the edited seller with fCodVendedor to detect a change.
        fCodVendedor = ds.field(QStringLiteral("CODVENDEDOR")).asLongLong();
        fVendAnt = ds.field(QStringLiteral("CODVENDEDOR_ANT")).asLongLong();
    };

    qryRegiaoCidade = new Query(db, this);
    qryRegiaoCidade->setObjectName(QStringLiteral("qryRegiaoCidade"));
    qryRegiaoCidade->setSql(QStringLiteral(
        "SELECT RC.SEQ, RC.CODREGIAO, RC.CODCIDADE, C.CIDADE, C.UF FROM TABREGIAOCIDADE RC "
        "LEFT JOIN TABCIDADE C ON C.CODIGO = RC.CODCIDADE WHERE RC.CODREGIAO = :MSC_CODREGIAO ORDER BY C.CIDADE"));
    // The query joins TABCIDADE for display, so the table to be written and its key are named
    // explicitly.
    qryRegiaoCidade->setUpdateTable(QStringLiteral("TABREGIAOCIDADE"));
    qryRegiaoCidade->setKeyFields(QStringLiteral("SEQ"));

    setDataSetPrincipal(qryRegiao);
    setTabelaPrincipal(QStringLiteral("TABREGIAO"));
    setCampoChave(QStringLiteral("CODREGIAO"));
    setChaveOffline(false);
    setDataSetDetalhe(qryRegiaoCidade);
    setTabelaDetalhe(QStringLiteral("TABREGIAOCIDADE"));
    setCampoChaveDetalhe(QStringLiteral("SEQ"));
    setChaveOfflineDetalhe(false);

    ModeloMestre();
    // CODVENDEDOR_ANT is loaded but not written with the row, because TrocaVendedor records the
    // previous seller itself.
    DeclaraCampos(qryRegiao, {
        {.Nome = "CODREGIAO", .Rotulo = "Cód. Região", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "DESREGIAO", .Rotulo = "Nome da Região", .Requerido = true, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "CODVENDEDOR", .Rotulo = "Vendedor - Empresa", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryVendedores, .ListaChave = "CODVENDEDOR", .ListaTexto = "VENDEDOR"},
        {.Nome = "CODVENDEDOR_ANT", .Grava = false, .Coluna = false},
        {.Nome = "NOMEVENDEDOR", .Grava = false, .Coluna = false},
        {.Nome = "NOME_FANTASIA", .Grava = false, .Coluna = false},
    }, grdCadastro);
    ColunaPrincipal(grdCadastro, QStringLiteral("DESREGIAO"));
    ModeloDetalhe();
    // The city is stored as CODCIDADE and chosen from qryCidades. UF and CIDADE come from the
    // join, so they are not saved.
    DeclaraCampos(qryRegiaoCidade, {
        {.Nome = "CODCIDADE", .Rotulo = "Cidade", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryCidades, .ListaChave = "CODIGO", .ListaTexto = "CIDADE"},
        {.Nome = "UF", .Rotulo = "UF", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
        {.Nome = "SEQ", .Coluna = false},
        {.Nome = "CODREGIAO", .Rotulo = "Região", .Requerido = true, .Coluna = false},
        {.Nome = "CIDADE", .Grava = false, .Coluna = false},
    }, grdDetalhe);
    ColunaPrincipal(grdDetalhe, QStringLiteral("CODCIDADE"));

    // The button goes into the second item of the form's layout, which must itself be a box layout
    // because the cast is unchecked.
    btnVincularClientes = new QPushButton(
        QStringLiteral("Vincular clientes da(s) cidade(s) relacionada(s) à região/vendedor"), this);
    btnVincularClientes->setObjectName(QStringLiteral("btnVincularClientes"));
    // below the cities it works on
    static_cast<QBoxLayout*>(layout()->itemAt(1)->layout())->addWidget(btnVincularClientes);
    connect(btnVincularClientes, &QPushButton::clicked, this, &TfrmCadRegioes::btnVincularClientesClick);
}

TfrmCadRegioes::~TfrmCadRegioes() = default;

void TfrmCadRegioes::FormShow()
{
    // Both lookup lists are opened before the base class shows the form, so their rows are there
    // to translate seller and city codes into text.
    ExecutaAcaoDataset([this] {
        qryVendedores->open();
        qryCidades->open();
    });
    TfrmCadastroMestreDetalheSimples::FormShow();
}

// Discards the pending row, tells the user, then throws Abort so that the save in progress goes no
// further. It never returns normally, and callers rely on that when they dereference or pass on
// the answer afterwards.
void TfrmCadRegioes::cancelaAlteracao(Dataset& dataset)
{
    dataset.cancel();
    Aviso(QString::fromUtf8(kCancelada));
    throw Abort();
}

void TfrmCadRegioes::AntesGravarPrincipal()
{
    TfrmCadastroMestreDetalheSimples::AntesGravarPrincipal();
    // Clearing the text first keeps a message left from an earlier, failed save from being shown
    // after this one.
    fSucesso.clear();
    const qlonglong vendedor = qryRegiao->field(QStringLiteral("CODVENDEDOR")).asLongLong();
    // A new region has no former seller, and an edit that keeps the seller, such as a rename,
    // leaves the customers alone.
    if (qryRegiao->state() != DatasetState::Edit || vendedor == fCodVendedor)
        return;
    const qlonglong regiao = qryRegiao->field(QStringLiteral("CODREGIAO")).asLongLong();
    const QList<int> cidades = dmRegioes->CidadesDaRegiao(regiao);
    // Stays empty when the region has no cities, which tells TrocaVendedor there are no customers
    // to update. An empty list inside it means something else: update them all, with no
    // exceptions.
    std::optional<QList<int>> excluidos;
    if (!cidades.isEmpty()) {
        Aviso(QStringLiteral("Após alterar o vendedor de uma região é imprescindível atualizar os clientes das "
                             "cidades relacionadas."));
        // The previous seller passed here is the one captured before the edit, since
        // CODVENDEDOR_ANT still holds the value from an earlier change.
        excluidos = AtualizaClientesRegiao(regiao, vendedor, fCodVendedor, cidades);
        if (!excluidos)
            cancelaAlteracao(*qryRegiao);
    }
    // the seller, the previous one and the customers together, before the row's own write
    dmRegioes->TrocaVendedor(regiao, vendedor, fCodVendedor, excluidos);
    // If the row's own write fails and the user saves again, the seller now counts as unchanged,
    // so the question and the customer update are not repeated.
    fCodVendedor = vendedor;
}

void TfrmCadRegioes::AposGravarPrincipal()
{
    TfrmCadastroMestreDetalheSimples::AposGravarPrincipal();
    // The exchange empties fSucesso as it is read, so the message appears once.
    if (!fSucesso.isEmpty())
        Informa(std::exchange(fSucesso, QString()));
    // insert, rename or new seller: the shared list of regions follows
    if (dmConsultasGerais && dmConsultasGerais->qRegiao && dmConsultasGerais->qRegiao->active())
        ExecutaAcaoDataset([] { dmConsultasGerais->qRegiao->refresh(); });
}

// Remembers the city before editing, so that AntesGravarDetalhe can tell a real change from a save
// that keeps the same city.
void TfrmCadRegioes::AntesEditarDetalhe()
{
    TfrmCadastroMestreDetalheSimples::AntesEditarDetalhe();
    vCodCidade = qryRegiaoCidade->field(QStringLiteral("CODCIDADE")).asInt();
    vCidReg = qryRegiaoCidade->field(QStringLiteral("SEQ")).asInt();
}

void TfrmCadRegioes::AntesGravarDetalhe()
{
    // An insert replaces no city. Without this reset, the value left by an earlier edit would be
    // taken for the old city, and choosing that same city would skip the customer update.
    if (qryRegiaoCidade->state() == DatasetState::Insert)
        vCodCidade = 0;
    TfrmCadastroMestreDetalheSimples::AntesGravarDetalhe();
    fExcluidosCidade.reset();
    fSucesso.clear();
    const int cidade = qryRegiaoCidade->field(QStringLiteral("CODCIDADE")).asInt();
    if (cidade == vCodCidade)
        return;
    const qlonglong regiao = qryRegiao->field(QStringLiteral("CODREGIAO")).asLongLong();
    // the region's cities as they will be once this row is written
    QList<int> cidades = dmRegioes->CidadesDaRegiao(regiao);
    // With cities 3 and 5 stored, changing 5 to 8 gives 3 and 8, while inserting 8 gives 3, 5 and
    // 8. Only one occurrence is removed, so a second row with the old city still counts.
    if (vCodCidade > 0)
        cidades.removeOne(vCodCidade);
    cidades << cidade;
    Aviso(QStringLiteral("Após alterar as cidades de uma região é imprescindível atualizar os clientes das "
                         "cidades relacionadas."));
    // Only the question is asked here. The answer is kept in fExcluidosCidade until the city row
    // has been written.
    fExcluidosCidade = AtualizaClientesRegiao(regiao, qryRegiao->field(QStringLiteral("CODVENDEDOR")).asLongLong(),
                                              qryRegiao->field(QStringLiteral("CODVENDEDOR_ANT")).asLongLong(), cidades);
    if (!fExcluidosCidade)
        cancelaAlteracao(*qryRegiaoCidade);
}

void TfrmCadRegioes::AposGravarDetalhe()
{
    TfrmCadastroMestreDetalheSimples::AposGravarDetalhe();
    // No value means the city did not change. An empty list passes this test, because it stands
    // for an update without exceptions.
    if (!fExcluidosCidade)
        return;
    // The answer is taken out as it is read, so a later save cannot reuse it.
    const QList<int> excluidos = *std::exchange(fExcluidosCidade, std::nullopt);
    // AtualizaClientes receives no city list, so it is called only now that the new city is
    // stored.
    dmRegioes->AtualizaClientes(qryRegiao->field(QStringLiteral("CODREGIAO")).asLongLong(),
                                qryRegiao->field(QStringLiteral("CODVENDEDOR")).asLongLong(), excluidos);
    Informa(std::exchange(fSucesso, QString()));
}

// Repeats the customer update on demand, without any change to the region. It does nothing unless
// there is a current region with at least one city.
void TfrmCadRegioes::btnVincularClientesClick()
{
    if (!qryRegiao->active() || qryRegiao->isEmpty() || !qryRegiaoCidade->active() || qryRegiaoCidade->isEmpty())
        return;
    ExecutaAcaoDataset([this] {
        const qlonglong regiao = qryRegiao->field(QStringLiteral("CODREGIAO")).asLongLong();
        const qlonglong vendedor = qryRegiao->field(QStringLiteral("CODVENDEDOR")).asLongLong();
        const auto excluidos = AtualizaClientesRegiao(regiao, vendedor,
                                                      qryRegiao->field(QStringLiteral("CODVENDEDOR_ANT")).asLongLong(),
                                                      dmRegioes->CidadesDaRegiao(regiao));
        // Nothing is pending in the datasets here, so declining just ends the action without
        // cancelaAlteracao.
        if (!excluidos)
            return;
        dmRegioes->AtualizaClientes(regiao, vendedor, *excluidos);
        Informa(std::exchange(fSucesso, QString()));
    });
}

// Asks how the customers of the given cities should be updated and returns those to leave out. No
// value means the user cancelled, an empty list means everyone is updated. It writes nothing to
// the database, but sets fSucesso to the text the caller shows once the update is done.
std::optional<QList<int>> TfrmCadRegioes::AtualizaClientesRegiao(qlonglong regiao, qlonglong vendedor,
                                                                 qlonglong anterior, const QList<int>& cidades)
{
    const QList<TClienteRegiao> listados = dmRegioes->ClientesDeOutros(regiao, vendedor, anterior, cidades);
    // With no customer tied to another region or seller there is nothing to select, so a plain
    // confirmation is enough.
    if (listados.isEmpty()) {
        if (!Confirma(QStringLiteral("Deseja atualizar todos os clientes das cidades relacionadas com a região e "
                                     "vendedor selecionados?")))
            return std::nullopt;
        fSucesso = QString::fromUtf8(kTodos);
        return QList<int>{};
    }

    TfrmMultiSelecao dlg(this);
    dlg.setObjectName(QStringLiteral("frmMultiSelecao"));
    dlg.setWindowTitle(QStringLiteral("Selecionar Clientes para Atualização"));
    dlg.pnlMensagem->setText(QStringLiteral("Os clientes listados abaixo estão associados com outra região e/ou "
                                            "vendedor.\nSelecione quais clientes deseja incluir na atualização."));
    dlg.btnOpc1->setText(QStringLiteral(" Todos"));
    dlg.btnOpc2->setText(QStringLiteral(" Todos + Seleção"));
    dlg.lblOpc1->setText(QStringLiteral("-> Clique \" Todos\" para atualizar todos os clientes das cidades "
                                        "relacionadas, inclusive os clientes citados acima"));
    dlg.lblOpc2->setText(QStringLiteral("-> Clique \" Todos + Seleção\" para atualizar todos os clientes das cidades "
                                        "relacionadas, mais os clientes selecionados acima"));
    dlg.lblOpc3->setText(QStringLiteral("-> Clique \"Cancelar\" para cancelar a operação"));
    for (const TClienteRegiao& c : listados)
        dlg.InserirItem(QStringLiteral("%1 - %2").arg(c.CODCLI).arg(c.NOMECLI), c.CODCLI);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The first option includes every listed customer, so marks made in the list are ignored.
    if (dlg.gOpcao == 1) {
        fSucesso = QString::fromUtf8(kTodos);
        return QList<int>{};
    }
    const QList<int> marcados = dlg.CodigosSelecionados();
    QList<int> excluidos;
    // The result is the reverse of the selection: with 10, 20 and 30 listed and only 20 marked, 10
    // and 30 are returned. Customers of these cities that were not listed are never excluded.
    for (const TClienteRegiao& c : listados)
        if (!marcados.contains(c.CODCLI))
            excluidos << c.CODCLI;
    fSucesso = QString::fromUtf8(kSelecionados);
    return excluidos;
}
