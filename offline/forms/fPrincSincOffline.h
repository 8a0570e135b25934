#pragma once

#include "uDMConexoes.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TProxyConfig;

// The synchroniser's window: a normal or a total run of the local database with the central one.
class TfrmPrincSincOffline : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Sincronizando READ Sincronizando WRITE setSincronizando)
public:
    // parametros: the local "Corvane.ini"; pasta: the program folder ("InternetSet.ini", "backup").
    explicit TfrmPrincSincOffline(const ParametrosConexao& parametros, const QString& pasta, QWidget* parent = nullptr);
    ~TfrmPrincSincOffline() override;

    bool Sincronizando() const { return fSincronizando; }
    void setSincronizando(bool v);
    TProxyConfig& Proxy() { return *fProxy; }
    // The backup before each run (on by default).
    void DefineBackup(bool faz) { fBackup = faz; }
    // The central database's name when it differs from the local one.
    void DefineBancoServidor(const QString& nome) { fBancoServidor = nome; }

    static QString Titulo();
    static QString MensagemEmAndamento();

    QLabel* lbTitulo;
    QLabel* lbTexto;
    QRadioButton* rbTotal;
    QRadioButton* rbNormal;
    QPushButton* btnIniciar;
    QPushButton* btnSair;
    QProgressBar* pbProgresso;
    QLabel* lbStatus;
    QCheckBox* chkProxy;
    QLabel* lbConfigurar;

    void btnIniciarClick();
    void ConfigurarProxy();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    ParametrosConexao fParametros;
    QString fPasta;
    bool fSincronizando = false;
    bool fBackup = true;
    QString fBancoServidor;
    std::unique_ptr<TProxyConfig> fProxy;
};

// The proxy settings dialog.
class TfrmConfiguraProxy : public QDialog {
    Q_OBJECT
public:
    TfrmConfiguraProxy(TProxyConfig& proxy, QWidget* parent = nullptr);

    QLineEdit* edtHost;
    QLineEdit* edtPorta;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QCheckBox* chkAtivo;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

    void btnSalvarClick();

private:
    TProxyConfig& fProxy;
};
