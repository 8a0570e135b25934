/*
 * Sets up the status register for kind "C", leaving the save rules to TfrmCadStatus.
 */
#include "fCadStatusVisita.h"

#include "DatasetModel.h"

TfrmCadStatusVisita::TfrmCadStatusVisita(QWidget* AOwner) : TfrmCadStatus(AOwner, QStringLiteral("C"))
{
    setObjectName(QStringLiteral("frmCadStatusVisita"));
    setWindowTitle(QStringLiteral("Cadastro de Status de Visita / Cliente"));
    // CONCLUIDO gets no column here, so a new row keeps the "N" set by the base class.
    DeclaraCampos({
        {.Nome = "id", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1},
        {.Nome = "DIASLIM", .Rotulo = "Lim. Dias", .Requerido = true},
        {.Nome = "PADRAO", .Rotulo = "Padrão"},
        {.Nome = "TIPSTATUS", .Coluna = false},
        {.Nome = "CONCLUIDO", .Coluna = false},
    });
    // "S" must match the value the base class checks for the default.
    Modelo()->setCheckColumn(QStringLiteral("PADRAO"), QStringLiteral("S"), QStringLiteral("N"));
}
