#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace corvane::db {
class DatasetModel;
class MemTable;
class Query;
} // namespace corvane::db
namespace corvane::report {
class Report;
}

class TdmProtocolos;

// How orders that passed through a status are shown: by their current status, or by the history
// with pending, concluded or all orders (the options of the status-view question, in order).
enum TResult { reAtual = 0, reHistPend = 1, reHistConc = 2, reHistTds = 3 };

// The generation-date period of the protocol list, counts and summary (off while not Ativo).
struct TPeriodoProtocolos {
    bool Ativo = false;
    QDate Inicio;
    QDate Fim;
};

// The screens the module opens; the main client registers its windows, tests their own.
struct TTelasProtocolos {
    // The answer dialog over the module's current protocol, with the forecast date given; true when
    // an answer was written.
    std::function<bool(TdmProtocolos& Modulo, const QDate& Previsao)> RespondeProtocolo;
    // "Confirmação" about a status orders pass through; nullopt when cancelled.
    std::function<std::optional<TResult>(const QString& Status)> OpcaoProtocolo;
    // The progress window around a load (the text shown; the work to run).
    std::function<void(const QString& Texto, const std::function<void()>& Trabalho)> Aguarde;
};
void DefineTelasProtocolos(const TTelasProtocolos& telas);
const TTelasProtocolos& TelasProtocolos();

// The summary rows: pending, approved, rejected, neutral (by the order's status letter), all.
struct TLinhaResumo {
    QString Tipo;
    int Qtd = 0;
    double Perc = 0;
};
QList<TLinhaResumo> LinhasResumo(int Pendentes, int Aprovados, int Rejeitados, int Neutros);

// The protocols of sales orders: creating protocols and occurrences, the list with its filters, the
// counts per status, the general summary, the occurrences with their days in status and deadline,
// the statuses a user may answer with, and the answer's entry point. Widget-free: questions go
// through Mensagens and the screens through TelasProtocolos(). Writes run in the caller's
// transaction; a key that cannot be drawn raises (the caller's transaction rolls back).
class TdmProtocolos : public QObject {
    Q_OBJECT
public:
    explicit TdmProtocolos(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmProtocolos() override;

    QSqlDatabase conexao() const { return m_db; }

    // The protocol row of an order (its seller as the responsible one); its key.
    int NovoProtocolo(int Pedido);
    // Appends an occurrence stamped now (one second later when automatic, so it sorts after the
    // one written just before it; past midnight it falls on the next day).
    void NovaOcorrenciaProtocolo(int CodProtocolo, const QString& Descricao, int Status, const QDate& Previsao,
                                 bool Automatico);

    // Loads the list, the counts and the summary. A variant filter counts when above 0.
    void CarregaProtocolos(const QVariant& Protocolo, const QVariant& IdStatus, const QVariant& CodCli,
                           const QVariant& CodVendedor, const QVariant& CodCidade, const QVariant& CodRegiao,
                           const QVariant& CodDep, const QVariant& CodEmp, const QVariant& Conclusivo,
                           const QString& StatusPedido, bool ApenasAbertos);
    // Answers the current protocol of the list.
    void ResponderOcorrencia();
    // Whether the order item may be concluded as far as stock goes.
    bool PermiteLancamentoEstoque(int ACodItemPed, int ACodEmp);

    static void AtribuiParamInt(corvane::db::Query& Query, const QString& ParamName, const QVariant& Valor);
    static QString BoolParaStrVal(bool Valor, const QString& ValV, const QString& ValF);

    // Pop-up actions of the count grid (pmFiltroCont) and of the summary grid (pmResumo).
    void Filtrarpelostatusselecionado1Click();
    void Mostrartodososprotocolos1Click();
    void Filtrarpelotemselecionado1Click();
    void Mostrartodososprotocolos2Click();

    // The occurrences and status totals of a protocol.
    void CarregaOcorrencias(int CodProtocolo);
    // The synthetic report over the list ("PDPVSintetico"), with its title and period texts.
    corvane::report::Report& RelatorioSintetico(const QString& Titulo, const QString& Data);
    // The answer-status list on the status with that ID (reopened when it is not there).
    bool PosicionaStatusOco(int Id);

    // The period the agenda's generation-date filter gives.
    TPeriodoProtocolos Periodo;
    // The status view the status-view question answered (history filters of statuses F and D).
    TResult VisaoHistorico = reAtual;
    // "Now" of the module (tests set it).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

    corvane::db::Query* qryProtocolo;
    corvane::db::Query* qryStatusProt;
    corvane::db::Query* qryStatusOco;
    corvane::db::Query* qryOcorrencia;
    corvane::db::Query* qryTotalOcorrencia;
    corvane::db::Query* qryContProtocolo;
    corvane::db::Query* qryResumo;
    corvane::db::MemTable* memResumo;
    corvane::db::Query* qryVndPedido;
    corvane::db::Query* qryNovoProtocolo;
    corvane::db::Query* qryNovaOcorrencia;
    corvane::db::Query* qryEmpresa;
    corvane::db::Query* qryAux;
    corvane::db::Query* qryAux2;

    corvane::db::DatasetModel* dsProtocolo;
    corvane::db::DatasetModel* dsStatusProt;
    corvane::db::DatasetModel* dsStatusOco;
    corvane::db::DatasetModel* dsOcorrencia;
    corvane::db::DatasetModel* dsTotalOcorrencia;
    corvane::db::DatasetModel* dsContProtocolo;
    corvane::db::DatasetModel* dsResumo;

    corvane::report::Report* rvProtocolos;

private:
    void qryProtocoloBeforeOpen();
    void qryContProtocoloBeforeOpen();
    void qryResumoBeforeOpen();
    void qryResumoAfterOpen();
    void qryStatusOcoBeforeOpen();
    void qryProtocoloAfterScroll();
    void aplicaFiltros(corvane::db::Query& q);
    void aplicaPeriodo(corvane::db::Query& q);
    void carregaComAguarde(const std::function<void()>& carga);
    QDate hoje() const { return Agora().date(); }

    QSqlDatabase m_db;
    QVariant P_CodCli, P_CodVendedor, P_CodCidade, P_CodRegiao, P_CodDep, P_CodEmp;
};

extern TdmProtocolos* dmProtocolos;
// Makes dmProtocolos when it is missing (with the owner given); the module in use.
TdmProtocolos* CriaDmProtocolos(QObject* AOwner = nullptr);
