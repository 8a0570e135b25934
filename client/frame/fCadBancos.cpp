#include "fCadBancos.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadBancos* frmCadBancos = nullptr;

TfrmCadBancos::TfrmCadBancos(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadBancos"));
    setWindowTitle(QStringLiteral("Bancos"));
    qryBancos = new Query(dmConexoes->MyConnection1(), this);
    qryBancos->setObjectName(QStringLiteral("qryBancos"));
    qryBancos->setSql(QStringLiteral("SELECT id, `código`, nome, ATIVO FROM TABBANCOS &MACROPESQUISA ORDER BY NOME"));
    qryBancos->setUpdateTable(QStringLiteral("TABBANCOS"));
    qryBancos->declareField(QStringLiteral("código")).setDisplayLabel(QStringLiteral("Código")).setRequired(true).setTag(1);
    qryBancos->declareField(QStringLiteral("nome")).setDisplayLabel(QStringLiteral("Banco")).setRequired(true).setTag(1);
    qryBancos->declareField(QStringLiteral("ATIVO")).setDisplayLabel(QStringLiteral("Ativo"));
    qryBancos->onNewRecord += [this](Dataset&) { qryBancosAfterInsert(); };

    setDataSetPrincipal(qryBancos);
    setTabelaPrincipal(QStringLiteral("TABBANCOS"));
    setCampoChave(QStringLiteral("ID"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("CÓDIGO"));
    setCampoColunaFoco(QStringLiteral("NOME"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("código"), QStringLiteral("nome"), QStringLiteral("ATIVO")});
    ColunaCheck(grdCadastro, QStringLiteral("ATIVO"));
}

void TfrmCadBancos::qryBancosAfterInsert() { qryBancos->field(QStringLiteral("ATIVO")).setValue(1); }

TfrmCadBancos* TfrmCadBancos::Mostra(QWidget* owner) { return MostraUnico(frmCadBancos, owner); }
