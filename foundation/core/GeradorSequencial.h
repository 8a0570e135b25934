#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace corvane::db {
class SqlCommand;
}

// Draws keys of new rows: the largest key plus 1 or, for an offline terminal, the next key of its
// range (the terminal code followed by "00000" up to the code followed by "99999"). Each key has a
// sequence of the server (one per table, column, range and condition); each draw is one statement
// that takes the sequence's next value and reads the column's largest key, and never waits on a row
// lock. Concurrent drawers, in this program or elsewhere, never get the same key, and a key once
// drawn is not drawn again, even after its row is deleted. The connection must not be inside a
// transaction (creating a sequence commits); give the generator a connection of its own.
class GeradorSequencial {
public:
    enum class Resultado { Ok, FaixaEsgotada };

    explicit GeradorSequencial(QSqlDatabase conexao);
    ~GeradorSequencial();
    GeradorSequencial(const GeradorSequencial&) = delete;
    GeradorSequencial& operator=(const GeradorSequencial&) = delete;

    // Size of a terminal's range and its bounds.
    static constexpr qint64 TamanhoFaixa = 100000;
    static qint64 InicioFaixa(int codTerminal) { return qint64(codTerminal) * TamanhoFaixa; }
    static qint64 FimFaixa(int codTerminal) { return InicioFaixa(codTerminal) + TamanhoFaixa - 1; }

    // Next key of a terminal's range.
    // confereMaximo: a key drawn was found taken; the sequence is checked again as at its first draw.
    Resultado ProximaDaFaixa(const QString& tabela, const QString& chave, int codTerminal, qint64& valor,
                             const QString& condicao = {}, bool confereMaximo = false);
    // Largest key of the column plus 1. Keys inside the ranges of the given terminal codes are
    // skipped (drawing goes on after such a range), so that a plain key never collides with a
    // terminal's keys; pass no codes where the offline module is not used.
    qint64 Proxima(const QString& tabela, const QString& chave, const QList<int>& faixasReservadas = {},
                   const QString& condicao = {}, bool confereMaximo = false);

    // A table or column name: letters, digits, "_" and "$", not starting with a digit, 64 at most.
    static bool IdentificadorValido(const QString& nome);
    // The name of a key's sequence.
    static QString NomeSequencia(const QString& tabela, const QString& chave, int faixa, const QString& condicao);

private:
    qint64 sorteia(const QString& tabela, const QString& chave, int faixa, const QString& condicao, bool confereMaximo);
    void reserva(const QString& tabela, const QString& chave, const QString& condicao, qint64 ate);
    void cria(const QString& seq, const QString& tabela, const QString& chave, int faixa, const QString& condicao);
    static QString maximoSql(const QString& tabela, const QString& chave, int faixa, const QString& condicao);
    corvane::db::SqlCommand& comando(const QString& sql);

    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<corvane::db::SqlCommand>> m_comandos; // by statement text
    QSet<QString> m_criadas; // sequences this generator has made sure of
};
