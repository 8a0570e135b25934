/*
 * Lets the user edit the monthly goals of one seller for one year in a grid. The constructor only
 * prepares the query, the editors and the grid; no goals are loaded until btGeraGradeClick has
 * checked the year and the seller and opened qryMetas with them. If that finds no rows, the same
 * click inserts the twelve months in a transaction and refreshes the query. From then on the grid
 * and the navigator work on qryMetas, which writes back to TABMETAVENDEDOR.
 */
#include "MetaAtividadeVendedor.h"

#include "DBNavegador.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "Transaction.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"
#include "uDMConexoes.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadMetaAtividadeVendedor::TfrmCadMetaAtividadeVendedor(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmCadMetaAtividadeVendedor"));
    setWindowTitle(QStringLiteral("Meta de atividades por vendedor"));
    qryMetas = new Query(dmConexoes->MyConnection1(), this);
    qryMetas->setObjectName(QStringLiteral("qryMetas"));
    // ELT picks the n-th string of its list, so MESBASE 3 gives 'Março'. The rows are sorted by
    // the number, since sorting by the name would put Abril first. Both parameters are still unset
    // here; btGeraGradeClick fills them before opening.
    qryMetas->setSql(QStringLiteral(
        "SELECT A.CODVENDEDOR, A.ANOBASE, A.MESBASE, ELT(A.MESBASE, 'Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', "
        "'Junho', 'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro') AS MESTEXT, A.QTDCLIENTE, "
        "A.AGEBAIXA, A.VNDFECHADAS FROM TABMETAVENDEDOR A INNER JOIN TABVENDEDORES B ON B.CODVENDEDOR = A.CODVENDEDOR "
        "WHERE 1 = 1 AND A.ANOBASE = :ANOBASE AND B.CODVENDEDOR = :CODVENDEDOR ORDER BY A.MESBASE"));
    qryMetas->setUpdateTable(QStringLiteral("TABMETAVENDEDOR"));
    // The select joins two tables, so the target table and the key are named explicitly. Seller,
    // year and month together identify one row.
    qryMetas->setKeyFields(QStringLiteral("CODVENDEDOR;ANOBASE;MESBASE"));
    // MESTEXT is computed by the select and is no column of TABMETAVENDEDOR, so it must be kept
    // out of the generated updates.
    qryMetas->declareField(QStringLiteral("MESTEXT")).setDisplayLabel(QStringLiteral("Mês")).setInUpdate(false);
    qryMetas->declareField(QStringLiteral("QTDCLIENTE")).setDisplayLabel(QStringLiteral("Novos Clientes"));
    qryMetas->declareField(QStringLiteral("AGEBAIXA")).setDisplayLabel(QStringLiteral("Visitas Efetuadas"));
    qryMetas->declareField(QStringLiteral("VNDFECHADAS"))
        .setDisplayLabel(QStringLiteral("Vendas concretizadas (R$)"))
        .setDisplayFormat(QStringLiteral("###,###,##0.00"));

    edtAnoBase = new QLineEdit(this);
    edtAnoBase->setObjectName(QStringLiteral("edtAnoBase"));
    cmbVendedor = repLookupComboDef(this);
    cmbVendedor->setObjectName(QStringLiteral("cmbVendedor"));
    // Without the shared data module the combo has no list, no seller can be picked, and the click
    // handler stops at its seller check.
    if (dmConsultasGerais) {
        Query* vendedores = dmConsultasGerais->QVendedores;
        // QVendedores is shared with other windows, so it is opened only when nobody has done so
        // yet.
        if (!vendedores->active())
            ExecutaAcaoDataset([vendedores] { vendedores->open(); });
        cmbVendedor->setLista(vendedores, QStringLiteral("CODVENDEDOR"), QStringLiteral("NOMEVENDEDOR"));
    }
    btGeraGrade = new QPushButton(QStringLiteral("Gerar / Carregar grade anual"), this);
    btGeraGrade->setObjectName(QStringLiteral("btGeraGrade"));
    grdMetas = new QTableView(this);
    grdMetas->setObjectName(QStringLiteral("grdMetas"));
    DatasetModel* modelo = PreparaGrade(grdMetas, qryMetas, true);
    modelo->setColumns({QStringLiteral("MESTEXT"), QStringLiteral("QTDCLIENTE"), QStringLiteral("AGEBAIXA"),
                        QStringLiteral("VNDFECHADAS")});
    ColunaSomenteLeitura(grdMetas, QStringLiteral("MESTEXT"));
    // The set has no insert or delete button: the rows of a year come from btGeraGradeClick, and
    // the user just fills in the goals.
    navMetas = new TDBNavegador({TDBNavegador::nbFirst, TDBNavegador::nbPrior, TDBNavegador::nbNext,
                                 TDBNavegador::nbLast, TDBNavegador::nbPost, TDBNavegador::nbCancel,
                                 TDBNavegador::nbRefresh},
                                this);
    navMetas->setObjectName(QStringLiteral("navMetas"));
    navMetas->setDataset(qryMetas);

    auto* topo = new QFormLayout;
    topo->addRow(QStringLiteral("Ano Base"), edtAnoBase);
    topo->addRow(QStringLiteral("Vendedor"), cmbVendedor);
    topo->addRow(btGeraGrade);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(grdMetas);
    layout->addWidget(navMetas);
    connect(btGeraGrade, &QPushButton::clicked, this, &TfrmCadMetaAtividadeVendedor::btGeraGradeClick);
    AjustaJanela(this);
}

// Checks come first and each failure puts the focus on the field at fault, so the query is not
// touched until both values are usable.
void TfrmCadMetaAtividadeVendedor::btGeraGradeClick()
{
    const QString texto = edtAnoBase->text().trimmed();
    if (texto.isEmpty()) {
        Aviso(QStringLiteral("Ano base não preenchido"));
        edtAnoBase->setFocus();
        return;
    }
    bool ok = false;
    const int ano = texto.toInt(&ok);
    // toInt clears ok for text such as "20a5". Both limits are accepted: 2000 and 2099 pass, 1999
    // and 2100 do not.
    if (!ok || ano < AnoMinimo || ano > AnoMaximo) {
        Aviso(QStringLiteral("Ano base inválido: informe um ano entre %1 e %2").arg(AnoMinimo).arg(AnoMaximo));
        edtAnoBase->setFocus();
        return;
    }
    // An empty choice converts to 0, which the test below treats as no seller.
    const qlonglong vendedor = cmbVendedor->valor().toLongLong();
    if (vendedor <= 0) {
        Aviso(QStringLiteral("Vendedor não selecionado"));
        cmbVendedor->setFocus();
        return;
    }
    ExecutaAcaoDataset([&] {
        // Closed first so that the new parameters take effect on the open; a grid loaded for
        // another year or seller is replaced.
        qryMetas->close();
        qryMetas->param(QStringLiteral("ANOBASE")).setValue(ano);
        qryMetas->param(QStringLiteral("CODVENDEDOR")).setValue(vendedor);
        qryMetas->open();
        // Existing months are left as they are. This return leaves only the lambda.
        if (!qryMetas->isEmpty())
            return;
        // the twelve months at once; a year another user has just generated is only loaded
        Transaction t(qryMetas->database());
        Query gera(qryMetas->database());
        // The derived table M yields the numbers 1 to 12, so seller 7 and year 2025 give the rows
        // (7, 2025, 1) to (7, 2025, 12) with empty goals. IGNORE skips a month whose key is
        // already there instead of failing the whole insert.
        gera.setSql(QStringLiteral(
            "INSERT IGNORE INTO TABMETAVENDEDOR (CODVENDEDOR, ANOBASE, MESBASE, QTDCLIENTE, AGEBAIXA, VNDFECHADAS) "
            "SELECT :CODVENDEDOR, :ANOBASE, M.MES, NULL, NULL, NULL FROM (SELECT 1 AS MES UNION ALL SELECT 2 UNION ALL "
            "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 "
            "UNION ALL SELECT 9 UNION ALL SELECT 10 UNION ALL SELECT 11 UNION ALL SELECT 12) M"));
        gera.param(QStringLiteral("CODVENDEDOR")).setValue(vendedor);
        gera.param(QStringLiteral("ANOBASE")).setValue(ano);
        gera.exec();
        t.commit();
        // qryMetas was opened while the year was still empty, so it has to be read again, after
        // the commit, to show the new months.
        qryMetas->refresh();
    });
}
