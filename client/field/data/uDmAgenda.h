#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace corvane::db {
class DatasetModel;
class Query;
} // namespace corvane::db
namespace corvane::report {
class Report;
}

// The flag changes the agenda applies to one visit through qrBaixaCanc.
enum class TAcaoBaixaCanc {
    Cancelar,                       // POS = 1
    EstornarCancelamento,           // POS = 0
    EstornarBaixa,                  // BAIXA = 0
    EstornarBaixaComTelemarketing,  // BAIXA = 0 and the telemarketing outcome cleared
};

// The state of a visit as the agenda shows it (svMalaDireta is never given).
enum TSituacaoVisita {
    svPendente = 0,
    svBaixada = 1,
    svReagendada = 2,
    svEmail = 3,
    svLembrete = 4,
    svCancelada = 5,
    svMalaDireta = 6,
};

// What the agenda does to one visit.
enum TAcaoApontamento {
    aapBaixar = 0,
    aapCancelar = 1,
    aapEstornarCancel = 2,
    aapEstornarBaixa = 3,
};

// The flags of a visit that decide its state and what may be done to it.
struct TFlagsVisita {
    bool Pos = false;
    bool Baixa = false;
    bool Reagendado = false;
    QString EmailSms;
    QString Categoria;          // of its contact type
    bool Telemarketing = false; // a telemarketing outcome is recorded
    bool operator==(const TFlagsVisita&) const = default;
};

// Pendente, then each test overriding the previous: rescheduled, cancelled, closed, e-mail or SMS,
// reminder of a purchase interest. A closed and rescheduled visit is therefore closed.
TSituacaoVisita SituacaoVisita(const TFlagsVisita& flags);

// The item menu's optional entries ("Acessar cadastro do cliente" and "Visualizar Apontamento" are
// always there). podeEstornar: the user holds ESTORNAVISBAIXADA, which cancelling and reverting a
// cancel ask for as well as reverting a close.
struct TOpcoesApontamento {
    bool InteresseCompra = false;
    bool Cancelar = false;
    bool EstornarCancelamento = false;
    bool EstornarBaixa = false;
    bool operator==(const TOpcoesApontamento&) const = default;
};
TOpcoesApontamento OpcoesApontamento(TSituacaoVisita situacao, const QString& categoria, bool podeEstornar);

// The visit datasets of the main client and the maintainer of TABHISTORICO. Created once after the
// login (CriaDmAgenda); every dataset is on the given connection, by default dmConexoes'
// MyConnection1. No dataset opens at creation.
class TdmAgenda : public QObject {
    Q_OBJECT
public:
    explicit TdmAgenda(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmAgenda() override;

    // Loads qrVisitas with the month before, the month and the month after p_Mes of p_Ano (the
    // window crosses the year's ends); a customer or seller that is null, invalid or not above 0
    // means all.
    void CarregarCalendario(int p_Mes, int p_Ano, const QVariant& p_Ccliente = {}, const QVariant& p_Vendedor = {});
    // The period list's seller filter (ANDVENDEDOR): a seller above 0 keeps only its visits and its
    // counters, even when the list comes back empty; anything else lists every seller.
    void DefineVendedorConsultaAgenda(const QVariant& CodVendedor);
    // The first and last day that CarregarCalendario loads for a month.
    static QDate InicioJanelaCalendario(int mes, int ano);
    static QDate FimJanelaCalendario(int mes, int ano);

    // Stores the coordinates of a visit place: a property (ACodProp not 0) by posting the current
    // row of qryPropriedade, which the caller has put in edit with the new values; the customer's own
    // address (0) by an update of TABCLIENTE, under the effective customer's locks. Empty texts
    // become null; seconds accept "," or ".".
    void GravaInfoLocalizacao(int ACodProp, int ACodCli, const QString& ALatPos, const QString& ALatGrau,
                              const QString& ALatMin, const QString& ALatSec, const QString& ALongPos,
                              const QString& ALongGrau, const QString& ALongMin, const QString& ALongSec);
    // The first part and the first service recorded with a visit, separated by a carriage return.
    QString InformacoesTelemarketing(qint64 ACodHist);
    // Gives a visit every active default approval topic it does not have yet, all or none; false
    // when a key could not be drawn (nothing is then inserted).
    bool InsereTopicoPadrao(qint64 ACodHist);
    // Whether the equipment model has at least one series or version.
    bool possuiSerie(qint64 ACodModelo);
    // The key of the row last posted through qrHistorico (0 while a post is being prepared).
    qint64 CodHistorico() const { return fCodHistorico; }

    // Runs one of the flag changes on a visit; the number of rows changed.
    int ExecutaBaixaCanc(TAcaoBaixaCanc acao, qint64 codHist);

    // The visit's flags as they are now in the database; none when the row is gone.
    std::optional<TFlagsVisita> LeFlagsVisita(qint64 codHist);
    // Whether the logged user may cancel, revert a cancel and revert a close (ESTORNAVISBAIXADA "S").
    static bool PodeEstornarApontamentos();
    // Cancels, reverts the cancel or reverts the close of the visit the user chose, as he saw it
    // (vistas: the flags his question was based on). In one transaction, under the row's lock; refused
    // with a message (RIZAVADOVuveduduz) and nothing changed when the user lacks the right, the row is
    // gone or its flags changed meanwhile, the state does not offer the action, or a revert of a close
    // meets a rescheduled visit, whose follow-up visit is live. aapBaixar changes nothing here.
    void AplicaAcaoApontamento(TAcaoApontamento acao, qint64 codHist, const TFlagsVisita& vistas);
    static QString MensagemApontamentoAlterado();
    static QString MensagemApontamentoInexistente();
    static QString MensagemEstornoReagendado();
    static QString MensagemSemDireitoEstorno();

    // The places of the customers visited between two days under the filters of the last
    // CarregarCalendario, by customer: "property, city-UF" in the order of the properties. One
    // statement for every visit of the days.
    QHash<int, QStringList> PropriedadesClientes(const QDate& de, const QDate& ate);

    // Diagnostic for administrators: writes the query's text, parameters and macros (with
    // Substituir, the values put in place of the names) to "<query name>.sql" in this process's
    // private temporary folder and gives the path; for other users it writes nothing and gives an
    // empty text.
    static QString SalvaSQLConsulta(corvane::db::Query& Consulta, bool Substituir);

    // The reduced printed agenda of the open period list, shown the way the program shows reports;
    // Data is the period line ("Período de 01/06/2024 à 30/06/2024").
    void ImprimeAgendaPeq(const QString& Data);

    QSqlDatabase conexao() const { return fConexao; }

    corvane::db::Query* qrVisitas;
    corvane::db::Query* qrBaixaCanc;
    corvane::db::Query* qrHistorico;
    corvane::db::Query* qConsultaAgenda;
    corvane::db::Query* qClienteSemVisita;
    corvane::db::Query* qContadorVendedor;
    corvane::db::Query* qClienteStatus;
    corvane::db::Query* qryLocalizacoes;
    corvane::db::Query* qryPropriedade;
    corvane::db::Query* qryAux;
    corvane::db::Query* qryAux2;
    corvane::db::Query* qryLatLongVisita;
    corvane::db::Query* qryPropriedadesVisitas;
    corvane::report::Report* rvAgendaPeq;

    corvane::db::DatasetModel* dsVisitas;
    corvane::db::DatasetModel* dsHistorico;
    corvane::db::DatasetModel* dsConsultaAgenda;
    corvane::db::DatasetModel* dsClienteSemVisita;
    corvane::db::DatasetModel* dsContadorVendedor;
    corvane::db::DatasetModel* dsClienteStatus;
    corvane::db::DatasetModel* dsPropriedade;

private:
    corvane::db::Query* consulta(const char* nome, const QString& sql);
    corvane::db::DatasetModel* fonte(const char* nome, corvane::db::Query* dataset);
    void preparaHistorico();
    void preparaConsultaAgenda();
    void preparaClienteSemVisita();
    void preparaPropriedade();

    QSqlDatabase fConexao;
    qint64 fCodHistorico = 0;
    QVariant fVendedorConsulta; // the seller DefineVendedorConsultaAgenda set
};

extern TdmAgenda* dmAgenda;

// Creates the module into dmAgenda (the start-up's one line); the owner frees it.
TdmAgenda* CriaDmAgenda(QObject* AOwner);
