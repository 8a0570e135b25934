#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <utility>

class TdmAgenda;
namespace corvane::db {
class Query;
}

// What the new-visit form checks before it saves, in the order the checks run; the first one that
// fails names the control to focus.
enum class TPendenciaApontamento {
    Nenhuma,
    Expediente,   // the user's working hours (message shown by ValidaHorarioExpediente)
    Cliente,      // "Cliente não informado"
    Local,        // "Local da visita não informado"
    TipoContato,  // "Tipo de contato não informado"
    Motivo,       // "Motivo da visita não informado"
    Vendedor,     // "Vendedor não informado"
    HoraTermino,  // "Hora de término precisa ser maior que hora de início"
    Intervalo,    // "Não são permitidos apontamentos com menos de N minutos de duração"
};

// The values of the form the checks look at; a key that is null or not above 0 is not chosen.
struct TEntradaApontamento {
    QVariant CodCli;
    QVariant CodTipoContato;
    QVariant CodMot;
    QVariant CodVendedor;
    QString TextoLocal; // what the place combo shows
    QTime HoraIni;
    QTime HoraFim;
};

// The visit of the new-visit form: one row of the agenda module's qrHistorico, inserted or edited,
// the customer's quick data (qryCliente, under the effective customer's locks) and the coordinates
// of the place (the current row of the agenda module's qryPropriedade). The visit and the
// coordinates are written in one transaction: a failure leaves both unwritten and the rows as typed.
class TDadosNovoApontamento : public QObject {
    Q_OBJECT
public:
    explicit TDadosNovoApontamento(TdmAgenda* agenda, QObject* parent = nullptr);
    ~TDadosNovoApontamento() override;

    // The start and end a new visit gets: the hour given and one hour later, never past 23:59 of
    // the same day; without an hour (invalid or midnight) 08:00 and 09:00.
    static std::pair<QTime, QTime> HorariosPadrao(const QTime& Hora);

    // A new row for the day; the row of the visit to change, in edit.
    void NovaVisita(const QDate& DataSel);
    void EditaVisita(qint64 CodHist);
    bool Inserindo() const { return fInserindo; }

    // The category letter of a contact type ("P", "V" ...), empty when none.
    QString CategoriaTipoContato(const QVariant& CodTipoContato) const;
    // The category of the stored visit's contact type.
    QString CategoriaVisita(qint64 CodHist) const;
    // Whether the place of the visit is asked for: a contact type of category "P" for a farmer.
    bool LocalExigido(const QVariant& CodCli, const QVariant& CodTipoContato) const;

    // The customer's quick data and places; whether it has no property.
    void AbreCliente(int CodCli);
    bool ClienteSemPropriedade(int CodCli) const;
    // The customer's default place (ENDERECOPADRAO = 1) in list order, null when none.
    QVariant PropriedadePadrao() const;
    // Moves the place list to a place, dropping coordinates typed for another one.
    void PosicionaPropriedade(const QVariant& CodProp);

    // The checks in their order; every failure but the first has its message shown here.
    TPendenciaApontamento Valida(const TEntradaApontamento& Entrada) const;

    // Writes the times, checks the required fields and saves the visit with the typed coordinates
    // in one transaction. False when a required field is empty or no key could be drawn; a database
    // failure is thrown. In both cases nothing is written and the rows stay as typed.
    bool Grava(const QTime& HoraIni, const QTime& HoraFim);
    // The same times and checks without the save: the visit stays typed for a later Grava.
    bool Prepara(const QTime& HoraIni, const QTime& HoraFim);
    // "Gravar informações": the quick data and, when the place is asked for, the coordinates, in one
    // transaction. False when nothing was being edited or a lock refused the change.
    bool GravaCliente(bool ComLocalizacao);
    // Undoes what is being typed: the visit, the quick data and the coordinates.
    void Cancela();
    bool VisitaEmEdicao() const;

    TdmAgenda* Agenda() const;
    QSqlDatabase conexao() const;

    corvane::db::Query* qryTipoContato;
    corvane::db::Query* qryMotivoVisita;
    corvane::db::Query* qryCliente;

private:
    bool gravaLocalizacao();
    template <typename Fn>
    bool emTransacao(Fn&& escrita);

    QPointer<TdmAgenda> fAgenda;
    bool fInserindo = true;
    QHash<QString, bool> fRequeridosAntes;
};
