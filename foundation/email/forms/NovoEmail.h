#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QTextEdit;
class QToolBar;
class QWidget;
class TdmEnviaEmail;
namespace corvane::db {
class MemTable;
}

// "Novo E-Mail": recipients, attachments, subject and a rich-text body with the user's signature;
// "Enviar mensagem" queues the message and sends it at once, off the window's thread, with a
// progress bar and a cancel. A failed send keeps the window and the queued message (pending), so
// the user can try again; a later click sends what the window holds now.
class TfrmNovoEmail : public QDialog {
    Q_OBJECT
public:
    TfrmNovoEmail(QWidget* AOwner, bool Aniversario, bool NaoResponda);
    ~TfrmNovoEmail() override;

    bool AdicionarDestinatario(int CodCli, bool AvisaInvalido, const QString& Tipo);
    bool AdicionarDestinatarioManual(const QString& Nome, const QString& Email, bool AvisaInvalido, const QString& Tipo);
    // Customer codes separated by commas (digits and commas only, else nothing is added). A list of
    // more than one customer goes as blind copies, so that no customer sees the others' addresses.
    bool AdicionarVariosDestinatarios(const QString& ACodCli, bool AvisaInvalido, const QString& Tipo);
    void AdicionarAnexo(const QString& Arquivo);
    // Typed text of the recipient cell: "Name <address>" or a bare address.
    bool AdicionarTextoDestinatario(const QString& Texto, const QString& Tipo);

    void setAssunto(const QString& Assunto);
    void setMensagem(const QStringList& Mensagem) { fMensagem = Mensagem; }

    // The editor written out as HTML; its pictures saved in the temporary folder as "img1", "img2"...
    // and referred to by "cid:"; their files go to fImgCorpo.
    QString SalvaCorpoHTML();

    void btnEnviaClick();
    void cxButton1Click();
    void cxGrid1DBTableView1TEXTOGRIDPropertiesButtonClick();
    void WPToolButton6Click();
    // Inserts a picture file at the caret.
    void InserePicture(const QString& Arquivo);

    int IdEmail() const { return fIdEmail; }
    bool Enviando() const { return fEnviando; }

    QLabel* lblRemetente;
    QLineEdit* edtAssunto;
    QTableView* cxGrid1;
    QLineEdit* edtDestinatario;
    QComboBox* cbTipoDest;
    QPushButton* btnAdicionaDestinatario;
    QPushButton* btnBuscaCliente;
    QListWidget* lstAnexos;
    QPushButton* cxButton1;
    QToolBar* WPToolBar1;
    QTextEdit* WPRichText1;
    QLabel* lblStatus;
    QProgressBar* pbProgresso;
    QPushButton* btnEnvia;
    QPushButton* btnCancelar;
    QWidget* pnlCabecalho;

    corvane::db::MemTable* memDestinatarios;
    TdmEnviaEmail* dmEnviaEmail;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CarregaDadosRemetente();
    void FormShow();
    bool adiciona(int CodCli, const QString& Nome, const QString& Email, const QString& Tipo);
    void atualizaTitulo();
    QString conteudo() const;

    QString fAssunto;
    QStringList fMensagem;
    int fCodUsuario = 0;
    QString fNomeUsuario, fEmailUsuario, fAssinatura, fAssinaturaImagem;
    QStringList fImgCorpo;
    QStringList fAnexos;
    int fIdEmail = 0;
    QString fConteudoFila; // what the queued message holds
    bool fEnviando = false;
    bool fMostrado = false;
    bool fAniversario = false;
    int fImagens = 0;
};

// Names of the customers refused since the last window was made (shown when it opens).
extern QString gDestinatariosInvalidos;
extern bool gEnvioAniversario;
