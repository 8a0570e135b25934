/*
 * Copies a company's registration data and bank accounts into a reseller record. Reading, matching
 * of accounts and key generation all come first; the transaction then holds only the writes. The
 * account list and the key list run in parallel by index, and each account's target key decides
 * between update and insert.
 */
#include "dmRevenda.h"

#include "FuncoesMensagem.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"

using namespace corvane::db;

namespace {

// Both statements below use this list on both tables, so a column added here must exist under the
// same name in EMPRESA and TABREVENDA. The update splits it at a comma plus one space, so that
// separator must be kept exactly, also where the two literals join.
const char* const kColunas = "NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, ENDERECO, BAIRRO, CODCIDADE, EMAIL, SITE, "
                             "CNPJ, CEP, TELEFONE1, TELEFONE2, CELULAR";

// An empty result from the generator becomes an exception, so no row is ever prepared with a
// made-up key.
qint64 novaChave(const QString& tabela, const QString& chave)
{
    const std::optional<qint64> k = dmConexoes->GeraSequencial(tabela, chave, false);
    if (!k)
        throw RIZAVADOVuveduduz(QStringLiteral("Não foi possível gerar o código de %1.").arg(tabela));
    return *k;
}

struct Conta {
    QVariant banco, agencia, cc;
    qint64 destino = 0; // the reseller's row to update, 0 for a new one
};

} // namespace

qint64 ImportaEmpresaNaRevenda(const QSqlDatabase& db, qint64 CodEmp, qint64 CodRevenda)
{
    const QVariantHash emp{{QStringLiteral("CODEMP"), CodEmp}};
    // Checked explicitly because the INSERT ... SELECT and the joined UPDATE below would simply
    // affect no rows for a missing company, without any error.
    if (!scalarSql(db, QStringLiteral("SELECT CODEMP FROM EMPRESA WHERE CODEMP = :CODEMP"), emp).isValid())
        throw RIZAVADOVuveduduz(QStringLiteral("Empresa não encontrada."));
    // A key of 0 asks for a new reseller, so there is nothing to look up.
    if (CodRevenda > 0
        && !scalarSql(db, QStringLiteral("SELECT CODREVENDA FROM TABREVENDA WHERE CODREVENDA = :REV"),
                      {{QStringLiteral("REV"), CodRevenda}})
                .isValid())
        throw RIZAVADOVuveduduz(QStringLiteral("Revenda não encontrada."));
    QList<Conta> contas;
    for (const QVariantList& r : rowsSql(db,
                                         QStringLiteral("SELECT CODBANCO, AGENCIA, CC FROM TABEMPRESABANCOS "
                                                        "WHERE CODEMP = :CODEMP ORDER BY CODEMPBAN"),
                                         emp))
        contas.append({r.value(0), r.value(1), r.value(2)});
    // Bank and agency identify the match; the account number does not, so a company account with a
    // new number replaces the one stored for that agency. Where several rows match, the lowest key
    // is taken. No match converts to 0, which marks the account for insertion.
    if (CodRevenda > 0)
        for (Conta& c : contas)
            c.destino = scalarSql(db,
                                  QStringLiteral("SELECT CODREVBAN FROM TABREVENDABANCOS WHERE CODREVENDA = :REV "
                                                 "AND CODBANCO = :BANCO AND AGENCIA = :AGENCIA ORDER BY CODREVBAN LIMIT 1"),
                                  {{QStringLiteral("REV"), CodRevenda}, {QStringLiteral("BANCO"), c.banco},
                                   {QStringLiteral("AGENCIA"), c.agencia}})
                            .toLongLong();
    // keys first: nothing below waits or asks while the transaction is open
    const qint64 revenda = CodRevenda > 0 ? CodRevenda : novaChave(QStringLiteral("TABREVENDA"), QStringLiteral("CODREVENDA"));
    // One key per account in the same order: the matched row's own key, or a fresh one for an
    // account to be added.
    QList<qint64> chaves;
    for (const Conta& c : contas)
        chaves << (c.destino > 0 ? c.destino : novaChave(QStringLiteral("TABREVENDABANCOS"), QStringLiteral("CODREVBAN")));

    Transaction t(db);
    const QString colunas = QString::fromLatin1(kColunas);
    if (CodRevenda > 0) {
        // Turns the column list into assignments such as "R.NOME = E.NOME, R.NOME_FANTASIA =
        // E.NOME_FANTASIA".
        QStringList sets;
        for (const QString& c : colunas.split(QStringLiteral(", ")))
            sets << QStringLiteral("R.%1 = E.%1").arg(c);
        execSql(db,
                              QStringLiteral("UPDATE TABREVENDA R INNER JOIN EMPRESA E ON E.CODEMP = :CODEMP SET %1 "
                                             "WHERE R.CODREVENDA = :REV")
                                  .arg(sets.join(QStringLiteral(", "))),
                              {{QStringLiteral("CODEMP"), CodEmp}, {QStringLiteral("REV"), revenda}});
    } else {
        // The column list fills both places of %1, so the target and source columns stay in the
        // same order, and the new key is selected as a bound value in front of them.
        execSql(db,
                QStringLiteral("INSERT INTO TABREVENDA (CODREVENDA, %1) SELECT :REV, %1 FROM EMPRESA WHERE CODEMP = :CODEMP")
                    .arg(colunas),
                {{QStringLiteral("CODEMP"), CodEmp}, {QStringLiteral("REV"), revenda}});
    }
    for (qsizetype i = 0; i < contas.size(); ++i) {
        const Conta& c = contas[i];
        // The same five values serve both statements; only the meaning of CHAVE differs, being the
        // row to find in the update and the new key in the insert.
        const QVariantHash v{{QStringLiteral("CHAVE"), chaves[i]}, {QStringLiteral("REV"), revenda},
                             {QStringLiteral("BANCO"), c.banco}, {QStringLiteral("AGENCIA"), c.agencia},
                             {QStringLiteral("CC"), c.cc}};
        if (c.destino > 0)
            execSql(db, QStringLiteral("UPDATE TABREVENDABANCOS SET CODREVENDA = :REV, CODBANCO = :BANCO, "
                                       "AGENCIA = :AGENCIA, CC = :CC WHERE CODREVBAN = :CHAVE"), v);
        else
            execSql(db, QStringLiteral("INSERT INTO TABREVENDABANCOS (CODREVBAN, CODREVENDA, CODBANCO, AGENCIA, CC) "
                                       "VALUES (:CHAVE, :REV, :BANCO, :AGENCIA, :CC)"), v);
    }
    t.commit();
    return revenda;
}
