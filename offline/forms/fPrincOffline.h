#pragma once

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TdmConexoes;
class TdmOffline;

// The offline configurator's window: the registered laptops, the central server's settings and
// the control file.
class TfrmPrincOffline : public QWidget {
    Q_OBJECT
public:
    TfrmPrincOffline(TdmConexoes& conexoes, TdmOffline& offline, const QString& pasta, QWidget* parent = nullptr);
    ~TfrmPrincOffline() override;

    QTableWidget* grdTerminais;
    QPushButton* btnAdicionar;
    QPushButton* btnEditar;
    QPushButton* btnConsultar;
    QLineEdit* edtHost;
    QLineEdit* edtPorta;
    QLineEdit* edtSenha;
    QLineEdit* edtSenhaTotal;
    QPushButton* btnGravar;
    QPushButton* btnGerar;
    QPushButton* btnEnviar;
    QString ArquivoSaida;

    void AtualizaTerminais();
    // The current row's CODTERM, or 0.
    int TerminalAtual() const;
    void AdicionarTerminal();
    void EditarSelecionado();
    // The history of synchronisations (modal).
    void ConsultarTerminais();
    void GravarConfiguracoes();
    void GerarArquivoControle();
    // Writes the file and asks before sending it to every terminal (CodTerm 0) or to one.
    void EnviarArquivoControle(int CodTerm);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void abreTerminal(int codigo);
    TdmConexoes& fConexoes;
    TdmOffline& fOffline;
    QString fPasta;
    qint64 fSessao = 0;
};

// The terminal dialog: a new laptop (codigo 0) or a registered one.
class TfrmConfiguraTerminal : public QDialog {
    Q_OBJECT
public:
    TfrmConfiguraTerminal(TdmConexoes& conexoes, int codigo, QWidget* parent = nullptr);

    QLineEdit* edtNumero;
    QLineEdit* edtResponsavel;
    QLineEdit* edtSerial;
    QLineEdit* edtEmail;
    QLineEdit* edtSenha;
    QCheckBox* chkBloquear;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

    void btnGravarClick();
    void btnCancelarClick();

private:
    TdmConexoes& fConexoes;
    int fCodigo;
};
