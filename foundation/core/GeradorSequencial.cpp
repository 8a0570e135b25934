#include "GeradorSequencial.h"

#include "DbError.h"
#include "Statement.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QThread>

using corvane::db::DbError;
using corvane::db::SqlCommand;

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

// Runs a statement, again after a deadlock (an autocommit statement rolled back alone).
template <typename Fn>
auto repetindo(Fn&& fn)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            return fn();
        } catch (const DbError& e) {
            if ((e.code() != kDeadlock && e.code() != kLockWaitTimeout) || tentativa >= kTentativas)
                throw;
        }
        QThread::msleep(std::min(2 * tentativa, 50));
    }
}

} // namespace

GeradorSequencial::GeradorSequencial(QSqlDatabase conexao)
    : m_db(std::move(conexao))
{
}

GeradorSequencial::~GeradorSequencial() = default;

bool GeradorSequencial::IdentificadorValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,63}$"));
    return re.match(nome).hasMatch();
}

SqlCommand& GeradorSequencial::comando(const QString& sql)
{
    auto it = m_comandos.find(sql);
    if (it == m_comandos.end())
        it = m_comandos.insert(sql, std::make_shared<SqlCommand>(m_db, sql));
    return **it;
}

// The largest key is read as committed: a plain read that takes no locks, so a drawer never waits
// for (or deadlocks with) an insert of its own program that is still in a transaction.
void GeradorSequencial::preparaSessao()
{
    const quint64 geracao = corvane::db::connectionGeneration(m_db);
    if (geracao == m_sessao && m_db.isOpen())
        return;
    corvane::db::execSql(m_db, QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    m_sessao = geracao;
}

qint64 GeradorSequencial::sorteia(const QString& tabela, const QString& chave, int faixa, const QString& condicao,
                                  bool confereMaximo)
{
    const QString identidade = tabela.toUpper() + u'.' + chave.toUpper() + u'.' + QString::number(faixa) + u'.' +
        chaveCondicao(condicao);
    if (!confereMaximo && m_conferidos.contains(identidade)) {
        SqlCommand& cmd = comando(QStringLiteral("UPDATE TABSEQUENCIAL SET ULTIMO = LAST_INSERT_ID(ULTIMO + 1) WHERE TABELA = "
                                                 ":TABELA AND CAMPO = :CAMPO AND FAIXA = :FAIXA AND CONDICAO = :CONDICAO"));
        cmd.bind("TABELA", tabela).bind("CAMPO", chave).bind("FAIXA", faixa).bind("CONDICAO", chaveCondicao(condicao));
        if (repetindo([&] { return cmd.exec(); }) == 1) {
            const QVariant id = cmd.lastInsertId();
            if (id.isValid() && id.toLongLong() > 0)
                return id.toLongLong();
        }
    }
    const QString col = citado(chave);
    QString origem = " FROM " + citado(tabela);
    if (faixa > 0)
        origem += " WHERE " + col + " BETWEEN :CHAVEI AND :CHAVEF";
    if (!condicao.trimmed().isEmpty())
        origem += " " + condicao;
    // the key row goes on from its last key or the largest key, whichever is higher; a range starts
    // at its first key
    const QString maximo = "(SELECT GREATEST(IFNULL(MAX(" + col + "), 0) + 1, :INICIAL)" + origem + ")";
    const QString sql = "UPDATE TABSEQUENCIAL SET ULTIMO = LAST_INSERT_ID(GREATEST(ULTIMO + 1, " + maximo +
        ")) WHERE TABELA = :TABELA AND CAMPO = :CAMPO AND FAIXA = :FAIXA AND CONDICAO = :CONDICAO";
    preparaSessao();
    SqlCommand& cmd = comando(sql);
    cmd.bind("TABELA", tabela).bind("CAMPO", chave).bind("FAIXA", faixa).bind("CONDICAO", chaveCondicao(condicao));
    if (faixa > 0) {
        cmd.bind("CHAVEI", InicioFaixa(faixa)).bind("CHAVEF", FimFaixa(faixa)).bind("INICIAL", InicioFaixa(faixa));
    } else {
        cmd.bind("INICIAL", 1);
    }
    if (repetindo([&] { return cmd.exec(); }) < 1) {
        // the first draw of this key: its row starts below the first key, and the update draws again
        SqlCommand& novo = comando(QStringLiteral("INSERT IGNORE INTO TABSEQUENCIAL (TABELA, CAMPO, FAIXA, CONDICAO, ULTIMO) "
                                                  "VALUES (:TABELA, :CAMPO, :FAIXA, :CONDICAO, 0)"));
        novo.bind("TABELA", tabela).bind("CAMPO", chave).bind("FAIXA", faixa).bind("CONDICAO", chaveCondicao(condicao));
        repetindo([&] { return novo.exec(); });
        if (repetindo([&] { return cmd.exec(); }) < 1)
            throw DbError(-1, QStringLiteral("TABSEQUENCIAL: a linha de ") + tabela + "." + chave + " não foi criada", sql);
    }
    const QVariant id = cmd.lastInsertId();
    if (!id.isValid() || id.toLongLong() <= 0)
        throw DbError(-1, QStringLiteral("TABSEQUENCIAL: nenhum código gerado para ") + tabela + "." + chave, sql);
    m_conferidos.insert(identidade);
    return id.toLongLong();
}

void GeradorSequencial::reserva(const QString& tabela, const QString& chave, const QString& condicao, qint64 ate)
{
    SqlCommand& cmd = comando(QStringLiteral("UPDATE TABSEQUENCIAL SET ULTIMO = GREATEST(ULTIMO, :ATE) WHERE TABELA = "
                                             ":TABELA AND CAMPO = :CAMPO AND FAIXA = 0 AND CONDICAO = :CONDICAO"));
    cmd.bind("ATE", ate).bind("TABELA", tabela).bind("CAMPO", chave).bind("CONDICAO", chaveCondicao(condicao));
    repetindo([&] { return cmd.exec(); });
}

GeradorSequencial::Resultado GeradorSequencial::ProximaDaFaixa(const QString& tabela, const QString& chave,
                                                               int codTerminal, qint64& valor,
                                                               const QString& condicao, bool confereMaximo)
{
    valor = sorteia(tabela, chave, codTerminal, condicao, confereMaximo);
    return valor > FimFaixa(codTerminal) ? Resultado::FaixaEsgotada : Resultado::Ok;
}

qint64 GeradorSequencial::Proxima(const QString& tabela, const QString& chave, const QList<int>& faixasReservadas,
                                  const QString& condicao, bool confereMaximo)
{
    for (int passo = 0; passo <= faixasReservadas.size(); ++passo) {
        const qint64 valor = sorteia(tabela, chave, 0, condicao, confereMaximo);
        const qint64 faixa = valor / TamanhoFaixa;
        if (!faixasReservadas.contains(int(faixa)))
            return valor;
        reserva(tabela, chave, condicao, FimFaixa(int(faixa)));
    }
    throw DbError(-1, QStringLiteral("não foi possível gerar um código fora das faixas dos terminais para ") + tabela);
}
