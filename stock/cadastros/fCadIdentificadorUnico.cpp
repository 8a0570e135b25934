/*
 * Sets up the screen for TabEstTipoIdUnico in its constructor and checks size and mask before a
 * row is saved. The mask stored here is the one TdmProdutos joins to its product list and lays
 * over the identifiers, so a change to it alters how existing products are shown.
 */
#include "fCadIdentificadorUnico.h"

#include "Abort.h"
#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "MascaraEdicao.h"
#include "uDMConexoes.h"

#include <QPushButton>

using namespace corvane::db;

TfrmCadIdentificadorUnico::TfrmCadIdentificadorUnico(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadIdentificadorUnico"));
    setWindowTitle(QStringLiteral("Cadastro de Identificador Único"));
    btnNovoItem->setText(QStringLiteral("Clique aqui para adicionar um novo Identificador"));
    qryIdentificador = new Query(dmConexoes->MyConnection1(), this);
    qryIdentificador->setObjectName(QStringLiteral("qryIdentificador"));
    qryIdentificador->setSql(QStringLiteral("SELECT codIdentificadorUnico, descricao, tamanho, mascara "
                                            "FROM TabEstTipoIdUnico &MACROPESQUISA ORDER BY descricao"));
    setDataSetPrincipal(qryIdentificador);
    setTabelaPrincipal(QStringLiteral("TabEstTipoIdUnico"));
    setCampoChave(QStringLiteral("codIdentificadorUnico"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("descricao"));
    setCampoColunaFoco(QStringLiteral("descricao"));
    DeclaraCampos({
        {.Nome = "codIdentificadorUnico", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1},
        {.Nome = "tamanho", .Rotulo = "Tamanho", .Requerido = true},
        {.Nome = "mascara", .Rotulo = "Máscara"},
    });
    // The function is asked for each cell and role, and answers only for the tooltip of the mask
    // column; an invalid QVariant means it has nothing to add.
    Modelo()->setRowStyle([](const Dataset&, int, const Field& f, int role) -> QVariant {
        if (role == Qt::ToolTipRole && f.name().compare(QLatin1String("mascara"), Qt::CaseInsensitive) == 0)
            return DicaMascara();
        return {};
    });
}

// This text is written by hand, apart from the list that CaracteresMascara supplies for the
// refusal, so a change to the permitted characters has to be made here as well. The backslash is
// doubled only for the string literal: the user sees \A00.
QString TfrmCadIdentificadorUnico::DicaMascara()
{
    return QStringLiteral(
        "A máscara pode conter os seguintes caracteres:\n"
        "> maiúsculas a partir dele (ex.: >LLL)\n"
        "< minúsculas a partir dele (ex.: <LLL)\n"
        "<> cancela maiúsculas e minúsculas (ex.: >LL<>ll)\n"
        "\\ o caractere seguinte é um literal fixo (ex.: \\A00)\n"
        "L letra obrigatória (ex.: LL-000)\n"
        "l letra opcional (ex.: ll000)\n"
        "A letra ou dígito obrigatório (ex.: AAA)\n"
        "a letra ou dígito opcional (ex.: aaa)\n"
        "C qualquer caractere obrigatório (ex.: CCC)\n"
        "c qualquer caractere opcional (ex.: ccc)\n"
        "0 dígito obrigatório (ex.: 000.000)\n"
        "9 dígito opcional (ex.: 999)\n"
        "# dígito ou sinal opcional (ex.: #99)");
}

// The checks of the base form run first, and if they throw, the ones below are not reached. Each
// refusal here shows its message before throwing Abort, which leaves the save before the row is
// written.
void TfrmCadIdentificadorUnico::AntesGravarPrincipal()
{
    TfrmCadastroSimplesPadrao::AntesGravarPrincipal();
    const Field& tamanho = qryIdentificador->field(QStringLiteral("tamanho"));
    // A null size is not judged here, as the field is already declared as required in the
    // constructor. Both limits are allowed: 1 and 999 pass, 0 and 1000 are refused.
    if (!tamanho.isNull() && (tamanho.asInt() < 1 || tamanho.asInt() > 999)) {
        Aviso(QStringLiteral("O tamanho deve estar entre 1 e 999."));
        throw Abort();
    }
    // The message takes its characters from CaracteresMascara, so the user is told which ones to
    // keep to.
    if (!MascaraPermitida(qryIdentificador->field(QStringLiteral("mascara")).asString())) {
        Aviso(QStringLiteral("A máscara pode conter somente os caracteres: ") + CaracteresMascara());
        throw Abort();
    }
}
