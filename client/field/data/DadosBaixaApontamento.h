#pragma once

#include "uDmTelemarketing.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

class TdmAgenda;
class TDadosNovoApontamento;
namespace corvane::db {
class Query;
}

// How the next visit's day is chosen.
enum class TPrazoReagendamento {
    Nenhum,        // neither option chosen yet
    PadraoCliente, // the visit's day plus the interval shown beside the option
    Manual,        // the day typed
};

// What the result checks before it writes, in their order; each names the control to focus.
enum class TPendenciaBaixa {
    Nenhuma,
    SemPrazoCliente,   // "Cliente não possui prazo em dias ..." (the manual option is chosen instead)
    Vendedor,          // "Favor selecionar um vendedor"
    Local,             // "Favor selecionar um Local para a visita"
    Status,            // "Favor selecionar um Status do Cliente"
    Observacao,        // "Favor preencher a Observação"
    Expediente,        // the user's working hours (message shown by ValidaHorarioExpediente)
    HoraTermino,       // "Hora de término precisa ser maior que hora de início"
    TipoReagendamento, // "Selecionar tipo de reagendamento"
    ClienteQuente,     // the hot customer's interval is exceeded
    DataPassada,       // the next visit would be before today
};

// The values of the form that the checks and the writes take; a key null or not above 0 is not chosen.
struct TEntradaBaixa {
    QVariant CodStatus;
    QVariant CodVendedor;
    QVariant CodDep;
    QVariant CodProp;
    QString Observacao;
    bool Reagenda = false;
    TPrazoReagendamento Prazo = TPrazoReagendamento::Nenhum;
    QDate DataManual;
    QTime HoraIni;
    QTime HoraFim;
};

// The answers collected before the writes start: nothing waits for the user inside the transaction.
struct TRespostasBaixa {
    std::optional<TFechamentoTelemarketing> Telemarketing; // the telemarketing outcome typed
    std::optional<qint64> Pesquisa;                         // the satisfaction survey chosen
    TDadosNovoApontamento* VisitaExtra = nullptr;           // a visit for another seller, typed, unsaved
    bool AvisaVendedor = false;                             // queue the notice to that visit's seller
};

// What the writes produced.
struct TResultadoBaixa {
    QDate NovaData;              // the rescheduled visit's day (invalid without one)
    qint64 CodHistReagendado = 0;
    qint64 CodHistExtra = 0;
    int IdEmail = 0;             // the notice queued for the extra visit's seller
    QString AvisoEmail;          // why no notice was queued although asked for
};

// The e-mail that tells a seller of a visit created for him.
struct TEmailNovoApontamento {
    QString NomeVendedor;
    QString Para;
    QString Assunto;
    QString Corpo; // HTML, texts of the database escaped
};

// The result of one visit: the close, the rescheduled visit, the telemarketing outcome, the survey,
// a visit for another seller with its notice and the default approval topics, all written in one
// transaction after every answer was collected; a failure at any step leaves nothing written and
// the visit open. Also the right half's data: quick data, open interests and the seller's day.
class TDadosBaixaApontamento : public QObject {
    Q_OBJECT
public:
    // Agenda: the module whose place list and topic routine serve the visit (by default dmAgenda).
    explicit TDadosBaixaApontamento(TdmAgenda* Agenda = nullptr, QObject* parent = nullptr);
    ~TDadosBaixaApontamento() override;

    // Opens the visit with its customer, contact type and the customer's data, and loads the
    // rescheduling term. Refused (RIZAVADOVuveduduz) when the visit does not exist.
    void Carrega(qint64 CodHist);
    // The term of the next visit from the customer and the settings.
    void CarregaPrazoReagendamento();

    qint64 CodHist() const { return fCodHist; }
    int CodCli() const;
    QDate DataVisita() const;
    QString Categoria() const;
    bool Agricultor() const;
    QString NomeCliente() const;
    int DiasAge() const { return fDiasAge; }
    bool SugereAge() const { return fSugereAge; }
    bool AgeQuente() const { return fAgeQuente; }
    // The rescheduling cannot be left out.
    bool ReagendamentoObrigatorio() const { return fSugereAge || fAgeQuente; }
    // "(N dias)", or empty without an interval.
    QString RotuloDiasVis() const;
    // The place and its coordinates are asked for: a visit on the farm of a farmer.
    bool LocalHabilitado() const;
    bool ClienteTemPropriedade() const;
    // The visit's contact type is a telemarketing action.
    bool ContatoTelemarketing() const;
    // The visit's category gets the default approval topics ("P", "V" and "C").
    bool RecebeTopicosPadrao() const;

    // The day of the next visit for the choice; invalid when none is chosen.
    QDate NovaData(const TEntradaBaixa& Entrada) const;
    // The seller's open visits of a day into qryAgenda.
    void CarregaAgendaDia(const QVariant& CodVendedor, const QDate& Dia);
    // The department of a seller, null when none.
    QVariant DepartamentoVendedor(const QVariant& CodVendedor) const;

    // The checks in their order; the message of the first one that fails is shown here.
    TPendenciaBaixa Valida(const TEntradaBaixa& Entrada) const;

    // Writes the result in one transaction. False on a silent abort (a key could not be drawn, a
    // collected step refused); an error is thrown. In both cases nothing is written.
    bool Grava(const TEntradaBaixa& Entrada, const TRespostasBaixa& Respostas, TResultadoBaixa& Resultado);
    // The success text of a written result.
    QString MensagemSucesso(const TEntradaBaixa& Entrada, const TResultadoBaixa& Resultado) const;

    // The notice of visit CodHist to its seller; refused with "Vendedor não possui e-mail preenchido"
    // when the seller has no address.
    TEmailNovoApontamento EmailNovoApontamento(qint64 CodHist) const;
    // Sends a queued notice (the sending runs off the calling thread); the error text, empty when sent.
    QString EnviaEmailFila(int IdEmail) const;

    // "Gravar informações": the quick data; false when nothing was being edited or a lock refused it.
    bool GravaCliente();
    // Links a purchase interest to this visit.
    void VinculaInteresse(qint64 CodInteresse);

    TdmAgenda* Agenda() const { return fAgenda; }
    QSqlDatabase conexao() const { return fConexao; }

    corvane::db::Query* qrHistorico;
    corvane::db::Query* qryInteresse;
    corvane::db::Query* qryCliente;
    corvane::db::Query* qryAgenda;
    corvane::db::Query* qryStatus;
    corvane::db::Query* qryVendedores;
    corvane::db::Query* qryDepartamentos;

private:
    void escreve(const TEntradaBaixa& Entrada, const TRespostasBaixa& Respostas, TResultadoBaixa& Resultado);

    QPointer<TdmAgenda> fAgenda;
    TdmAgenda* fAgendaPropria = nullptr;
    QSqlDatabase fConexao;
    qint64 fCodHist = 0;
    int fDiasAge = 0;
    bool fSugereAge = false;
    bool fAgeQuente = false;
};

// "Vendedor não possui e-mail preenchido"
QString MensagemVendedorSemEmail();
// The text shown when the next visit would be before today.
QString MensagemDataPassada();
