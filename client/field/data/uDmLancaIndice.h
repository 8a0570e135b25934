#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace corvane::db {
class Dataset;
class MemTable;
class Query;
} // namespace corvane::db

// What occasioned a survey: the caller of the dispatch and the kind written to TIPO.
enum TModoPesquisa {
    mpVisita = 0,              // the visit being closed, prospecting, telemarketing report
    mpAvulsa = 1,              // customers of the customer file
    mpServicosExecutados = 2,  // a customer's executed services
    mpVisitasPeriodo = 3,      // the agenda's visits of a period
    mpConcluidas = 4,          // concluded negotiations, equipment sold
    mpVendasPerdidas = 5,      // lost negotiations
};

struct TItemCodigo {
    qint64 Codigo = 0;
    QString Descricao;
};

struct TResumoPesquisa {
    int Perguntas = 0;
    QString PrimeiraPergunta;
    QVariant PesoMaximo;
};

// The data of the satisfaction-survey dispatch: departments and their surveys (told apart by key),
// the day's group of a survey, and the pending surveys of customers with the occasions that caused
// them. Every survey row is written with its occasion row in one transaction.
class TdmLancaIndice : public QObject {
    Q_OBJECT
public:
    // Draws a key of a table; none when it could not be drawn (the drawer has said why).
    using GeradorChave = std::function<std::optional<qint64>(const QString& Tabela, const QString& Chave, int Tentativa)>;

    // Keys are drawn by dmConexoes (offline ranges on) unless a drawer is given.
    explicit TdmLancaIndice(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {}, GeradorChave gerador = {});

    QList<TItemCodigo> Departamentos() const;
    QList<TItemCodigo> Pesquisas(qint64 CodDep) const;
    std::optional<TResumoPesquisa> Resumo(qint64 CodPesquisa) const;
    bool PesquisaExiste(qint64 CodPesquisa) const;

    // The group of the survey's surveys of that day: found, or created when there is none. Two
    // programs asking at once get the same group. None when a key could not be drawn.
    std::optional<qint64> GrupoDoDia(qint64 CodPesquisa, const QDate& Dia);

    // The occasion of the dataset's current row in a mode (CODIDENT): the visit (CODHIST) for modes
    // 0 and 3, 0 for 0 when the list has no visits, the service's own key (CODCLISERVICO) for 2, the
    // negotiation (CODIGO) for 4 and 5, and 0 for stand-alone surveys.
    static qint64 CodigoOcasiao(const corvane::db::Dataset& Dados, int Modo);
    // Whether the customer is to be skipped: inactive (silently), or the occasion already surveyed
    // (listed in cdsJaPesquisados) unless, stand-alone, the user asks to survey again.
    bool PesquisaJaRealizada(qint64 CodCli, qint64 CodPesquisa, qint64 CodIdent, int Modo);
    // Writes one pending survey and its occasion; false when a key could not be drawn.
    bool GravaPesquisa(qint64 CodCli, qint64 CodPesquisa, qint64 CodIdent, int Modo, qint64 CodGrupo, const QDate& Dia);

    // Creates the survey for the current row of Dados, or with Todos for every row; Progresso is
    // called before each row. The number of surveys created; Interrompida tells a run that stopped
    // at a key that could not be drawn. The dataset's views are enabled again whatever happens.
    int CriaPesquisas(corvane::db::Dataset& Dados, bool Todos, int Modo, qint64 CodPesquisa, const QDate& Dia,
                      const std::function<void(int Posicao, int Total)>& Progresso = {}, bool* Interrompida = nullptr);

    // The customers of a selection (digits separated by commas) into Consulta; an unreadable list
    // selects no one.
    static void AbreSelecao(corvane::db::Query& Consulta, const QString& CliSel);

    // Customers surveyed and skipped in the last run (CODCLI, NOMECLI).
    corvane::db::MemTable* cdsPesquisados;
    corvane::db::MemTable* cdsJaPesquisados;

private:
    QString nomeCliente(qint64 CodCli) const;
    corvane::db::Query* insercao(const char* nome, const QString& tabela, const QString& chave);

    QSqlDatabase fConexao;
    GeradorChave fGerador;
    corvane::db::Query* qryRealizada;
    corvane::db::Query* qryNovaPesquisa;
};
