#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;
class TDBNavegador;
class TLookupCombo;

namespace corvane::db {
class Query;
}

// "Meta de atividades por vendedor": the twelve monthly goals of a seller for a base year.
class TfrmCadMetaAtividadeVendedor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadMetaAtividadeVendedor(QWidget* AOwner = nullptr);

    // Base years accepted.
    static constexpr int AnoMinimo = 2000;
    static constexpr int AnoMaximo = 2099;

    // "Gerar / Carregar grade anual": loads the year of the seller, creating its twelve months first
    // when there are none.
    void btGeraGradeClick();

    QLineEdit* edtAnoBase;
    TLookupCombo* cmbVendedor;
    QPushButton* btGeraGrade;
    QTableView* grdMetas;
    TDBNavegador* navMetas;
    corvane::db::Query* qryMetas;
};
