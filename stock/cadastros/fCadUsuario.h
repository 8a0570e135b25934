#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class TArvoreDireitosWidget;
class TCheckSN;
class TDBNavegador;
class TLookupCombo;
class TVinculoCampos;
class TdmUsuariosEstoque;

namespace corvane::db {
class Query;
}

// "Cadastro de Usuários" of the stock program: the users, their rights in this program as a tree
// of the main window's menu ("Acessos", administrators only) and their purchasing switches
// ("Recursos"). The rules live in TdmUsuariosEstoque.
class TfrmCadUsuario : public QWidget {
    Q_OBJECT
public:
    // The tree is built from Menu (the stock main window's menu when none is given).
    explicit TfrmCadUsuario(QWidget* AOwner = nullptr, QMenuBar* Menu = nullptr);
    ~TfrmCadUsuario() override;

    void AbreAcessos();
    void AbreRecursos();
    void btnGravarDireitosClick();
    void btnGravarRecursosClick();
    qint64 UsuarioAtual() const;

    TdmUsuariosEstoque* dmUsuariosEstoque;
    corvane::db::Query* qryUsuario;
    QTableView* grdUsuario;
    TDBNavegador* navUsuario;
    QLineEdit* edtNomeUsu;
    QLineEdit* edtSenha;
    QLineEdit* EdtConfirmaSenha;
    QLineEdit* edtNomeCompleto;
    QLineEdit* edtEmailResumo;
    TLookupCombo* cbGrupo;
    TCheckSN* chkAtivo;
    QCheckBox* chkAdministrador;
    QTabWidget* pgcUsuario;
    QWidget* tsAcessos;
    QWidget* tsRecursos;
    TArvoreDireitosWidget* tvMenus;
    QPushButton* btnGravarDireitos;
    QHash<int, QCheckBox*> chkRecursos; // by setting (TConfigNome)
    QPushButton* btnGravarRecursos;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* criaDados();
    QWidget* criaAcessos();
    QWidget* criaRecursos();
    void abaMudou();
    void senhaDigitada();

    TVinculoCampos* fVinculo = nullptr;
    bool fGravando = false;
    bool fMostrado = false;
};

extern TfrmCadUsuario* frmCadUsuario;
