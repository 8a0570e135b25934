#include "fCadIndCategoria.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QTableView>

using namespace corvane::db;

TfrmCadIndCategoria* frmCadIndCategoria = nullptr;

TfrmCadIndCategoria::TfrmCadIndCategoria(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadIndCategoria"));
    setWindowTitle(QStringLiteral("Cadastro de Categoria de Indicação"));
    qryCategoria = new Query(dmConexoes->MyConnection1(), this);
    qryCategoria->setObjectName(QStringLiteral("qryCategoria"));
    qryCategoria->setSql(QStringLiteral("SELECT CODCATEGORIA, CATEGORIA FROM TABCLIENTEINDICACATEGORIA &MACROPESQUISA ORDER BY CATEGORIA"));
    qryCategoria->setUpdateTable(QStringLiteral("TABCLIENTEINDICACATEGORIA"));
    qryCategoria->declareField(QStringLiteral("CODCATEGORIA")).setDisplayLabel(QStringLiteral("Código"));
    qryCategoria->declareField(QStringLiteral("CATEGORIA")).setDisplayLabel(QStringLiteral("Descrição da Categoria")).setTag(1);

    setDataSetPrincipal(qryCategoria);
    setTabelaPrincipal(QStringLiteral("TABCLIENTEINDICACATEGORIA"));
    setCampoChave(QStringLiteral("CODCATEGORIA"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("CATEGORIA"));
    setCampoColunaFoco(QStringLiteral("CATEGORIA"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODCATEGORIA"), QStringLiteral("CATEGORIA")});
    ColunaSomenteLeitura(grdCadastro, QStringLiteral("CODCATEGORIA"));
}

TfrmCadIndCategoria* TfrmCadIndCategoria::Mostra(QWidget* owner) { return MostraUnico(frmCadIndCategoria, owner); }
