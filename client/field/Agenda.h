#pragma once

#include "uDmAgenda.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolBox;
class QToolButton;
class QPushButton;
class TCalendarioDias;
class TLookupCombo;
class TPlanejadorDia;
struct TItemPlanejador;

// One visit of the planner as it was loaded: what the item, its hint and its actions need.
struct TVisitaAgenda {
    qint64 CodHist = 0;
    int CodCli = 0;
    TFlagsVisita Flags;
    QString NomeVendedor;
    QString ObsPosVisita;
    QVariant CodInteresse;
};

// The agenda of visits, the working surface of the main client: embedded once in the main form's
// client panel. Reads dmAgenda (which must exist) and dmConsultasGerais' seller and customer lists.
class TfrmAgenda : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAgenda(QWidget* AOwner = nullptr);
    ~TfrmAgenda() override;

    // The reload: the calendar's month with the filters, the planner on the selected days. Other
    // screens call it after they create or change visits (the arguments are ignored).
    void CalendarioDaySelect(QObject* Sender = nullptr, const QDate& SelDate = {});
    // Shows the agenda page on a day and reloads.
    void MostraCompromissosDia(QObject* Sender, const QDate& Data);
    // The calendar's selected days become the planner's.
    void SetScanRange();
    // Cancels, reverts the cancel or the close of one visit (after the user's Yes), then reloads.
    void setAcaoApontamento(TAcaoApontamento AAcao, qint64 ACodHist);

    // The loaded visit of a planner item (nullptr for none).
    const TVisitaAgenda* Visita(int indice) const;
    // The item the buttons act on: the planner's selection.
    int ItemSelecionado() const;
    TSituacaoVisita SituacaoVisitaSelecionada() const { return fSituacaoVisita; }

    // The hint of a planner item.
    QString DicaItem(int indice) const;

    QToolBox* NavPane;
    QWidget* nvpAgenda;
    QWidget* nvpVisitasPeriodo;
    QWidget* nvpGerenteOnline;
    QStackedWidget* Pagina;
    QWidget* TabSheet1;
    QWidget* TabSheet4;
    QWidget* tbGerenteOnline;
    QWidget* pnCalendario;
    TLookupCombo* cmbVendedor;
    TLookupCombo* cmbCliente;
    TCalendarioDias* Calendario;
    QToolButton* btnHoje;
    QToolButton* SpeedButton1;
    QToolButton* btnMapa;
    QMenu* ppmNovoApont;
    QAction* pmiIndApont;
    QAction* pmiRotaApont;
    QGroupBox* pnDadosApontamento;
    QPushButton* btnBaixarApontamento;
    QPushButton* btnAlterarApontamento;
    QLabel* Label16;
    TPlanejadorDia* DBPlanner1;
    QMenu* PopupApontamentoItem;
    QAction* mniVisualizarInteresseCompra;
    QAction* mniCancelarApontamento;
    QAction* mniEstornarCancelamento;
    QAction* mniEstornarBaixaApontamento;
    QAction* mniAcessarCadastroCliente;
    QAction* mniVisualizarApontamento;

    // Handlers, public so that tests drive them as the user would.
    void NavPaneChange();
    void DBPlanner1ItemSelect(int indice);
    void DBPlanner1PlannerDblClick(const QDateTime& inicio);
    void pmiIndApontClick();
    void DBPlanner1ItemDblClick(int indice);
    void DBPlanner1Navegou(bool frente);
    void PopupApontamentoItemPopup(int indice);
    void btnBaixarApontamentoClick();
    void btnAlterarApontamentoClick();
    void mniAcessarCadastroClienteClick();
    void mniCancelarApontamentoClick();
    void mniEstornarCancelamentoClick();
    void mniEstornarBaixaApontamentoClick();
    void mniVisualizarApontamentoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void criaNavegacao();
    void criaPlanejador();
    void FormShow();
    void agendaRecarga();
    void montaItens();
    void acaoDoMenu(TAcaoApontamento acao);
    const TVisitaAgenda* visitaDoMenu() const;
    const TVisitaAgenda* visitaDeCodigo(qint64 codHist) const;
    const TVisitaAgenda* pendenteSelecionada(const QString& naoPendente) const;

    QList<TVisitaAgenda> fVisitas; // by planner item
    QHash<int, QStringList> fPropriedades;
    TSituacaoVisita fSituacaoVisita = svPendente;
    qint64 fCodHistMenu = 0; // the item the menu was opened on
    bool fMostrado = false;
    int fUsuario = -1; // whose step the planner has
    QTimer* fRecarga;
};

extern TfrmAgenda* frmAgenda;

// Texts of the actions whose screens this program does not have yet.
QString MensagemTelaIndisponivel();
