#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "Abrir Chamado ao Suporte - Tellarin": a support call by e-mail, optionally with the system
// database (see TEnvioSuporte).
class TFrmEnvioBaseTellarin : public QWidget {
    Q_OBJECT
public:
    explicit TFrmEnvioBaseTellarin(QWidget* parent = nullptr);
    ~TFrmEnvioBaseTellarin() override;

    QLineEdit* Edit1; // contact
    QLineEdit* Edit2; // telephones
    QLineEdit* Edit3; // e-mail
    QLineEdit* Edit4; // messenger
    QComboBox* ComboBox1; // the configured support addresses only
    QPlainTextEdit* MemoProblemaOcorrido;
    QPlainTextEdit* MemoReproduzirProblema;
    QPlainTextEdit* MemoDetalhes;
    QCheckBox* cbenviabd;
    QProgressBar* Progresso;
    QLabel* stStatus;
    QPushButton* SpeedButton1; // "Enviar"
    QPushButton* BtnCancelaNF; // "Sair"
    QPushButton* Label15;      // "Ajuda"

    // "Enviar": true when the message went out.
    bool SpeedButton1Click();

private:
    void habilita(bool sim);
};

extern TFrmEnvioBaseTellarin* FrmEnvioBaseTellarin;
