#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

enum class TTipoSincronizacao { Total, Parcial };

// Where a connection of the engine goes; the engine opens its own connections in the thread it
// runs on.
struct ParametrosBanco {
    QString host;
    int porta = 0;
    QString usuario;
    QString senha;
    QString banco;
    QString opcoes; // QSqlDatabase connect options

    static ParametrosBanco De(const QSqlDatabase& db);
};

// The table work of one synchronisation between a laptop's database and the central one.
//
// A partial run reads, on each side, only the keys its change log (TABOFFALTERACOES) holds since
// the windows of the last successful run, and moves each changed row by the rule of its table's
// letter:
//   R  the laptop follows the server: the server's changed rows and deletes are applied there;
//   E  the laptop's new rows are added to the server; a row the server already has keeps the
//      server's copy, which replaces the laptop's;
//   A  both ways: a row changed on one side only goes to the other side, deletes included; a row
//      changed on both sides goes by the larger OFFSEQ (the server's copy on a tie), a change wins
//      over a delete, and the losing copy is kept in the server's TABOFFCONFLITOS;
//   L  the laptop's table is emptied and reloaded whole from the server.
// A total run first sends the laptop's changes as a partial run does (E and A), then reloads each
// table inside one transaction: the rows alike on both sides (by a digest of their values) stay,
// the laptop's others are deleted and the server's missing ones inserted. Every table is written in one transaction per side
// (the server's first), so a run that stops anywhere leaves each table as it was or as it ends,
// and the next run, with the same windows, finishes the work. The windows, SINCULTDATA and the two
// log rows are written only after the last table; then the change-log entries every reader has
// passed are deleted on both sides.
class TSincronizador {
public:
    TSincronizador(ParametrosBanco local, ParametrosBanco servidor, int codTerminal, TTipoSincronizacao tipo);
    ~TSincronizador();
    TSincronizador(const TSincronizador&) = delete;
    TSincronizador& operator=(const TSincronizador&) = delete;

    // Runs the whole table work and the bookkeeping; refusals throw RIZAVADOVuveduduz, database
    // failures DbError. Never twice at once on one laptop database.
    void Executa();

    // Rows per statement (batches of inserts and key lookups).
    void DefineLote(int linhas) { fLote = linhas > 0 ? linhas : 1; }

    std::function<void(int posicao, int maximo)> progresso;
    std::function<void(const QString& texto)> situacao;
    // Each point where the work may stop (after a statement that writes, before each commit).
    std::function<void(int ponto)> ponto;
    // One "SincLog.txt" line (Tipo, Tabela, Chave, Registro); unset when the log is off.
    std::function<void(const QString&, const QString&, const QString&, const QString&)> log;

    // Where a failure happened, for its message.
    QString TabelaAtual() const { return fTabelaAtual; }
    int RegistroAtual() const { return fRegistroAtual; }

    static QString MensagemSemChave(const QString& tabela);
    static QString MensagemTabelaLocal(const QString& tabela);
    static QString MensagemEmAndamento();

private:
    struct Impl;
    ParametrosBanco fLocal;
    ParametrosBanco fServidor;
    int fCodTerminal;
    TTipoSincronizacao fTipo;
    int fLote = 1000;
    QString fTabelaAtual;
    int fRegistroAtual = 0;
};
