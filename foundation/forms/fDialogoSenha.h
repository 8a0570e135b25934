#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal password prompt: a label, one edit (masked when Password) and OK. Closing it any other
// way gives the result Rejected. With ApenasNum only digits and backspace are typed.
class TfrmDialogoSenha : public QDialog {
    Q_OBJECT
public:
    TfrmDialogoSenha(QWidget* Sender, bool Password, const QString& TextoLabel, bool ApenasNum);

    QLabel* lbSolicitacao;
    QLineEdit* edtSenha;
    QPushButton* btnOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOKClick();
    bool pApenasNum;
};
