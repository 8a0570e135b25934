#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

// Routines shared by the customer, agenda, route, e-mail, SMS and sales screens. They work on the
// shared connection of dmConexoes.

// The forms these routines open belong to the main client, which registers them here.
struct TFormulariosOrv {
    // Whether the customer-file form exists now.
    std::function<bool()> ClientesAberto;
    // Frees the existing customer-file form, creates a new one filtered on the customer, shows it
    // modally and frees it.
    std::function<void(int CodCliFiltro)> MostraClientes;
    // The same on the customer's properties, with a new property started.
    std::function<void(int CodCliFiltro)> MostraClientesNovaPropriedade;
    // Shows the visit view of one visit, modeless.
    std::function<void(qint64 CodHist)> MostraVisualizacaoAgendamento;
    // Whether the caller stands in a modal window that is showing (none registered: it does not).
    std::function<bool(QObject* Chamador)> ChamadorModal;
};
void DefineFormulariosOrv(const TFormulariosOrv& formularios);
const TFormulariosOrv& FormulariosOrv();

// Visits of the user's sellers carried out and waiting for approval (only for a user holding both
// PERMITEAPROVAAGENDA and AVISAAPROVPENDENTE).
bool ExistemAgendamentosPendentesAprovacao();
// Shows the customer file for CodCli; false when the caller is a modal window while the customer
// file is open, or when this program has no customer file.
bool AbreCadastroCliente(QObject* Chamador, const QVariant& CodCli);
// Whether the customer's type is a farmer type.
bool ClienteAgricultor(int CodCli);
// 15 when the user's setting INTERVALOMINIMO is "0", else 30 (minutes).
int IntervaloMinimoAgenda();
// Minutes from HoraIni to HoraFim, seconds ignored; negative when HoraFim is earlier.
int MinutosEntreHoras(const QTime& HoraIni, const QTime& HoraFim);
// The lowest contact-type code of a category, 0 when none.
qint64 CodigoTipoContatoCategoria(const QString& Categoria);
// True, after an information box, when the interval breaks the user's working hours; only users
// with a lunch break are checked.
bool ValidaHorarioExpediente(int CodUsu, const QTime& HoraIni, const QTime& HoraFim);
bool ValidaCPF(const QString& CPF);
bool ValidaEmail(const QString& Email);
// Appends the customer to the end of the route; false, after the error report, when it cannot
// (already on the route, no such route).
bool VinculaClienteRota(int CodCli, qint64 CodRota);
// Records an e-mail ("E") or SMS ("S") contact as a visit of the customer's seller.
void RegistraContatoHistorico(int CodCli, const QString& Historico, bool Baixa, const QString& Categoria);
// Deactivates a purchase interest and takes its reminder visit off every agenda.
void InativaInteresseCompra(int Interesse);
// Shows the visit view of one visit.
void AbreVisualizacaoAgendamento(qint64 CodHist);

// Texts shown when this program has no such form.
QString MensagemSemCadastroClientes();
QString MensagemSemVisualizacaoAgendamento();
