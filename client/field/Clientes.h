#pragma once

#include "DMTerravel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QTabWidget;
class QWidget;
class TDBNavegador;
class TLookupCombo;
class TVinculoCampos;

// A combo of fixed items whose value is the item's code ("S"/"N", "Q"/"M"/"F"...).
class TComboCodigos : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QVariant valor READ valor WRITE setValor NOTIFY valorAlterado USER true)
public:
    explicit TComboCodigos(QWidget* parent = nullptr);
    void adiciona(const QString& texto, const QVariant& codigo) { addItem(texto, codigo); }
    QVariant valor() const;
    void setValor(const QVariant& v);

signals:
    void valorAlterado(const QVariant& valor);
};

// A check box over a text field: ticked is `ligado` ("S"), cleared `desligado` ("N").
class TCheckTexto : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString valor READ valor WRITE setValor NOTIFY valorAlterado USER true)
public:
    explicit TCheckTexto(QWidget* parent = nullptr, QString ligado = QStringLiteral("S"),
                         QString desligado = QStringLiteral("N"));
    QString valor() const { return isChecked() ? fLigado : fDesligado; }
    void setValor(const QString& v) { setChecked(v.trimmed().compare(fLigado, Qt::CaseInsensitive) == 0); }

signals:
    void valorAlterado(const QString& valor);

private:
    QString fLigado, fDesligado;
};

// "Cadastro de Clientes": the customer list with its search, the customer record and its panels
// (visits, properties and crops, machines and purchase interests, bank accounts, projections and
// routes, photos, parts and services). The data is dmPrincipal's, open while the screen is shown.
class TFrmClientes : public QDialog, public TTelaCadastroClientes {
    Q_OBJECT
public:
    explicit TFrmClientes(QWidget* AOwner = nullptr);
    ~TFrmClientes() override;

    int fCodCliFiltro = 0;
    bool gNewProp = false;

    // Opens (true) or closes the screen's data.
    void ativaQueries(bool state);
    void configurarFramePesquisa();
    // The search button and Enter in the search edit.
    void btnPesquisaClick();
    // Puts the detail panels on their lists; with Avisar, the edit-mode warning first.
    void SetPGCsInclusao(bool Avisar);
    // The guard of the detail pages while the customer is inserted or edited.
    void PageControlChangeInc();
    bool ExisteResponsavelEmailCadPend();
    // The record's commands.
    void btnStatusClick();
    void btnVendedorClick();
    void btnEnviarSMSClick();
    void btnEnviarEmailClick();
    void EnviaEmailCliente();
    void EnviaEmailResponsavel();
    void btnAjudaClick();
    void NovaVisitaClick();
    void VisualizarVisitaClick();
    void VinculaRotaClick();
    void btnCulturaClick();
    void btnBancoCadastroClick();
    // The model register on the model of the machine or interest, then that list refreshed.
    void abreCadastroModelo(corvane::db::Query* detalhe);
    void AtualizaPecasClick();
    void AtualizaServicosClick();
    // "Adicionar Fotos": the pictures chosen, each stored with its thumbnail and given a row of
    // Query under the owner's key (ValorChave; empty: refused).
    void SalvarFotos(corvane::db::Query& Query, const QString& Chave, const QString& ValorChave);
    // "Excluir Foto": the current picture of MemTable, its row and its files together.
    void ExcluirFotos(corvane::db::Query& Query, corvane::db::MemTable& MemTable);
    // Picks the pictures "Adicionar Fotos" stores (the open dialog unless replaced).
    std::function<QStringList(QWidget*)> EscolheFotos;
    // The settings file with the picture server's account.
    QString fCaminhoIni;
    void grdProjecaoDblClick();
    void InteressePerdidoClick();
    void PedidoDoInteresseClick();

    // TTelaCadastroClientes
    void FocaCampo(const QString& Campo) override;
    void AbreListaPessoa() override;
    QDate InicioServicos() const override;
    QDate FimServicos() const override;
    void PintaRotulos(const corvane::db::Dataset& Cliente, const QStringList& Campos) override;
    void MostraPotencialCultura(TFaixaPotencial f) override;
    void MostraPotencialEquipamento(TFaixaPotencial f) override;
    void MostraTotaisCulturas(const TTotaisCulturas& t) override;
    void InsereDetalhe(TDetalheCliente d) override;

    // Main pages.
    QTabWidget* pgCliente;
    QWidget* tsDadosCadastrais;
    QWidget* tsLista;
    QWidget* tsFotos;
    QWidget* tsPecas;
    QWidget* tsServicos;
    QTabWidget* pgDados;
    QStatusBar* StatusBar1;

    // List page.
    QLineEdit* edtPesquisa;
    QPushButton* btnPesquisa;
    QCheckBox* chkInativos;
    TLookupCombo* cmbCampos;
    QComboBox* cmbCriterio;
    QTableView* grdClientes;

    // Record.
    TDBNavegador* navCliente;
    TVinculoCampos* vinculoCliente;
    QLineEdit* edtCODCLI;
    TLookupCombo* cmbTIPO;
    TLookupCombo* cmbidStatus;
    TLookupCombo* cmbCODEMP;
    TLookupCombo* cmbCODVENDEDOR;
    TLookupCombo* cmbCODREGIAO;
    TLookupCombo* cmbCODCIDADE;
    TLookupCombo* cmbFISJUR;
    TComboCodigos* cmbPOTENCIAL;
    TComboCodigos* cmbTEMPERATURA;
    TComboCodigos* cmbCLIENTEEFET;
    TCheckTexto* chkATIVO;
    QCheckBox* chkPOSSUIEMAIL;
    QLineEdit* edtNOMECLI;
    QLineEdit* edtEMAILCOBCLI;
    QLineEdit* edtemailalt;
    QPushButton* btnStatus;
    QPushButton* btnVendedor;
    QPushButton* btnDocumentos;
    QPushButton* btnImprFicha;
    QPushButton* btnIndiceSatisfacao;
    QPushButton* btnEnviarSMS;
    QPushButton* btnEnviarEmail;
    QPushButton* btnAjuda;

    // Panels.
    QTableView* grdHistorico;
    QPushButton* btnMaximizarHistorico;
    QPushButton* btnMinimizarHistorico;
    QGroupBox* pnlPropCultura;
    QTabWidget* pgcPropriedade;
    QTabWidget* pgcCultura;
    QTabWidget* pgcEquipamento;
    QTabWidget* pgcBanco;
    TDBNavegador* navPropriedade;
    TDBNavegador* navCultura;
    TDBNavegador* navEquipamento;
    TDBNavegador* navInteresse;
    TDBNavegador* navBanco;
    QButtonGroup* rgStatusInteresse;
    QLabel* lblInteresseBloqueado;
    QLabel* lblAreaPropriedades;
    QLabel* lblAreaCultivada;
    QLabel* lblCabecas;
    QLabel* lblLitros;
    QLabel* lblOutros;
    QDateEdit* dtPecaIni;
    QDateEdit* dtPecaFim;
    QDateEdit* dtServicoIni;
    QDateEdit* dtServicoFim;
    QLabel* lblTotalPecas;
    QLabel* lblTotalPecasTelemkt;
    QLabel* lblTotalPecasGeral;
    QLabel* lblTotalServicos;
    QLabel* lblTotalServicosTelemkt;
    QLabel* lblTotalServicosGeral;

protected:
    void showEvent(QShowEvent* event) override;
public:
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaLista();
    void montaRegistro();
    void montaPaineis();
    void montaPropriedades(QWidget* dono);
    void montaEquipamentos(QWidget* dono);
    void montaBancos(QWidget* dono);
    void montaFotosPecasServicos();
    void montaPaginaFotos(QWidget* pagina, const char* sufixo, corvane::db::Query* fotos, corvane::db::MemTable* lista,
                          corvane::db::Dataset* dono, const QString& chave);
    void reabreFotosDono(corvane::db::Query* fotos, corvane::db::Dataset* dono, const QString& chave);
    void pgClienteChange(int indice);
    void aoEscolherRegiao();
    void aoMarcarEmail();
    void aplicaEdicaoAutomatica();
    void recarregaInteresses();
    void mostraInteresseEditavel();
    bool InteresseEditavel();
    void atualizaPecasServicos(corvane::db::Query& q, const QDateEdit* ini, const QDateEdit* fim, const QString& paramIni,
                               const QString& paramFim, const QString& campoCodigo, const QString& campoValor,
                               QLabel* total, QLabel* telemkt, QLabel* geral);
    QTableView* grade(QWidget* pai, const char* nome, corvane::db::Dataset* dataset,
                      const QList<std::pair<const char*, const char*>>& colunas);
    bool podeFechar();

    QHash<QString, QWidget*> fEditoresCliente; // upper-case field -> editor
    QHash<QString, QLabel*> fRotulosCliente;   // upper-case field -> label
    QList<QWidget*> fEditoresSomenteLeitura;   // type combo and the phone, CPF and CNPJ edits
    bool fFechando = false;
};

// The one modeless screen of the main menu.
extern QPointer<TFrmClientes> FrmClientes;

// The main form's action of that name (nullptr without one).
QAction* AcaoMenuPrincipal(const char* nome);
// Whether the main form offers that action (visible and enabled).
bool AcaoPermitida(const char* nome);

// Registers the customer screen in FormulariosOrv (MostraClientes, ClientesAberto and the
// new-property opening) and the module's model search and growth-projection form.
void RegistraCadastroClientes();
// The main menu's factory: the one modeless screen.
QWidget* CriaFrmClientes(QWidget* dono);
// The screen modal on one customer (0: the whole list), freed afterwards; with NovaPropriedade it
// starts a new property on that customer.
void MostraCadastroClientes(int CodCli, bool NovaPropriedade = false);
