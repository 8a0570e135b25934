#include "fCadRegioes.h"

#include "FuncoesMensagem.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "dmConsGerais.h"
#include "fMultiSelecao.h"
#include "uDMConexoes.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadRegioes* frmCadRegioes = nullptr;

namespace {
const char* const kCancelada = "Atualização de clientes cancelada.\nNenhuma alteração no cadastro de regiões foi realizada.";
}

TfrmCadRegioes::TfrmCadRegioes(QWidget* AOwner) : TfrmCadastroMestreDetalheSimples(AOwner)
{
    setObjectName(QStringLiteral("frmCadRegioes"));
    setWindowTitle(QStringLiteral("Regiões"));
    lblTituloMestre->setText(QStringLiteral("Regiões"));
    lblTituloDetalhe->setText(QStringLiteral("Cidades vinculadas"));
    const QSqlDatabase db = dmConexoes->MyConnection1();

    qryRegiao = new Query(db, this);
    qryRegiao->setObjectName(QStringLiteral("qryRegiao"));
    qryRegiao->setSql(QStringLiteral(
        "SELECT R.CODREGIAO, R.DESREGIAO, R.CODVENDEDOR, R.CODVENDEDOR_ANT, V.NOMEVENDEDOR, E.NOME_FANTASIA "
        "FROM TABREGIAO R LEFT JOIN TABVENDEDORES V ON V.CODVENDEDOR = R.CODVENDEDOR "
        "INNER JOIN EMPRESA E ON E.CODEMP = V.CODEMP ORDER BY R.DESREGIAO"));
    qryRegiao->setUpdateTable(QStringLiteral("TABREGIAO"));
    qryRegiao->setKeyFields(QStringLiteral("CODREGIAO"));
    qryRegiao->declareField(QStringLiteral("CODREGIAO")).setDisplayLabel(QStringLiteral("Cód. Região"));
    qryRegiao->declareField(QStringLiteral("DESREGIAO")).setDisplayLabel(QStringLiteral("Nome da Região")).setRequired(true);
    qryRegiao->declareField(QStringLiteral("CODVENDEDOR")).setDisplayLabel(QStringLiteral("Vendedor - Empresa")).setRequired(true);
    for (const char* f : {"CODVENDEDOR_ANT", "NOMEVENDEDOR", "NOME_FANTASIA"})
        qryRegiao->declareField(QString::fromLatin1(f)).setInUpdate(false);
    // The values the row had before this edit, for the undo.
    qryRegiao->beforeEdit += [this](Dataset& ds) {
        fCodVendedor = ds.field(QStringLiteral("CODVENDEDOR")).asLongLong();
        fVendAnt = ds.field(QStringLiteral("CODVENDEDOR_ANT")).asLongLong();
    };

    qryRegiaoCidade = new Query(db, this);
    qryRegiaoCidade->setObjectName(QStringLiteral("qryRegiaoCidade"));
    qryRegiaoCidade->setSql(QStringLiteral(
        "SELECT RC.SEQ, RC.CODREGIAO, RC.CODCIDADE, C.CIDADE, C.UF FROM TABREGIAOCIDADE RC "
        "LEFT JOIN TABCIDADE C ON C.CODIGO = RC.CODCIDADE WHERE RC.CODREGIAO = :MSC_CODREGIAO ORDER BY C.CIDADE"));
    qryRegiaoCidade->setUpdateTable(QStringLiteral("TABREGIAOCIDADE"));
    qryRegiaoCidade->setKeyFields(QStringLiteral("SEQ"));
    qryRegiaoCidade->declareField(QStringLiteral("CODCIDADE")).setDisplayLabel(QStringLiteral("Cidade")).setRequired(true);
    qryRegiaoCidade->declareField(QStringLiteral("CODREGIAO")).setDisplayLabel(QStringLiteral("Região")).setRequired(true);
    for (const char* f : {"CIDADE", "UF"})
        qryRegiaoCidade->declareField(QString::fromLatin1(f)).setInUpdate(false);

    qryVendedores = new Query(db, this);
    qryVendedores->setObjectName(QStringLiteral("qryVendedores"));
    qryVendedores->setSql(QStringLiteral(
        "SELECT V.CODVENDEDOR, CONCAT(V.NOMEVENDEDOR, ' - ', E.NOME_FANTASIA) AS VENDEDOR FROM TABVENDEDORES V "
        "INNER JOIN EMPRESA E ON E.CODEMP = V.CODEMP ORDER BY V.NOMEVENDEDOR"));
    qryCidades = new Query(db, this);
    qryCidades->setObjectName(QStringLiteral("qryCidades"));
    qryCidades->setSql(QStringLiteral(
        "SELECT CODIGO, CONCAT(CIDADE, ' - ', UF) AS CIDADE, UF FROM TABCIDADE ORDER BY CIDADE"));

    cdsClientes = new MemTable(this);
    cdsClientes->setObjectName(QStringLiteral("cdsClientes"));
    cdsClientes->addField(QStringLiteral("CODCLI"), QMetaType::Int);
    cdsClientes->addField(QStringLiteral("NOMECLI"), QMetaType::QString, 100);

    setDataSetPrincipal(qryRegiao);
    setTabelaPrincipal(QStringLiteral("TABREGIAO"));
    setCampoChave(QStringLiteral("CODREGIAO"));
    setChaveOffline(false);
    setDataSetDetalhe(qryRegiaoCidade);
    setTabelaDetalhe(QStringLiteral("TABREGIAOCIDADE"));
    setCampoChaveDetalhe(QStringLiteral("SEQ"));
    setChaveOfflineDetalhe(false);

    ModeloMestre()->setColumns({QStringLiteral("CODREGIAO"), QStringLiteral("DESREGIAO"), QStringLiteral("CODVENDEDOR")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESREGIAO"));
    ColunaLookup(grdCadastro, QStringLiteral("CODVENDEDOR"), qryVendedores, QStringLiteral("CODVENDEDOR"),
                 QStringLiteral("VENDEDOR"));
    ModeloDetalhe()->setColumns({QStringLiteral("CODCIDADE"), QStringLiteral("UF")});
    ColunaSomenteLeitura(grdDetalhe, QStringLiteral("UF"));
    ColunaLookup(grdDetalhe, QStringLiteral("CODCIDADE"), qryCidades, QStringLiteral("CODIGO"),
                 QStringLiteral("CIDADE"));

    btnVincularClientes = new QPushButton(
        QStringLiteral("Vincular clientes da(s) cidade(s) relacionada(s) à região/vendedor"), this);
    btnVincularClientes->setObjectName(QStringLiteral("btnVincularClientes"));
    static_cast<QBoxLayout*>(layout())->addWidget(btnVincularClientes);
    connect(btnVincularClientes, &QPushButton::clicked, this, &TfrmCadRegioes::btnVincularClientesClick);
}

TfrmCadRegioes::~TfrmCadRegioes() = default;

TfrmCadRegioes* TfrmCadRegioes::Mostra(QWidget* owner) { return MostraUnico(frmCadRegioes, owner); }

void TfrmCadRegioes::FormShow()
{
    ExecutaAcaoDataset([this] {
        qryVendedores->open();
        qryCidades->open();
    });
    TfrmCadastroMestreDetalheSimples::FormShow();
}

void TfrmCadRegioes::iniciaTransacao()
{
    fTransacao.reset();
    fTransacao = std::make_unique<Transaction>(qryRegiao->database());
    fPostando = true;
    // A post refused after this point never reaches the after-post step: drop what it began.
    QTimer::singleShot(0, this, [this] {
        if (fPostando) {
            fPostando = false;
            fTransacao.reset();
        }
    });
}

void TfrmCadRegioes::encerraSemGravar()
{
    fTransacao.reset();
    ExecutaAcaoDataset([this] {
        qryRegiao->refresh();
        carregaDataSetDetalhe();
    });
    Aviso(QString::fromUtf8(kCancelada));
    throw Abort();
}

void TfrmCadRegioes::AntesGravarPrincipal()
{
    TfrmCadastroMestreDetalheSimples::AntesGravarPrincipal();
    fAlterouVendedor = false;
    if (qryRegiao->state() != DatasetState::Edit
        || qryRegiao->field(QStringLiteral("CODVENDEDOR")).asLongLong() == fCodVendedor)
        return;
    const QVariant regiao = qryRegiao->field(QStringLiteral("CODREGIAO")).value();
    iniciaTransacao();
    Query upd(qryRegiao->database());
    upd.setSql(QStringLiteral("UPDATE TABREGIAO SET CODVENDEDOR_ANT = :Vendedor WHERE CODREGIAO = :Regiao"));
    upd.param(QStringLiteral("Vendedor")).setValue(fCodVendedor);
    upd.param(QStringLiteral("Regiao")).setValue(regiao);
    upd.exec();
    Query cidades(qryRegiao->database());
    cidades.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM TABREGIAOCIDADE WHERE CODREGIAO = :Regiao"));
    cidades.param(QStringLiteral("Regiao")).setValue(regiao);
    cidades.open();
    fAlterouVendedor = cidades.field(QStringLiteral("N")).asInt() > 0;
}

void TfrmCadRegioes::AposGravarPrincipal()
{
    fPostando = false;
    TfrmCadastroMestreDetalheSimples::AposGravarPrincipal();
    if (!fTransacao)
        return;
    if (fAlterouVendedor) {
        fAlterouVendedor = false;
        Aviso(QStringLiteral("Após alterar o vendedor de uma região é imprescindível atualizar os clientes das "
                             "cidades relacionadas."));
        if (!AtualizaClientesRegiao())
            encerraSemGravar();
    }
    fTransacao->commit();
    fTransacao.reset();
    if (dmConsultasGerais && dmConsultasGerais->qRegiao && dmConsultasGerais->qRegiao->active())
        ExecutaAcaoDataset([] { dmConsultasGerais->qRegiao->refresh(); });
}

void TfrmCadRegioes::AntesEditarDetalhe()
{
    TfrmCadastroMestreDetalheSimples::AntesEditarDetalhe();
    vCodCidade = qryRegiaoCidade->field(QStringLiteral("CODCIDADE")).asInt();
    vCidReg = qryRegiaoCidade->field(QStringLiteral("SEQ")).asInt();
}

void TfrmCadRegioes::AntesGravarDetalhe()
{
    if (qryRegiaoCidade->state() == DatasetState::Insert)
        vCodCidade = 0;
    TfrmCadastroMestreDetalheSimples::AntesGravarDetalhe();
    iniciaTransacao();
}

void TfrmCadRegioes::AposGravarDetalhe()
{
    fPostando = false;
    TfrmCadastroMestreDetalheSimples::AposGravarDetalhe();
    if (!fTransacao)
        return;
    Aviso(QStringLiteral("Após alterar as cidades de uma região é imprescindível atualizar os clientes das "
                         "cidades relacionadas."));
    if (!AtualizaClientesRegiao()) {
        // The rollback removes a new city row, or gives a changed one its city back.
        fTransacao.reset();
        ExecutaAcaoDataset([this] { qryRegiaoCidade->refresh(); });
        Aviso(QString::fromUtf8(kCancelada));
        throw Abort();
    }
    fTransacao->commit();
    fTransacao.reset();
}

void TfrmCadRegioes::btnVincularClientesClick()
{
    if (!qryRegiao->active() || qryRegiao->isEmpty() || !qryRegiaoCidade->active() || qryRegiaoCidade->isEmpty())
        return;
    ExecutaAcaoDataset([this] {
        Transaction t(qryRegiao->database());
        if (AtualizaClientesRegiao())
            t.commit();
    });
}

void TfrmCadRegioes::atualizaClientes(qlonglong regiao, qlonglong vendedor, const QList<int>& excluidos)
{
    Query upd(qryRegiao->database());
    upd.setSql(QStringLiteral("UPDATE TABCLIENTE SET CODVENDEDOR = :CODVENDEDOR, CODREGIAO = :CODREGIAO "
                              "WHERE CODCIDADE IN (SELECT CODCIDADE FROM TABREGIAOCIDADE WHERE CODREGIAO = :CODREGIAO) "
                              "&CONDICAO"));
    upd.param(QStringLiteral("CODVENDEDOR")).setValue(vendedor);
    upd.param(QStringLiteral("CODREGIAO")).setValue(regiao);
    QStringList nomes;
    for (int i = 0; i < excluidos.size(); ++i) {
        const QString nome = QStringLiteral("CLI%1").arg(i);
        nomes << QLatin1Char(':') + nome;
        upd.param(nome).setValue(excluidos[i]);
    }
    upd.macro(QStringLiteral("CONDICAO")).setValue(
        nomes.isEmpty() ? QString() : QStringLiteral(" AND CODCLI NOT IN (%1)").arg(nomes.join(QStringLiteral(", "))));
    upd.macro(QStringLiteral("CONDICAO")).setActive(!nomes.isEmpty());
    upd.exec();
}

bool TfrmCadRegioes::AtualizaClientesRegiao()
{
    const qlonglong regiao = qryRegiao->field(QStringLiteral("CODREGIAO")).asLongLong();
    const qlonglong vendedor = qryRegiao->field(QStringLiteral("CODVENDEDOR")).asLongLong();
    const qlonglong anterior = qryRegiao->field(QStringLiteral("CODVENDEDOR_ANT")).asLongLong();

    // Every customer the update would take from another seller or region, active or not: the
    // update moves exactly these (besides the region's own).
    Query q(qryRegiao->database());
    q.setSql(QStringLiteral(
        "SELECT CODCLI, NOMECLI FROM TABCLIENTE "
        "WHERE CODCIDADE IN (SELECT CODCIDADE FROM TABREGIAOCIDADE WHERE CODREGIAO = :Regiao) "
        "AND (CODVENDEDOR IS NULL OR CODVENDEDOR NOT IN (:Vendedor, :VendedorAnt) "
        "OR CODREGIAO IS NULL OR CODREGIAO <> :Regiao) ORDER BY NOMECLI"));
    q.param(QStringLiteral("Regiao")).setValue(regiao);
    q.param(QStringLiteral("Vendedor")).setValue(vendedor);
    q.param(QStringLiteral("VendedorAnt")).setValue(anterior > 0 ? anterior : vendedor);
    q.open();
    cdsClientes->emptyTable();
    if (!cdsClientes->active())
        cdsClientes->open();
    for (q.first(); !q.eof(); q.next())
        cdsClientes->appendRecord({q.field(QStringLiteral("CODCLI")).value(), q.field(QStringLiteral("NOMECLI")).value()});

    if (cdsClientes->isEmpty()) {
        if (!Confirma(QStringLiteral("Deseja atualizar todos os clientes das cidades relacionadas com a região e "
                                     "vendedor selecionados?")))
            return false;
        atualizaClientes(regiao, vendedor, {});
        Informa(QStringLiteral("Todos os clientes das cidades relacionadas vinculadas com a região e vendedor "
                               "selecionados com sucesso!"));
        return true;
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
    QList<int> listados;
    for (cdsClientes->first(); !cdsClientes->eof(); cdsClientes->next()) {
        const int cod = cdsClientes->field(QStringLiteral("CODCLI")).asInt();
        listados << cod;
        dlg.InserirItem(QStringLiteral("%1 - %2").arg(cod).arg(cdsClientes->field(QStringLiteral("NOMECLI")).asString()),
                        cod);
    }
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (dlg.gOpcao == 1) {
        atualizaClientes(regiao, vendedor, {});
        Informa(QStringLiteral("Todos os clientes das cidades relacionadas vinculadas com a região e vendedor "
                               "selecionados com sucesso!"));
        return true;
    }
    const QList<int> marcados = dlg.CodigosSelecionados();
    QList<int> excluidos;
    for (int cod : listados)
        if (!marcados.contains(cod))
            excluidos << cod;
    atualizaClientes(regiao, vendedor, excluidos);
    Informa(QStringLiteral("Todos os clientes das cidades relacionadas e selecionados anteriormente vinculadas com a "
                           "região e vendedor selecionados com sucesso!"));
    return true;
}
