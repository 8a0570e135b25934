/*
 * Sets up the register of purchase order statuses on top of TfrmCadStatus, which is given the kind
 * "E", and adds two checks to it. The constructor builds a constant lookup list and declares the
 * fields over the inherited qryStatus. A negative day limit is refused before the record is
 * written. Closing goes through done, which lets the dialog end only when FormClose agrees.
 */
#include "fCadStatusOrdemCompra.h"

#include "DatasetModel.h"
#include "FuncoesMensagem.h"

using namespace corvane::db;

TfrmCadStatusOrdemCompra::TfrmCadStatusOrdemCompra(QWidget* AOwner) : TfrmCadStatus(AOwner, QStringLiteral("E"))
{
    setObjectName(QStringLiteral("frmCadStatusOrdemCompra"));
    setWindowTitle(QStringLiteral("Status de Ordem de Compra"));
    qryConclusivos = new Query(qryStatus->database(), this);
    qryConclusivos->setObjectName(QStringLiteral("qryConclusivos"));
    // The choices are constants of the query, not rows of a table: CONCLUIDO holds N, P or G while
    // the user reads the description.
    qryConclusivos->setSql(QStringLiteral("SELECT 'N' AS CODIGO, 'Não' AS DESCRICAO UNION ALL "
                                          "SELECT 'P', 'Concluído/Positivo' UNION ALL SELECT 'G', 'Concluído/Negativo'"));
    ExecutaAcaoDataset([this] { qryConclusivos->open(); });
    DeclaraCampos({
        {.Nome = "id", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "DIASLIM", .Rotulo = "Lim. Dias", .Requerido = true},
        {.Nome = "CONCLUIDO", .Rotulo = "Conclusivo", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryConclusivos, .ListaChave = "CODIGO", .ListaTexto = "DESCRICAO"},
        {.Nome = "PADRAO", .Rotulo = "Padrão", .Requerido = true},
        {.Nome = "TIPSTATUS", .Coluna = false},
    });
    Modelo()->setCheckColumn(QStringLiteral("PADRAO"), QStringLiteral("S"), QStringLiteral("N"));
}

void TfrmCadStatusOrdemCompra::AntesGravarPrincipal()
{
    TfrmCadStatus::AntesGravarPrincipal();
    // Zero is accepted: 0 passes, -1 is refused.
    if (qryStatus->field(QStringLiteral("DIASLIM")).asInt() < 0)
        Recusa(QStringLiteral("O limite de dias não pode ser negativo."));
}

// Counts with a query of its own over the stored table, so the position of qryStatus plays no part
// in the answer.
bool TfrmCadStatusOrdemCompra::FormClose()
{
    bool vazio = false;
    bool temPadrao = true;
    // When the query fails the answer is false as well, so the window stays open rather than
    // closing unchecked.
    if (!ExecutaAcaoDataset([&] {
            Query q(qryStatus->database());
            // The comparison yields 1 or 0, so the sum counts the defaults: rows with S, N and N
            // give TOTAL 3 and PADROES 1. With no rows SUM is null and COALESCE turns it into 0.
            q.setSql(QStringLiteral("SELECT COUNT(*) AS TOTAL, COALESCE(SUM(PADRAO = 'S'), 0) AS PADROES "
                                    "FROM TABSTATUS WHERE TIPSTATUS = 'E'"));
            q.open();
            vazio = q.field(QStringLiteral("TOTAL")).asInt() == 0;
            temPadrao = q.field(QStringLiteral("PADROES")).asInt() > 0;
        }))
        return false;
    if (!vazio && !temPadrao) {
        Aviso(QStringLiteral("É necessário definir um status como padrão antes de sair do cadastro."));
        return false;
    }
    return true;
}

// Accepting and rejecting a Qt dialog both end in done, so one override covers both. Returning
// without the inherited call leaves the dialog open.
void TfrmCadStatusOrdemCompra::done(int r)
{
    if (!FormClose())
        return;
    TfrmCadStatus::done(r);
}
