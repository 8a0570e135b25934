#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;
class TLookupCombo;
class TdmAprovaAgenda;

// "Controle de Aprovação de Agendamentos": the closed visits with their approval topics and the
// feedback messages on each topic; posting and marking messages for every user, the status of
// topics and visits and the topic list for approvers. Modal; the caller frees it.
class TfrmAprovaAgenda : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAprovaAgenda(QWidget* parent = nullptr);
    ~TfrmAprovaAgenda() override;

    TdmAprovaAgenda* Dados() const { return fDados; }

    // A visit to show (its code), or 0.
    qint64 Tag = 0;
    // Search at show.
    bool gConsulta = false;

    QDateEdit* dtpDtIni;
    QDateEdit* dtpDtFin;
    TLookupCombo* cmbVendedor;
    QCheckBox* chkVendedor;
    TLookupCombo* cmbTipoContato;
    QCheckBox* chkTipoContato;
    QComboBox* cmbStatus;
    QCheckBox* chkStatus;
    QGroupBox* rdgAgenda;
    QButtonGroup* rdgAgendaItens;
    QPushButton* btnPesquisa;
    QTableView* tbvAgenda;
    QWidget* pnlDetalheAgenda;
    QLabel* lblCodigo;
    QLabel* lblHoraIni;
    QLabel* lblHoraFim;
    QPlainTextEdit* memComentarios;
    QPushButton* btnExpand;
    QTableView* tbvInteresses;
    QTableView* tbvTopicos;
    QWidget* navTopicos;
    TLookupCombo* cmbTopicoAprov;
    QToolButton* btnIncluiTopico;
    QToolButton* btnExcluiTopico;
    QTableView* tbvHistorico;
    QWidget* pnlObservacoes;
    QPlainTextEdit* memLidos;
    QPlainTextEdit* memMensagem;
    QPushButton* btnObservacoes;
    QPushButton* btnFeedback;
    QPushButton* btnLido;
    QPushButton* btnNaoLido;
    QMenu* ppmAgenda;
    QAction* pmiAbreCadastroCliente;
    QAction* pmiVisualizarAgendamento;
    QAction* pmiStatusAprovado;
    QAction* pmiStatusPendente;
    QAction* pmiStatusNaoAprovado;
    QMenu* ppmTopico;
    QAction* pmiStatusTopAprov;
    QAction* pmiStatusTopPend;
    QAction* pmiStatusTopNaoAprov;

    // The message filter chosen (0 "Somente Não Lidas" ... 3 "Aguardando Resposta").
    int ItemIndexAgenda() const;
    void SetItemIndexAgenda(int indice);

public slots:
    void AtualizaAgenda();
    void btnFeedbackClick();
    void btnLidoClick();
    void btnNaoLidoClick();
    void btnExpandClick();
    void btnObservacoesClick();
    void btnIncluiTopicoClick();
    void btnExcluiTopicoClick();
    void StatusAgendamentoClick(const QString& Status);
    void StatusTopicoClick(const QString& Status);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Posts a message on the current topic; true when one was posted.
    bool IncluiFeedback();
    void relocaliza(qint64 codHist, qint64 codigoTopico, qint64 codMensagem);
    void atualizaBotoesMensagem();
    void atualizaDetalheAgenda();
    void atualizaObservacoes();
    void avisaMenu();
    void abreMenuAgenda(const QPoint& ponto);
    void abreMenuTopico(const QPoint& ponto);
    TdmAprovaAgenda* fDados;
    bool fExpandiu = false;
    bool fExpAgenda = false;
    bool fMostrado = false;
};

extern QPointer<TfrmAprovaAgenda> frmAprovaAgenda;

// Why the approval screen opens from the menu or a notice.
enum class TAvisoAprovacao {
    Nenhum,            // as it is
    MensagensNaoLidas, // every status, search at show
    PendentesAprovacao // "Todas as Mensagens", search at show
};
// The notice that holds for the logged user now (unread messages first).
TAvisoAprovacao AvisoAprovacaoAtual();
// Creates the screen (Tag 0) set for the notice, shows it modally and frees it.
void AbreAprovacaoAgenda(QWidget* Dono, TAvisoAprovacao Aviso);
// The screen on one visit of a day (from the visit view), modal.
void MostraAprovacaoDaVisita(QWidget* Dono, qint64 CodHist, const QDate& Data);
