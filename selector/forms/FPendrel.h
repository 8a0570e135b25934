#pragma once

#include <QString>
#include <QWidget>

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

    // Opens the selector's connection (no default database); errors shown only when asked.
    bool Conecta(const QString& host, const QString& porta, bool mostraErros);
    // Fills the list with the server's user databases.
    void ListaBancos();
    bool btnTestarClick();
    // Writes HOST, PORTA and DATABASE when confirmed and the connection works; true when written.
    bool btnSalvarClick();

    // The schemas of the server itself, never offered.
    static bool BancoDoSistema(const QString& nome);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void inicia();
    QString m_ini;
    QString m_conexao;
};

extern TfrmPendrel* frmPendrel;
