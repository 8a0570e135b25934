/*
 * Draws numeric keys for table columns from database sequences, one per combination of table,
 * column, terminal range and condition. Both public draws go through sorteia, which creates the
 * sequence when needed, reads its next value beside the column's largest key and moves it forward
 * if it lags. ProximaDaFaixa then reports when a terminal's range is used up, while Proxima jumps
 * over the reserved ranges. Commands and the names of sequences already set up are remembered per
 * object, alongside its connection.
 */
#include "GeradorSequencial.h"

#include "DbError.h"
#include "Statement.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

using corvane::db::DbError;
using corvane::db::SqlCommand;

namespace {

constexpr int kDeadlock = 1213;
constexpr int kLockWaitTimeout = 1205;
constexpr int kTentativas = 50;

// Identifiers cannot be bound as parameters, so they are checked and then quoted; the accepted
// pattern has no backtick, so none needs escaping.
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
    // Conditions up to 255 characters stay readable; a longer one becomes "#" plus 64 hex digits,
    // 65 characters in all.
    if (c.size() <= 255)
        return c.isNull() ? QStringLiteral("") : c; // a null text would bind as NULL
    return "#" + QString::fromLatin1(QCryptographicHash::hash(c.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Runs a statement, again after a deadlock (an autocommit statement rolled back alone).
template <typename Fn>
auto repetindo(Fn&& fn)
{
    // fn runs again from the start, so it should hold a single statement that may be repeated.
    // Errors other than the two lock codes leave at once.
    for (int tentativa = 1;; ++tentativa) {
        try {
            return fn();
        } catch (const DbError& e) {
            if ((e.code() != kDeadlock && e.code() != kLockWaitTimeout) || tentativa >= kTentativas)
                throw;
        }
        // The pause grows 2, 4, 6 ms up to 50 ms. Before the 50th failure is rethrown, the pauses
        // add up to 1850 ms, besides the time spent waiting for locks.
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
    // The shared_ptr keeps each command at a fixed address, so a returned reference survives later
    // insertions into the map.
    auto it = m_comandos.find(sql);
    if (it == m_comandos.end())
        it = m_comandos.insert(sql, std::make_shared<SqlCommand>(m_db, sql));
    return **it;
}

// The key's sequence: a readable name when it fits, else a digest of the key's identity.
QString GeradorSequencial::NomeSequencia(const QString& tabela, const QString& chave, int faixa, const QString& condicao)
{
    // Table PEDIDO and key CODPED give seq_pedido_codped, and range 3 adds _t3. Changing this
    // scheme would give existing keys new sequences, which cria starts only from the column and
    // TABSEQUENCIAL, so numbers drawn but stored in neither could come again.
    QString nome = QStringLiteral("seq_") + tabela + u'_' + chave;
    if (faixa > 0)
        nome += QStringLiteral("_t") + QString::number(faixa);
    const QString cond = chaveCondicao(condicao);
    if (!cond.isEmpty())
        nome += QStringLiteral("_c") +
            QString::fromLatin1(QCryptographicHash::hash(cond.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
    // Database identifiers hold at most 64 characters; the digest form has 44, the prefix plus 40
    // hex digits.
    if (nome.size() > 64) {
        const QString identidade = tabela + u'.' + chave + u'.' + QString::number(faixa) + u'.' + cond;
        nome = QStringLiteral("seq_") +
            QString::fromLatin1(QCryptographicHash::hash(identidade.toUpper().toUtf8(), QCryptographicHash::Sha1).toHex().left(40));
    }
    return nome.toLower();
}

// The largest key of the column (within the range, under the condition), as SQL built by code.
QString GeradorSequencial::maximoSql(const QString& tabela, const QString& chave, int faixa, const QString& condicao)
{
    const QString col = citado(chave);
    QString sql = "SELECT IFNULL(MAX(" + col + "), 0) FROM " + citado(tabela);
    if (faixa > 0)
        sql += QStringLiteral(" WHERE %1 BETWEEN %2 AND %3").arg(col).arg(InicioFaixa(faixa)).arg(FimFaixa(faixa));
    // The condition is appended as it stands and must bring its own joining word: WHERE without a
    // range, AND with one, since the range has already opened the WHERE.
    if (!condicao.trimmed().isEmpty())
        sql += " " + condicao;
    return sql;
}

// Creates the key's sequence, starting after the column's largest key and after the last key drawn
// through TABSEQUENCIAL before.
void GeradorSequencial::cria(const QString& seq, const QString& tabela, const QString& chave, int faixa,
                             const QString& condicao)
{
    SqlCommand& anterior = comando(QStringLiteral("SELECT IFNULL(MAX(ULTIMO), 0) FROM TABSEQUENCIAL WHERE TABELA = :TABELA "
                                                  "AND CAMPO = :CAMPO AND FAIXA = :FAIXA AND CONDICAO = :CONDICAO"));
    anterior.bind("TABELA", tabela).bind("CAMPO", chave).bind("FAIXA", faixa).bind("CONDICAO", chaveCondicao(condicao));
    // Takes the highest of the three: column maximum 120 and last drawn 125 give base 125, so the
    // sequence starts at 126. In a range, the third term makes an empty column start at
    // InicioFaixa.
    const qint64 base = std::max({repetindo([&] { return corvane::db::scalarText(m_db, maximoSql(tabela, chave, faixa, condicao)); }).toLongLong(),
                                  repetindo([&] { return anterior.scalar(); }).toLongLong(),
                                  faixa > 0 ? InicioFaixa(faixa) - 1 : qint64(0)});
    // the name is built from checked identifiers and the numbers by code
    corvane::db::scalarText(m_db, QStringLiteral("CREATE SEQUENCE IF NOT EXISTS `%1` START WITH %2 MINVALUE 1 "
                                                 "MAXVALUE 9223372036854775806 INCREMENT BY 1 CACHE 20 NOCYCLE")
                                      .arg(seq)
                                      .arg(base + 1));
    // The CREATE leaves an existing sequence untouched, so this moves it up to base. Base 0 is
    // skipped, being below MINVALUE 1.
    if (base > 0)
        corvane::db::scalarText(m_db, QStringLiteral("SELECT SETVAL(`%1`, %2)").arg(seq).arg(base));
}

// One statement gives the sequence's next value and the column's largest key; a key written by
// other means above the sequence moves it on (a sequence only moves forward, so a key once drawn is
// not drawn again).
qint64 GeradorSequencial::sorteia(const QString& tabela, const QString& chave, int faixa, const QString& condicao,
                                  bool confereMaximo)
{
    // Called only for the exception on a bad name: the sequence name built from these goes between
    // backticks without another check.
    citado(tabela);
    citado(chave);
    const QString seq = NomeSequencia(tabela, chave, faixa, condicao);
    // Set up once per object, or on each call with confereMaximo. The name is recorded after cria
    // returns, so a failed creation is tried again next time.
    if (confereMaximo || !m_criadas.contains(seq)) {
        cria(seq, tabela, chave, faixa, condicao);
        m_criadas.insert(seq);
    }
    const QString sql = QStringLiteral("SELECT NEXTVAL(`%1`), (%2)").arg(seq, maximoSql(tabela, chave, faixa, condicao));
    // With next value 8 and largest key 20, the sequence is set to 20 and the next pass draws 21.
    // Further passes cover keys written by others in between.
    for (int passo = 0; passo < 3; ++passo) {
        const QVariantList r = repetindo([&] { return corvane::db::firstRowText(m_db, sql); });
        if (r.size() < 2 || r[0].toLongLong() <= 0)
            break;
        const qint64 proximo = r[0].toLongLong();
        const qint64 maximo = r[1].toLongLong();
        if (proximo > maximo)
            return proximo;
        corvane::db::scalarText(m_db, QStringLiteral("SELECT SETVAL(`%1`, %2)").arg(seq).arg(maximo));
    }
    throw DbError(-1, QStringLiteral("nenhum código gerado para ") + tabela + "." + chave, sql);
}

// Moves the general sequence, range 0, so that ate counts as used and the next draw is at least
// ate + 1.
void GeradorSequencial::reserva(const QString& tabela, const QString& chave, const QString& condicao, qint64 ate)
{
    corvane::db::scalarText(
        m_db, QStringLiteral("SELECT SETVAL(`%1`, %2)").arg(NomeSequencia(tabela, chave, 0, condicao)).arg(ate));
}

GeradorSequencial::Resultado GeradorSequencial::ProximaDaFaixa(const QString& tabela, const QString& chave,
                                                               int codTerminal, qint64& valor,
                                                               const QString& condicao, bool confereMaximo)
{
    // codTerminal must be above 0, since sorteia draws from the general sequence otherwise. The
    // sequence itself has no upper limit at the range's end, so valor is also filled when
    // FaixaEsgotada is returned and must not be used then.
    valor = sorteia(tabela, chave, codTerminal, condicao, confereMaximo);
    return valor > FimFaixa(codTerminal) ? Resultado::FaixaEsgotada : Resultado::Ok;
}

qint64 GeradorSequencial::Proxima(const QString& tabela, const QString& chave, const QList<int>& faixasReservadas,
                                  const QString& condicao, bool confereMaximo)
{
    // The maximum for range 0 covers the whole column, terminal keys included, so a draw can land
    // in a reserved range. A jump leaves that range behind, hence one pass per reserved range plus
    // a last one: two adjacent ranges take two jumps, and the third draw is returned.
    for (int passo = 0; passo <= faixasReservadas.size(); ++passo) {
        const qint64 valor = sorteia(tabela, chave, 0, condicao, confereMaximo);
        const qint64 faixa = valor / TamanhoFaixa;
        if (!faixasReservadas.contains(int(faixa)))
            return valor;
        reserva(tabela, chave, condicao, FimFaixa(int(faixa)));
    }
    throw DbError(-1, QStringLiteral("não foi possível gerar um código fora das faixas dos terminais para ") + tabela);
}
