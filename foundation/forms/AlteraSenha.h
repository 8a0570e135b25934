#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TdmConexoes;

namespace corvane::db {
class Query;
}

// The logged-in user's own password change. Modeless; frees itself when closed.
class TFrmAlteraSenha : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAlteraSenha(QWidget* parent = nullptr, TdmConexoes* conexoes = nullptr); // nullptr: dmConexoes
    ~TFrmAlteraSenha() override;

    // The digest stored for a password.
    static QString Password(const QString& Senha);

    // The checks and the change of the "Alterar Senha" button: true when the new digest was stored.
    bool AlteraSenha();
    void btnPesquisaClick();
    void AdvSmoothButton1Click();

    QLabel* lbUsuario;
    QLineEdit* EdtSenha;
    QLineEdit* edtNovaSenha;
    QLineEdit* edtConfNovaSenha;
    QPushButton* btnPesquisa;
    QPushButton* AdvSmoothButton1;
    corvane::db::Query* qrUsuario;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();

    TdmConexoes* fConexoes;
};

// The open password change, if any.
extern TFrmAlteraSenha* FrmAlteraSenha;
// Creates the dialog on demand and brings it to the front without blocking the caller.
TFrmAlteraSenha* MostraAlteraSenha(QWidget* parent);
