#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace corvane::db {
class MemTable;
class Query;
} // namespace corvane::db

// How the visit view shows the approval state.
struct TEstadoAprovacaoVisita {
    bool Visivel = false;     // lblAprovada shown
    QString Texto;            // "Aprovado", "Não Aprovado", "Aprovação Pendente"
    bool Verde = false;       // else red
    bool BotaoAprova = false; // " Visualizar Histórico de Aprovação" shown
};

// One visit read for the visit view: its summary, the notes as the view composes them, the route
// and the approval state, and the other visits of its chain of reschedulings.
class TdmVisualizaAgendamento : public QObject {
    Q_OBJECT
public:
    explicit TdmVisualizaAgendamento(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmVisualizaAgendamento() override;

    // Opens qryResumo on the visit.
    void Abre(qint64 CodHist);
    bool Encontrado() const;
    qint64 CodHist() const { return fCodHist; }

    // The visit was rescheduled or replaced another one: the view shows the chain.
    bool PossuiRelacionados() const;
    // Fills cdsRelacionados with every other visit linked to this one by reschedulings, in both
    // directions and through every successor of a visit, newest first. Each visit is read once, so
    // cyclic links end the walk. Opens qryDetalhes on the list.
    void CarregaRelacionados();

    // A closed telemarketing contact ("T"): the view shows its outcome.
    bool MostraTelemarketing() const;
    bool TelemarketingPositivo() const;
    // The notes after the close, with the parts and services of a positive telemarketing contact
    // and the telemarketing notes.
    QString ObservacaoComposta();
    // The name of the route the visit came from; empty without one.
    QString NomeRota();
    // The approval state as the view shows it, under CONTROLAAPROVAVISITA; Tag 0: opened on its own.
    TEstadoAprovacaoVisita EstadoAprovacao(int Tag);

    corvane::db::Query* qryResumo;
    corvane::db::Query* qryRelacionados;
    corvane::db::MemTable* cdsRelacionados;
    corvane::db::Query* qryDetalhes;

private:
    void adicionaRelacionado();

    QSqlDatabase fConexao;
    qint64 fCodHist = 0;
};
