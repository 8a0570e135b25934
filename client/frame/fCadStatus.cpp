/*
 * Holds what the registers of TABSTATUS share: a query limited to one kind, the defaults of a new
 * row and the check for a single default status. A derived window passes its kind to the
 * constructor and declares its own fields. Before a save, AntesGravarPrincipal uses ExisteOutro to
 * look for a conflicting row and Recusa to warn and stop.
 */
#include "fCadStatus.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadStatus::TfrmCadStatus(QWidget* AOwner, const QString& tipo) : TfrmCadastroSimplesPadrao(AOwner), fTipo(tipo)
{
    qryStatus = new Query(dmConexoes->MyConnection1(), this);
    qryStatus->setObjectName(QStringLiteral("qryStatus"));
    qryStatus->setSql(QStringLiteral("SELECT id, descricao, DIASLIM, TIPSTATUS, CONCLUIDO, PADRAO FROM TABSTATUS "
                                     "WHERE TIPSTATUS = :TIPO &MACROPESQUISA ORDER BY descricao"));
    qryStatus->param(QStringLiteral("TIPO")).setValue(tipo);
    qryStatus->onNewRecord += [this](Dataset& ds) {
        ds.field(QStringLiteral("TIPSTATUS")).setValue(fTipo);
        ds.field(QStringLiteral("CONCLUIDO")).setValue(QStringLiteral("N"));
        ds.field(QStringLiteral("PADRAO")).setValue(QStringLiteral("N"));
    };
    setDataSetPrincipal(qryStatus);
    setTabelaPrincipal(QStringLiteral("TABSTATUS"));
    setCampoChave(QStringLiteral("ID"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("DESCRICAO"));
    setCampoColunaFoco(QStringLiteral("DESCRICAO"));
}

bool TfrmCadStatus::ExisteOutro(const QString& coluna, const QString& valor) const
{
    Query q(qryStatus->database());
    // The column name is pasted into the SQL text, so callers must pass a fixed column name; the
    // value itself is bound.
    q.setSql(QStringLiteral("SELECT ID FROM TABSTATUS WHERE TIPSTATUS = :Tipo AND %1 = :Valor AND ID <> :Id").arg(coluna));
    q.param(QStringLiteral("Tipo")).setValue(fTipo);
    q.param(QStringLiteral("Valor")).setValue(valor);
    const QVariant id = qryStatus->field(QStringLiteral("id")).value();
    // A row without an id compares against 0, because "ID <> NULL" is never true in SQL and would
    // hide every conflict.
    q.param(QStringLiteral("Id")).setValue(id.isNull() ? QVariant(0) : id);
    q.open();
    return !q.isEmpty();
}

void TfrmCadStatus::Recusa(const QString& texto)
{
    Aviso(texto + QStringLiteral("\nOperação cancelada."));
    // The exception leaves the save hook, so the steps after the call do not run.
    throw Abort();
}

void TfrmCadStatus::AntesGravarPrincipal()
{
    TfrmCadastroSimplesPadrao::AntesGravarPrincipal();
    if (qryStatus->field(QStringLiteral("PADRAO")).asString() == QLatin1String("S")
        && ExisteOutro(QStringLiteral("PADRAO"), QStringLiteral("S")))
        Recusa(QStringLiteral("Já existe um status cadastrado como padrão."));
}
