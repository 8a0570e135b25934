#pragma once

#include "UsuarioAutenticacao.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TdmConexoes;

// Masks a password edit with "*".
void MascaraSenha(QLineEdit* edit);

// The login form of the main client, the stock module and the offline configurator. Shown modally;
// Accepted: gCodUsuario, gNomeUsuario, gAdministrador and, with ValidarEmpresa, gCodEmpresa hold the
// user (Sessao() too). SemEmpresa: the user has no linked company; the form has warned and closed the
// connections, and the caller ends the program without any further message. Any other result: no
// login. The rules are UsuarioAutenticacao's; the companies are offered as soon as the typed name and
// password verify.
//
// TrocaDeUsuario: the login of a user switch leaves the run variables and the connections as they
// are; the caller applies Sessao() when everything else of the switch has worked.
class TFrmLogin : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool ValidarEmpresa READ ValidarEmpresa WRITE setValidarEmpresa)
    Q_PROPERTY(QString NomeModulo READ NomeModulo WRITE setNomeModulo)
    Q_PROPERTY(bool ApenasAdmin READ ApenasAdmin WRITE setApenasAdmin)
public:
    static inline const QString Versao = QStringLiteral("V2.19.01");
    enum Resultado { SemEmpresa = QDialog::Accepted + 1 };

    explicit TFrmLogin(QWidget* parent = nullptr, TdmConexoes* conexoes = nullptr); // nullptr: dmConexoes
    ~TFrmLogin() override;

    bool ValidarEmpresa() const { return fValidarEmpresa; }
    void setValidarEmpresa(bool v) { fValidarEmpresa = v; }
    QString NomeModulo() const { return fNomeModulo; }
    void setNomeModulo(const QString& v) { fNomeModulo = v; }
    bool ApenasAdmin() const { return fApenasAdmin; }
    void setApenasAdmin(bool v) { fApenasAdmin = v; }
    bool TrocaDeUsuario() const { return fTrocaDeUsuario; }
    void setTrocaDeUsuario(bool v) { fTrocaDeUsuario = v; }
    // The ini that receives the version (default: "Corvane.ini" beside the program).
    QString ArquivoIniVersao() const { return fArquivoIni; }
    void setArquivoIniVersao(const QString& caminho) { fArquivoIni = caminho; }

    // Writes the version to DIV/VER of the ini; false (with a log line) when the file cannot be written.
    bool AtualizaVersaoIni();
    // Looks up the user shown in the edits: the row of that name whose stored digest verifies the
    // password, active users only; then, with ValidarEmpresa, the user's companies.
    void EdtSenhaExit();
    void qryUsuarioAfterOpen();
    // Whether the last lookup found a user.
    bool UsuarioEncontrado() const { return fResultado.Usuario.has_value(); }
    // The user and company of an accepted login.
    const TSessaoUsuario& Sessao() const { return fSessao; }

    // The checks of the Login button: Accepted (the globals are set), SemEmpresa, or Rejected when a
    // warning refused the login and the form stays open.
    int ValidaLogin();
    void btLoginClick();
    void btFecharClick();

    QLabel* lblNomeModulo;
    QLabel* lblUsuario;
    QLabel* lblSenha;
    QLabel* lblEmpresa;
    QLineEdit* EdtUsuario;
    QLineEdit* EdtSenha;
    QComboBox* cmbEmpresa;
    QPushButton* btLogin;
    QPushButton* btFechar;
    QLabel* lbVersao;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void AjustaLayoutLogin();
    // Fills cmbEmpresa from fEmpresas; keeps the company of codigo selected when it is still offered,
    // otherwise the first one (primeira) or none.
    void carregaEmpresas(int codigo, bool primeira);
    void abreEmpresas(int codUsu);
    // A pause in typing: looks the user up when the edits changed since the last lookup.
    void consultaAoPausar();

    TdmConexoes* fConexoes;
    bool fValidarEmpresa = false;
    QString fNomeModulo;
    bool fApenasAdmin = false;
    bool fTrocaDeUsuario = false;
    QString fArquivoIni;
    bool fLayoutAjustado = false;
    bool fEncerrado = false;

    // the last lookup
    bool fConsultado = false;
    QString fUsuarioConsultado;
    QString fSenhaConsultada;
    TResultadoAutenticacao fResultado;
    QList<TEmpresaUsuario> fEmpresas;
    TSessaoUsuario fSessao;
    QTimer* fPausa;
};
