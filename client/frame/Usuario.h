#pragma once

#include "dmUsuarios.h"

#include <QCheckBox>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QButtonGroup;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimeEdit;
class TArvoreDireitosWidget;
class TDBNavegador;
class TLookupCombo;
class TPainelRecursos;
class TVinculoCampos;

namespace corvane::db {
class DatasetModel;
class Query;
}

// A check box over a text field holding "S" or "N".
class TCheckSN : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString valor READ valor WRITE setValor NOTIFY valorAlterado USER true)
public:
    TCheckSN(const QString& legenda, QWidget* parent = nullptr);
    QString valor() const { return isChecked() ? QStringLiteral("S") : QStringLiteral("N"); }
    void setValor(const QString& v) { setChecked(v == QLatin1String("S")); }
signals:
    void valorAlterado(const QString& valor);
};

// "Cadastro de Usuários": users, their rights tree, resources, company and seller links and their
// e-mail and SMS account. The rules live in TdmUsuarios; a user who is not an administrator sees
// the list, his own fields and the e-mail tab.
class TFrmUsuario : public QWidget {
    Q_OBJECT
public:
    // The rights tree is built from Menu (the main form's menu when none is given).
    explicit TFrmUsuario(QWidget* AOwner = nullptr, QMenuBar* Menu = nullptr);
    ~TFrmUsuario() override;

    void AbreAcessos();
    void AbreRecursos();
    void AbreVinculos();
    void AbreConfigEmail();
    void btnSalvaDireitosClick();
    void btnSalvarRecursosClick();
    void BitBtn1Click(); // "Selecionar Todas"
    void btnSalvaVinculosClick();
    void btnSalvaEmailClick();
    void chkInativosClick();
    void cxButton1Click(); // "Inserir imagem na assinatura"
    void InsereImagemAssinatura(const QString& arquivo);
    qint64 UsuarioAtual() const;

    TdmUsuarios* dmUsuarios;
    corvane::db::Query* qryUsuario;
    corvane::db::Query* qryGrupos;
    QTableView* grdUsuario;
    TDBNavegador* navUsuario;
    QLineEdit* edtNomeUsu;
    QLineEdit* edtSenha;
    QLineEdit* EdtConfirmaSenha;
    QLineEdit* edtNomeCompleto;
    QLineEdit* edtEmailResumo;
    TLookupCombo* cbGrupo;
    QCheckBox* chkAdministrador;
    TCheckSN* chkAtivo;
    QCheckBox* chkInativos;
    QTabWidget* pgcUsuario;
    QWidget* tsAcessos;
    QWidget* tsRecursos;
    QWidget* tsVinculos;
    QWidget* tsEmail;
    TArvoreDireitosWidget* tvMenus;
    QPushButton* btnSalvaDireitos;
    TPainelRecursos* pnlRecursos;
    QButtonGroup* rgIntervalo;
    QComboBox* cbCriterio;
    QComboBox* cbCampo;
    QPushButton* btnSalvarRecursos;
    QTableWidget* grdEmpresas;
    QTableWidget* grdVendedores;
    QPushButton* btnSelecionarTodas;
    QPushButton* btnSalvaVinculos;
    QLineEdit* edtNomeExib;
    QLineEdit* edtEmail;
    QLineEdit* edtHost;
    QLineEdit* edtPorta;
    QLineEdit* edtUsuarioEmail;
    QLineEdit* edtSenhaEmail;
    QCheckBox* chkReqAut;
    QLineEdit* edtUsuSms;
    QLineEdit* edtSenSms;
    QLineEdit* edtNumSms;
    QLineEdit* edtTokenSms;
    QTextEdit* wprAssinatura;
    QLabel* imgAssinatura;
    QPushButton* cxButton1;
    QPushButton* btnSalvaEmail;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* criaDados();
    QWidget* criaAcessos();
    QWidget* criaRecursos();
    QWidget* criaVinculos();
    QWidget* criaEmail();
    void pgcUsuarioChange();
    void edtSenhaChange();
    void emailAlterado();
    void mostraVendedores();
    void mostraImagem();

    corvane::db::DatasetModel* fModelo = nullptr;
    TVinculoCampos* fVinculo = nullptr;
    bool fGravando = false;
    bool fCarregandoEmail = false;
    bool fEmailAlterado = false;
    bool fMostrado = false;
    QByteArray fImagem;
    QList<TEmpresaVinculo> fEmpresas;
    QList<TVendedorVinculo> fVendedores;
};

extern TFrmUsuario* FrmUsuario;
