#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The alert with a list: "Alerta!", a text above a read-only memo, closed only by OK. Deletes itself
// when closed.
class TFrmMemoMensagem : public QDialog {
    Q_OBJECT
public:
    TFrmMemoMensagem(const QString& Titulo, const QString& Memo);
    ~TFrmMemoMensagem() override;

    QLabel* lblMensagem;
    QPlainTextEdit* cxmItens;
    QPushButton* BitBtn1;
};

extern TFrmMemoMensagem* FrmMemoMensagem;
