#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Relação de Versões/Atualizações": the downloaded versions and the start of the updater.
class TfrmAtualizacoes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizacoes(QWidget* parent = nullptr);

    QTableWidget* grdVersoes;
    QPlainTextEdit* mmoResumo;
    QPushButton* btnVerificar;

    void FormShow();
    // True when the modules were asked to end and the updater started (the main client then ends).
    bool btnVerificarClick();

    // Where the quit channels live (tests); empty for the user's runtime folder.
    QString pastaCanal;

protected:
    void showEvent(QShowEvent* event) override;
};
