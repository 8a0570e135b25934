#include "fCadTipoFinanciamento.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadTipoFinanciamento* frmCadTipoFinanciamento = nullptr;

TfrmCadTipoFinanciamento::TfrmCadTipoFinanciamento(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTipoFinanciamento"));
    setWindowTitle(QStringLiteral("Tipos de financiamento"));
    qryTipoFinanciamento = new Query(dmConexoes->MyConnection1(), this);
    qryTipoFinanciamento->setObjectName(QStringLiteral("qryTipoFinanciamento"));
    qryTipoFinanciamento->setSql(QStringLiteral("SELECT CODTIPOFIN, DESTIPOFIM, ATIVO FROM TABTIPOFINANCIAMENTO &MACROPESQUISA"));
    qryTipoFinanciamento->setUpdateTable(QStringLiteral("TABTIPOFINANCIAMENTO"));
    qryTipoFinanciamento->declareField(QStringLiteral("CODTIPOFIN")).setDisplayLabel(QStringLiteral("Cód")).setTag(1);
    qryTipoFinanciamento->declareField(QStringLiteral("DESTIPOFIM")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);
    qryTipoFinanciamento->declareField(QStringLiteral("ATIVO")).setDisplayLabel(QStringLiteral("Ativo"));
    qryTipoFinanciamento->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("ATIVO")).setValue(1);
    };

    setDataSetPrincipal(qryTipoFinanciamento);
    setTabelaPrincipal(QStringLiteral("TABTIPOFINANCIAMENTO"));
    setCampoChave(QStringLiteral("CODTIPOFIN"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESTIPOFIM"));
    setCampoColunaFoco(QStringLiteral("DESTIPOFIM"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODTIPOFIN"), QStringLiteral("DESTIPOFIM"), QStringLiteral("ATIVO")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESTIPOFIM"));
    ColunaCheck(grdCadastro, QStringLiteral("ATIVO"));
}

TfrmCadTipoFinanciamento* TfrmCadTipoFinanciamento::Mostra(QWidget* owner) { return MostraUnico(frmCadTipoFinanciamento, owner); }
