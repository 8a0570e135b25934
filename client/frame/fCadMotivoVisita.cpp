#include "fCadMotivoVisita.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadMotivoVisita::TfrmCadMotivoVisita(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadMotivoVisita"));
    setWindowTitle(QStringLiteral("Motivos de visita"));
    qryMotivoVisita = new Query(dmConexoes->MyConnection1(), this);
    qryMotivoVisita->setObjectName(QStringLiteral("qryMotivoVisita"));
    qryMotivoVisita->setSql(QStringLiteral("SELECT CODMOT, DESMOT, ATIVO FROM TABMOTIVOVISITA &MACROPESQUISA"));
    qryMotivoVisita->setUpdateTable(QStringLiteral("TABMOTIVOVISITA"));
    qryMotivoVisita->declareField(QStringLiteral("CODMOT")).setDisplayLabel(QStringLiteral("Código"));
    qryMotivoVisita->declareField(QStringLiteral("DESMOT")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);
    qryMotivoVisita->declareField(QStringLiteral("ATIVO")).setDisplayLabel(QStringLiteral("Ativo"));
    qryMotivoVisita->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("ATIVO")).setValue(1);
    };

    setDataSetPrincipal(qryMotivoVisita);
    setTabelaPrincipal(QStringLiteral("TABMOTIVOVISITA"));
    setCampoChave(QStringLiteral("CODMOT"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESMOT"));
    setCampoColunaFoco(QStringLiteral("DESMOT"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODMOT"), QStringLiteral("DESMOT"), QStringLiteral("ATIVO")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESMOT"));
    ColunaCheck(grdCadastro, QStringLiteral("ATIVO"));
}
