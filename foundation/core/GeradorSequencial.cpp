#include "GeradorSequencial.h"

#include "DbError.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

using corvane::db::DbError;

namespace {

constexpr int kDeadlock = 1213;
constexpr int kLockWaitTimeout = 1205;
constexpr int kTentativas = 50;

QString citado(const QString& nome)
{
    if (!GeradorSequencial::IdentificadorValido(nome))
        throw DbError(-1, QStringLiteral("nome inválido para geração de sequencial: ") + nome);
    return "`" + nome + "`";
}

// The condition as part of the key row's identity.
QString chaveCondicao(const QString& condicao)
{
    const QString c = condicao.trimmed();
    if (c.size() <= 255)
        return c.isNull() ? QStringLiteral("") : c; // a null text would bind as NULL
    return "#" + QString::fromLatin1(QCryptographicHash::hash(c.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool repetir(const QSqlQuery& q)
{
    const int code = q.lastError().nativeErrorCode().toInt();
    return code == kDeadlock || code == kLockWaitTimeout;
}

// Runs a prepared statement, again after a deadlock (an autocommit statement rolled back alone).
void executa(QSqlQuery& q)
{
    for (int tentativa = 1;; ++tentativa) {
        if (q.exec())
            return;
        if (!repetir(q) || tentativa >= kTentativas)
            throw DbError::fromQuery(q);
        QThread::msleep(std::min(2 * tentativa, 50));
    }
}

} // namespace

GeradorSequencial::GeradorSequencial(QSqlDatabase conexao)
    : m_db(std::move(conexao))
{
}

bool GeradorSequencial::IdentificadorValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,63}$"));
    return re.match(nome).hasMatch();
}

qint64 GeradorSequencial::maximo(const QString& tabela, const QString& chave, qint64 inicio, qint64 fim,
                                 const QString& condicao)
{
    const QString col = citado(chave);
    QString sql = "SELECT IFNULL(MAX(" + col + "),0) FROM " + citado(tabela);
    const bool faixa = fim >= inicio;
    if (faixa)
        sql += " WHERE " + col + " BETWEEN :CHAVEI AND :CHAVEF";
    if (!condicao.trimmed().isEmpty())
        sql += " " + condicao;
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        throw DbError::fromQuery(q);
    if (faixa) {
        q.bindValue(":CHAVEI", inicio);
        q.bindValue(":CHAVEF", fim);
    }
    executa(q);
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 GeradorSequencial::avanca(const QString& tabela, const QString& chave, qint64 faixa, const QString& condicao,
                                 qint64 maximo, qint64 inicial)
{
    const QString cond = chaveCondicao(condicao);
    QSqlQuery up(m_db);
    up.prepare(QStringLiteral("UPDATE TABSEQUENCIAL SET ULTIMO = LAST_INSERT_ID(GREATEST(ULTIMO, :MAXIMO) + 1) "
                              "WHERE TABELA = :TABELA AND CAMPO = :CAMPO AND FAIXA = :FAIXA AND CONDICAO = :CONDICAO"));
    const auto bind = [&] {
        up.bindValue(":MAXIMO", maximo);
        up.bindValue(":TABELA", tabela);
        up.bindValue(":CAMPO", chave);
        up.bindValue(":FAIXA", faixa);
        up.bindValue(":CONDICAO", cond);
    };
    bind();
    executa(up);
    if (up.numRowsAffected() < 1) {
        QSqlQuery ins(m_db);
        ins.prepare(QStringLiteral("INSERT IGNORE INTO TABSEQUENCIAL (TABELA, CAMPO, FAIXA, CONDICAO, ULTIMO) "
                                   "VALUES (:TABELA, :CAMPO, :FAIXA, :CONDICAO, :ULTIMO)"));
        ins.bindValue(":TABELA", tabela);
        ins.bindValue(":CAMPO", chave);
        ins.bindValue(":FAIXA", faixa);
        ins.bindValue(":CONDICAO", cond);
        ins.bindValue(":ULTIMO", inicial);
        executa(ins);
        bind();
        executa(up);
        if (up.numRowsAffected() < 1)
            throw DbError(-1, QStringLiteral("TABSEQUENCIAL: a linha de ") + tabela + "." + chave + " não foi criada",
                          up.lastQuery());
    }
    QSqlQuery last(m_db);
    if (!last.exec(QStringLiteral("SELECT LAST_INSERT_ID()")) || !last.next())
        throw DbError::fromQuery(last);
    return last.value(0).toLongLong();
}

void GeradorSequencial::reserva(const QString& tabela, const QString& chave, qint64 faixa, const QString& condicao,
                                qint64 ate)
{
    QSqlQuery up(m_db);
    up.prepare(QStringLiteral("UPDATE TABSEQUENCIAL SET ULTIMO = GREATEST(ULTIMO, :ATE) "
                              "WHERE TABELA = :TABELA AND CAMPO = :CAMPO AND FAIXA = :FAIXA AND CONDICAO = :CONDICAO"));
    up.bindValue(":ATE", ate);
    up.bindValue(":TABELA", tabela);
    up.bindValue(":CAMPO", chave);
    up.bindValue(":FAIXA", faixa);
    up.bindValue(":CONDICAO", chaveCondicao(condicao));
    executa(up);
}

GeradorSequencial::Resultado GeradorSequencial::ProximaDaFaixa(const QString& tabela, const QString& chave,
                                                               int codTerminal, qint64& valor,
                                                               const QString& condicao)
{
    const qint64 inicio = InicioFaixa(codTerminal);
    const qint64 fim = FimFaixa(codTerminal);
    const qint64 max = maximo(tabela, chave, inicio, fim, condicao);
    valor = avanca(tabela, chave, codTerminal, condicao, max, inicio - 1);
    return valor > fim ? Resultado::FaixaEsgotada : Resultado::Ok;
}

qint64 GeradorSequencial::Proxima(const QString& tabela, const QString& chave, const QList<int>& faixasReservadas,
                                  const QString& condicao)
{
    const qint64 max = maximo(tabela, chave, 0, -1, condicao);
    for (int passo = 0; passo <= faixasReservadas.size(); ++passo) {
        const qint64 valor = avanca(tabela, chave, 0, condicao, max, 0);
        const qint64 faixa = valor / TamanhoFaixa;
        if (!faixasReservadas.contains(int(faixa)))
            return valor;
        reserva(tabela, chave, 0, condicao, FimFaixa(int(faixa)));
    }
    throw DbError(-1, QStringLiteral("não foi possível gerar um código fora das faixas dos terminais para ") + tabela);
}
