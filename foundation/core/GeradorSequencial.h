#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Draws keys of new rows: the largest key plus 1 or, for an offline terminal, the next key of its
// range (the terminal code followed by "00000" up to the code followed by "99999"). Each draw
// advances a row of TABSEQUENCIAL with one UPDATE in autocommit (retried on deadlock), so
// concurrent drawers, in this program or elsewhere, never get the same key. The connection must
// not be inside a transaction; give the generator a connection of its own.
class GeradorSequencial {
public:
    enum class Resultado { Ok, FaixaEsgotada };

    explicit GeradorSequencial(QSqlDatabase conexao);

    // Size of a terminal's range and its bounds.
    static constexpr qint64 TamanhoFaixa = 100000;
    static qint64 InicioFaixa(int codTerminal) { return qint64(codTerminal) * TamanhoFaixa; }
    static qint64 FimFaixa(int codTerminal) { return InicioFaixa(codTerminal) + TamanhoFaixa - 1; }

    // Next key of a terminal's range.
    Resultado ProximaDaFaixa(const QString& tabela, const QString& chave, int codTerminal, qint64& valor,
                             const QString& condicao = {});
    // Largest key of the column plus 1. Keys inside the ranges of the given terminal codes are
    // skipped (drawing goes on after such a range), so that a plain key never collides with a
    // terminal's keys; pass no codes where the offline module is not used.
    qint64 Proxima(const QString& tabela, const QString& chave, const QList<int>& faixasReservadas = {},
                   const QString& condicao = {});

    // A table or column name: letters, digits, "_" and "$", not starting with a digit, 64 at most.
    static bool IdentificadorValido(const QString& nome);

private:
    qint64 maximo(const QString& tabela, const QString& chave, qint64 inicio, qint64 fim, const QString& condicao);
    qint64 avanca(const QString& tabela, const QString& chave, qint64 faixa, const QString& condicao, qint64 maximo,
                  qint64 inicial);
    void reserva(const QString& tabela, const QString& chave, qint64 faixa, const QString& condicao, qint64 ate);

    QSqlDatabase m_db;
};
