/*
 * Specialises the status register for kind "P", adding the conclusive codes and their rules.
 * Before a save it allows one "P" and one "G" among the statuses; after it, the description is
 * copied into the orders that use the status. Closing goes through done, which asks FormClose
 * whether the required statuses exist and otherwise leaves the window open.
 */
#include "fCadStatusPedido.h"

#include "AguardeProgresso.h"
#include "DatasetModel.h"
#include "FuncoesMensagem.h"

#include <QProgressBar>

using namespace corvane::db;

TfrmCadStatusPedido::TfrmCadStatusPedido(QWidget* AOwner) : TfrmCadStatus(AOwner, QStringLiteral("P"))
{
    setObjectName(QStringLiteral("frmCadStatusPedido"));
    setWindowTitle(QStringLiteral("Status de Pedido/Protocolo"));
    qryConclusivos = new Query(qryStatus->database(), this);
    qryConclusivos->setObjectName(QStringLiteral("qryConclusivos"));
    // The codes are literals in the SQL, not rows of a table, so a new code has to be added here
    // to be selectable.
    qryConclusivos->setSql(QStringLiteral(
        "SELECT CODIGO, DESCRICAO FROM (SELECT 'N' AS CODIGO, 'Não' AS DESCRICAO UNION ALL "
        "SELECT 'P', 'Concluído/Positivo' UNION ALL SELECT 'G', 'Concluído/Negativo' UNION ALL "
        "SELECT 'A', 'Conc/Pos. Parcial' UNION ALL SELECT 'T', 'Conc/Neg. Parcial' UNION ALL "
        "SELECT 'F', 'Faturado' UNION ALL SELECT 'D', 'Demonstração' UNION ALL SELECT 'X', 'Concluído/Neutro') K "
        "ORDER BY DESCRICAO"));
    // Opened before DeclaraCampos, which uses it as the lookup list of CONCLUIDO.
    ExecutaAcaoDataset([this] { qryConclusivos->open(); });
    DeclaraCampos({
        {.Nome = "id", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1},
        {.Nome = "DIASLIM", .Rotulo = "Limite dias", .Requerido = true},
        {.Nome = "CONCLUIDO", .Rotulo = "Conclusivo", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryConclusivos, .ListaChave = "CODIGO", .ListaTexto = "DESCRICAO"},
        {.Nome = "PADRAO", .Rotulo = "Padrão"},
        {.Nome = "TIPSTATUS", .Coluna = false},
    });
    Modelo()->setCheckColumn(QStringLiteral("PADRAO"), QStringLiteral("S"), QStringLiteral("N"));
}

void TfrmCadStatusPedido::AntesGravarPrincipal()
{
    TfrmCadStatus::AntesGravarPrincipal();
    const QString conc = qryStatus->field(QStringLiteral("CONCLUIDO")).asString();
    // Only "P" and "G" are limited to one status each; codes such as "F" or "A" may repeat.
    if (conc == QLatin1String("P") && ExisteOutro(QStringLiteral("CONCLUIDO"), conc))
        Recusa(QStringLiteral("Já existe um status cadastrado como Conclusivo Positivo."));
    if (conc == QLatin1String("G") && ExisteOutro(QStringLiteral("CONCLUIDO"), conc))
        Recusa(QStringLiteral("Já existe um status cadastrado como Conclusivo Negativo."));
}

void TfrmCadStatusPedido::AposGravarPrincipal()
{
    // Read before the base call, so the update below keeps to the saved status even if that call
    // moves the current row.
    const QVariant id = qryStatus->field(QStringLiteral("id")).value();
    TfrmCadStatus::AposGravarPrincipal();
    TFrmAguardeProgresso progresso(QStringLiteral("Atualizando pedidos de venda..."), 0, 0);
    progresso.Progresso->hide();
    progresso.show();
    Query q(qryStatus->database());
    // Orders hold the description as text in STATUSPROTOCOLO, so a renamed status would leave the
    // old text there without this update. The last condition limits it to orders of the saved
    // status.
    q.setSql(QStringLiteral("update tabpedidovenda, tabstatus set tabpedidovenda.STATUSPROTOCOLO = tabstatus.DESCRICAO "
                            "where tabpedidovenda.IDSTATUS = tabstatus.ID and tabstatus.ID = :Id"));
    q.param(QStringLiteral("Id")).setValue(id);
    q.exec();
}

bool TfrmCadStatusPedido::FormClose()
{
    struct Exigido {
        const char* condicao;
        const char* aviso;
    };
    static const Exigido exigidos[] = {
        {"PADRAO = 'S'", "É necessário definir um status como padrão antes de sair do cadastro."},
        {"CONCLUIDO = 'P'", "É necessário definir um status como conclusivo positivo antes de sair do cadastro."},
        {"CONCLUIDO = 'G'", "É necessário definir um status como conclusivo negativo antes de sair do cadastro."},
    };
    // Checked in order, stopping at the first one missing: with no default and no "G" status, only
    // the default is asked for.
    for (const Exigido& e : exigidos) {
        Query q(qryStatus->database());
        q.setSql(QStringLiteral("SELECT ID FROM TABSTATUS WHERE TIPSTATUS = 'P' AND ") + QLatin1String(e.condicao));
        bool existe = true;
        // A query that fails also keeps the window open, since the rule could not be checked.
        if (!ExecutaAcaoDataset([&] {
                q.open();
                existe = !q.isEmpty();
            }))
            return false;
        if (!existe) {
            Aviso(QString::fromUtf8(e.aviso));
            return false;
        }
    }
    return true;
}

void TfrmCadStatusPedido::done(int r)
{
    // QDialog's accept and reject both end in done, so returning here without the base call blocks
    // either way of closing.
    if (!FormClose())
        return;
    TfrmCadStatus::done(r);
}
