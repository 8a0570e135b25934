#include "fCadTipoDocumento.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadTipoDocumento::TfrmCadTipoDocumento(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTipoDocumento"));
    setWindowTitle(QStringLiteral("Cadastro de Tipos de Documento"));
    qryTipoDocumento = new Query(dmConexoes->MyConnection1(), this);
    qryTipoDocumento->setObjectName(QStringLiteral("qryTipoDocumento"));
    qryTipoDocumento->setSql(QStringLiteral("SELECT CODTIPDOC, DESTIPDOC FROM TABTIPODOCUMENTO &MACROPESQUISA"));
    qryTipoDocumento->setUpdateTable(QStringLiteral("TABTIPODOCUMENTO"));
    qryTipoDocumento->declareField(QStringLiteral("CODTIPDOC")).setDisplayLabel(QStringLiteral("Código"));
    qryTipoDocumento->declareField(QStringLiteral("DESTIPDOC")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);

    setDataSetPrincipal(qryTipoDocumento);
    setTabelaPrincipal(QStringLiteral("TABTIPODOCUMENTO"));
    setCampoChave(QStringLiteral("CODTIPDOC"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESTIPDOC"));
    setCampoColunaFoco(QStringLiteral("DESTIPDOC"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODTIPDOC"), QStringLiteral("DESTIPDOC")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESTIPDOC"));
}
