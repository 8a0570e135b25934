#include "fCadCidade.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadCidade* frmCadCidade = nullptr;

TfrmCadCidade::TfrmCadCidade(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadCidade"));
    setWindowTitle(QStringLiteral("Cidades"));
    qryCidade = new Query(dmConexoes->MyConnection1(), this);
    qryCidade->setObjectName(QStringLiteral("qryCidade"));
    qryCidade->setSql(QStringLiteral("SELECT CODIGO, CIDADE, CODIBGE, UF FROM TABCIDADE &MACROPESQUISA ORDER BY CIDADE"));
    qryCidade->setUpdateTable(QStringLiteral("TABCIDADE"));
    qryCidade->declareField(QStringLiteral("CODIGO")).setDisplayLabel(QStringLiteral("Código"));
    qryCidade->declareField(QStringLiteral("CIDADE")).setDisplayLabel(QStringLiteral("Nome")).setRequired(true).setTag(1);
    qryCidade->declareField(QStringLiteral("CODIBGE")).setDisplayLabel(QStringLiteral("Cód. IBGE"));
    qryCidade->declareField(QStringLiteral("UF")).setDisplayLabel(QStringLiteral("UF")).setRequired(true).setTag(1);

    setDataSetPrincipal(qryCidade);
    setTabelaPrincipal(QStringLiteral("TABCIDADE"));
    setCampoChave(QStringLiteral("CODIGO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("CIDADE"));
    setCampoColunaFoco(QStringLiteral("CIDADE"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODIGO"), QStringLiteral("CIDADE"), QStringLiteral("CODIBGE"), QStringLiteral("UF")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("CIDADE"));
    ColunaMaiusculas(grdCadastro, QStringLiteral("CODIBGE"));
    ColunaLista(grdCadastro, QStringLiteral("UF"), ListaUF());
}

TfrmCadCidade* TfrmCadCidade::Mostra(QWidget* owner) { return MostraUnico(frmCadCidade, owner); }
