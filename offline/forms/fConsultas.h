#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class TConsultaSincronizacao;
namespace corvane::db {
class DatasetModel;
}

// The configurator's history of synchronisations: by responsible person and period, and its report.
class TfrmConsultas : public QDialog {
    Q_OBJECT
public:
    TfrmConsultas(const QSqlDatabase& db, QWidget* parent = nullptr);

    QComboBox* cmbResponsavel;
    QDateEdit* edtDataIni;
    QDateEdit* edtDataFin;
    QPushButton* btnMontar;
    QPushButton* btnImprimir;
    QTableView* grdConsulta;
    QLabel* lblVazio;
    TConsultaSincronizacao* Dados;

    static QString MensagemSemTerminais();

    void MontarConsulta();
    // The report over the grid's rows; to the PDF file given, or previewed.
    void Imprimir(const QString& ArquivoPdf = {});

protected:
    void showEvent(QShowEvent* e) override;

private:
    void atualizaVazio();
    corvane::db::DatasetModel* fModelo;
    bool fMostrado = false;
};
