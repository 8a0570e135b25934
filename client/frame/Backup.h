#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;

// "Utilitário de Backup": a manual backup of the system database into a chosen folder.
class TFrmBackup : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBackup(QWidget* parent = nullptr);
    ~TFrmBackup() override;

    QLineEdit* EdtCaminho;
    QPushButton* btnPasta;
    QGroupBox* rgTipoBackup;
    QButtonGroup* grupoTipo;
    QProgressBar* ProgressoP;
    QLabel* lblProgresso;
    QPushButton* btnIniciar;
    QPushButton* btnFechar;

    // Runs the backup as "Iniciar" does; true when it completed.
    bool btnIniciarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void habilita(bool sim);
};

extern TFrmBackup* FrmBackup;
