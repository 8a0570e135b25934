/*
 * Sets up the cities form on TABCIDADE: the constructor builds the query, names its table and key
 * to the base form, and declares the fields with their editors.
 */
#include "fCadCidade.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadCidade::TfrmCadCidade(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadCidade"));
    setWindowTitle(QStringLiteral("Cidades"));
    qryCidade = new Query(dmConexoes->MyConnection1(), this);
    qryCidade->setObjectName(QStringLiteral("qryCidade"));
    // The search macro sits between the table and ORDER BY, so the list stays sorted by city name
    // whatever condition replaces it.
    qryCidade->setSql(QStringLiteral("SELECT CODIGO, CIDADE, CODIBGE, UF FROM TABCIDADE &MACROPESQUISA ORDER BY CIDADE"));
    setDataSetPrincipal(qryCidade);
    setTabelaPrincipal(QStringLiteral("TABCIDADE"));
    setCampoChave(QStringLiteral("CODIGO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("CIDADE"));
    setCampoColunaFoco(QStringLiteral("CIDADE"));
    // Name and UF are required, while the IBGE code may stay empty; the UF field has its own kind
    // of editor instead of free upper-case text.
    DeclaraCampos({
        {.Nome = "CODIGO", .Rotulo = "Código"},
        {.Nome = "CIDADE", .Rotulo = "Nome", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "CODIBGE", .Rotulo = "Cód. IBGE", .Editor = TEditorCampo::Maiusculas},
        {.Nome = "UF", .Rotulo = "UF", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::UF},
    });
}

