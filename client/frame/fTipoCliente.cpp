#include "fTipoCliente.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QTableView>

using namespace corvane::db;

TfrmTipoCliente::TfrmTipoCliente(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmTipoCliente"));
    setWindowTitle(QStringLiteral("Tipo de Cliente"));
    qryTipoCliente = new Query(dmConexoes->MyConnection1(), this);
    qryTipoCliente->setObjectName(QStringLiteral("qryTipoCliente"));
    qryTipoCliente->setSql(QStringLiteral("SELECT CODTIPOCLIENTE, DESCRICAO, AGRICULTOR, ATIVO FROM TABTIPOCLIENTE &MACROPESQUISA ORDER BY DESCRICAO"));
    qryTipoCliente->setUpdateTable(QStringLiteral("TABTIPOCLIENTE"));
    qryTipoCliente->declareField(QStringLiteral("CODTIPOCLIENTE")).setDisplayLabel(QStringLiteral("Código"));
    qryTipoCliente->declareField(QStringLiteral("DESCRICAO")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);
    qryTipoCliente->declareField(QStringLiteral("AGRICULTOR")).setDisplayLabel(QStringLiteral("Agricultor")).setRequired(true);
    qryTipoCliente->declareField(QStringLiteral("ATIVO")).setDisplayLabel(QStringLiteral("Ativo")).setRequired(true);
    qryTipoCliente->onNewRecord += [this](Dataset&) { qryTipoClienteAfterInsert(); };

    setDataSetPrincipal(qryTipoCliente);
    setTabelaPrincipal(QStringLiteral("TABTIPOCLIENTE"));
    setCampoChave(QStringLiteral("CODTIPOCLIENTE"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("DESCRICAO"));
    setCampoColunaFoco(QStringLiteral("DESCRICAO"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODTIPOCLIENTE"),
             QStringLiteral("DESCRICAO"), QStringLiteral("AGRICULTOR"), QStringLiteral("ATIVO")});
    ColunaSomenteLeitura(grdCadastro, QStringLiteral("CODTIPOCLIENTE"));
    ColunaCheck(grdCadastro, QStringLiteral("AGRICULTOR"));
    ColunaCheck(grdCadastro, QStringLiteral("ATIVO"));
}

void TfrmTipoCliente::qryTipoClienteAfterInsert()
{
    qryTipoCliente->field(QStringLiteral("AGRICULTOR")).setValue(0);
    qryTipoCliente->field(QStringLiteral("ATIVO")).setValue(1);
}
