#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Selecionar conexão com Corvane": points this workstation's "Corvane.ini" at a server and database.
class TfrmPendrel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPendrel(const QString& arquivoIni, QWidget* parent = nullptr);
    ~TfrmPendrel() override;

    QTabWidget* pgcPrincipal;
    QLineEdit* edtHost;
    QLineEdit* edtPorta;
    QComboBox* cbxBanco;
    QPushButton* btnTestar;
    QPushButton* btnSalvar;
    // the launcher page, whose tab stays hidden until an administrator opens it
    QWidget* tsLancador;
    QLineEdit* edtCaminhoServidor;
    QLineEdit* edtCaminhoRedeExt;
    QCheckBox* chkRedeExt;
    QPushButton* btnSalvarConfig;

    // Opens the selector's connection (no default database); errors shown only when asked.
    bool Conecta(const QString& host, const QString& porta, bool mostraErros);
    // Fills the list with the server's user databases.
    void ListaBancos();
    bool btnTestarClick();
    // Writes HOST, PORTA and DATABASE when confirmed and the connection works; true when written.
    bool btnSalvarClick();

    // Shows the launcher page for an active administrator of the chosen database, with its values
    // read; false (after a warning) for any other account or password.
    bool MostraLancador(const QString& usuario, const QString& senha);
    // "Salvar Confguração": the server path into the settings row, the external network into the ini.
    bool btnSalvarConfigClick();

    // The schemas of the server itself, never offered.
    static bool BancoDoSistema(const QString& nome);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void inicia();
    void pedeAdministrador();
    void habilitaLancador();
    QString m_ini;
    QString m_conexao;
};

extern TfrmPendrel* frmPendrel;
