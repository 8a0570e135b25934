#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TdmEnviaSMS;

// "Envio de SMS": one text to a list of customers, one gateway request per recipient, sent off the
// window's thread with the progress in the status bar and a cancel. Modeless, one at a time
// (FrmEnviaSMS), deleted when closed.
class TFrmEnviaSMS : public QWidget {
    Q_OBJECT
public:
    explicit TFrmEnviaSMS(bool Aniversario, QWidget* parent = nullptr);
    ~TFrmEnviaSMS() override;

    // The open form, or a new one.
    static TFrmEnviaSMS* Cria(QWidget* parent = nullptr);

    TdmEnviaSMS* dm; // declared before Criticas, which refers to its count
    int& Criticas;
    void InsereClienteTelefone(int CodCli, const QString& Nome, const QString& Telefone);
    // The customers of a list of codes (digits and commas only) who accept SMS; false, adding
    // nothing, for any other text.
    bool AdicionaClientes(const QString& Codigos);

    void btnEnviarClick();
    void btnGerarTelefonesClick();
    // The phone list written to the chosen file (".csv" added unless present).
    void GerarTelefones(const QString& Escolhido);
    void cxButton1Click();
    void cxButton2Click();
    void ExportaResumoEnvio();

    QPlainTextEdit* mmMensagem;
    QTableView* grdNomes;
    QPushButton* cxButton1;
    QPushButton* cxButton2;
    QPushButton* btnEnviar;
    QPushButton* btnGerarTelefones;
    QPushButton* btnFechar;
    QPushButton* btnCancelar;
    QLabel* stbPainel0;
    QProgressBar* stbProgresso;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void mostraQuantidade();
    void habilita(bool sim);
    bool fEnviando = false;
};

extern QPointer<TFrmEnviaSMS> FrmEnviaSMS;
