/*
 * Keeps the yearly growth projections of tabclicrescimento over a single connection. Editing runs
 * through qryCrescimento: Localiza opens it and moves to a row, Grava posts that row and finds it
 * again, and Exclui clears ATIVO and closes the dataset so that the next Localiza reads afresh.
 * ProjecaoDoAno, UltimaProjecao and ExisteProjecao ask the server with their own SQL and do not
 * depend on what qryCrescimento has loaded. Pesquisa fills the separate, read-only qryPesquisa.
 */
#include "uDmProjecao.h"

#include "DbError.h"
#include "FuncoesMensagem.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "uDMConexoes.h"

using namespace corvane::db;

namespace {
// Grava looks for this name in the server's error text, so it has to match the unique key in the
// database; otherwise the duplicate surfaces as a plain DbError.
const char* const kChaveUnica = "UQ_tabclicrescimento_ANO_ATIVO";
}

// Without a valid connection the constructor dereferences dmConexoes, which must exist by then.
TdmProjecao::TdmProjecao(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmProjecao"));
    qryMotCrescimento = NovaConsulta(this, fConexao, "qryMotCrescimento",
                                     QStringLiteral("select CODIGO, DESCRICAO from tabmotivocrescimento ORDER BY DESCRICAO"));
    qryMotCrescimento->setReadOnly(true);
    qryCrescimento = NovaConsulta(
        this, fConexao, "qryCrescimento",
        QStringLiteral("SELECT CODIGO, CODCRESCIMENTO, CODCLI, PERC_CRESCIMENTO, STATUS_CRESCIMENTO, "
                       "CAST(IF(STATUS_CRESCIMENTO = 'P', 'Positiva', 'Negativa') AS CHAR(8)) AS STATUS, ANO, ATIVO, "
                       "DATA_PROJECAO FROM tabclicrescimento ORDER BY CODIGO"));
    GravaEmTabela(*qryCrescimento, QStringLiteral("tabclicrescimento"), QStringLiteral("CODIGO"));
    // STATUS is computed by the select and is no column of the table, so a write must leave it
    // out.
    qryCrescimento->declareField(QStringLiteral("STATUS")).setInUpdate(false);
    // a new row takes the column's default
    qryCrescimento->declareField(QStringLiteral("ATIVO")).setInUpdate(false);
    qryPesquisa = NovaConsulta(
        this, fConexao, "qryPesquisa",
        QStringLiteral("select b.NOMECLI, a.CODCLI, a.CODIGO, a.PERC_CRESCIMENTO, "
                       "CAST(IF(a.STATUS_CRESCIMENTO = 'P', 'Positiva', 'Negativa') AS CHAR(8)) AS STATUS_CRESCIMENTO, "
                       "a.ANO, a.DATA_PROJECAO from tabclicrescimento a, tabcliente b where a.CODCLI = b.CODCLI "
                       "and a.ATIVO = 1 and DATA_PROJECAO between :DtIni and :DtFin &MACROCLIENTE "
                       "order by b.NOMECLI, a.ANO"));
    qryPesquisa->setReadOnly(true);
    // The filter brings its own parameter, vp0, which Pesquisa binds just when it switches the
    // macro on.
    qryPesquisa->macro(QStringLiteral("MACROCLIENTE")).setValue(QStringLiteral("and a.CODCLI = :vp0"));
    qryPesquisa->macro(QStringLiteral("MACROCLIENTE")).setActive(false);
    qryAux = NovaConsulta(this, fConexao, "qryAux", QString());

    dsMotCrescimento = NovaFonte(this, "dsMotCrescimento", qryMotCrescimento);
    dsCrescimento = NovaFonte(this, "dsCrescimento", qryCrescimento);
    dsPesquisa = NovaFonte(this, "dsPesquisa", qryPesquisa);
}

// Exceto keeps the row being edited out of the check: with Exceto 12, projection 12 does not count
// as its own duplicate. No row gives an invalid variant, which converts to 0.
qint64 TdmProjecao::ProjecaoDoAno(int CodCli, int Ano, qint64 Exceto)
{
    return scalarSql(fConexao,
                     QStringLiteral("select CODIGO from tabclicrescimento where CODCLI = :vp0 and ANO = :vp1 "
                                    "and ATIVO = 1 and CODIGO <> :vp2 limit 1"),
                     {{QStringLiteral("vp0"), CodCli}, {QStringLiteral("vp1"), Ano}, {QStringLiteral("vp2"), Exceto}})
        .toLongLong();
}

// Latest means the highest CODIGO, not the greatest ANO or DATA_PROJECAO.
qint64 TdmProjecao::UltimaProjecao(int CodCli)
{
    return scalarSql(fConexao,
                     QStringLiteral("select CODIGO from tabclicrescimento where CODCLI = :vp0 and ATIVO = 1 "
                                    "order by CODIGO desc limit 1"),
                     {{QStringLiteral("vp0"), CodCli}})
        .toLongLong();
}

// There is no ATIVO filter, so a projection marked by Exclui still counts.
bool TdmProjecao::ExisteProjecao(qint64 Codigo)
{
    return scalarSql(fConexao, QStringLiteral("select CODIGO from tabclicrescimento where CODIGO = :vp0"),
                     {{QStringLiteral("vp0"), Codigo}})
        .isValid();
}

bool TdmProjecao::Localiza(qint64 Codigo)
{
    // A dataset already open is not read again here.
    if (!qryMotCrescimento->active())
        qryMotCrescimento->open();
    if (!qryCrescimento->active())
        qryCrescimento->open();
    return qryCrescimento->locate(QStringLiteral("CODIGO"), QVariant(Codigo));
}

// With Hoje in 2025, AnoAtual 2023 gives 2023 and then 2025 to 2030; 2024 is not offered. AnoAtual
// 0, or a year not before the current one, adds nothing.
QList<int> TdmProjecao::Anos(const QDate& Hoje, int AnoAtual)
{
    QList<int> anos;
    if (AnoAtual > 0 && AnoAtual < Hoje.year())
        anos << AnoAtual;
    for (int a = Hoje.year(); a <= Hoje.year() + 5; ++a)
        anos << a;
    return anos;
}

QString TdmProjecao::MensagemDuplicada(int Ano)
{
    return QStringLiteral("Cliente já possui projeção para o ano de %1.\nEdite o lançamento existente para atualizar "
                          "as informações.")
        .arg(Ano);
}

void TdmProjecao::Grava()
{
    const int ano = qryCrescimento->field(QStringLiteral("ANO")).asInt();
    try {
        qryCrescimento->post();
    } catch (const DbError& e) {
        // The error code alone is not enough: another unique key could be the one violated, and
        // the message about the year would then be wrong.
        if (e.code() != kErrDuplicateKey || !e.serverText().contains(QLatin1String(kChaveUnica), Qt::CaseInsensitive))
            throw;
        throw RIZAVADOVuveduduz(MensagemDuplicada(ano));
    }
    // The key is kept because the refresh may move the cursor; locate then returns to the saved
    // row.
    const qint64 codigo = qryCrescimento->field(QStringLiteral("CODIGO")).asLongLong();
    qryCrescimento->refresh();
    qryCrescimento->locate(QStringLiteral("CODIGO"), QVariant(codigo));
}

void TdmProjecao::Exclui(qint64 Codigo)
{
    execSql(fConexao, QStringLiteral("update tabclicrescimento set ATIVO = 0 where CODIGO = :vp0"),
            {{QStringLiteral("vp0"), Codigo}});
    qryCrescimento->close();
}

void TdmProjecao::Pesquisa(const QDate& DtIni, const QDate& DtFin, int CodCli)
{
    qryPesquisa->close();
    qryPesquisa->param(QStringLiteral("DtIni")).setValue(DtIni);
    qryPesquisa->param(QStringLiteral("DtFin")).setValue(DtFin);
    // The macro is set before vp0 is bound, since the parameter belongs to the macro's text. A
    // CodCli of 0 or less searches all customers.
    qryPesquisa->macro(QStringLiteral("MACROCLIENTE")).setActive(CodCli > 0);
    if (CodCli > 0)
        qryPesquisa->param(QStringLiteral("vp0")).setValue(CodCli);
    qryPesquisa->open();
}

void TdmProjecao::FechaTudo()
{
    for (Query* q : {qryMotCrescimento, qryCrescimento, qryPesquisa, qryAux})
        q->close();
}
