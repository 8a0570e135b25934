#pragma once

#include "uDmPedidoVenda.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
namespace corvane::db {
class Query;
}

// "Selecionar Série/Versão": the active versions of one model as cards; "Selecionar" or a double
// click confirms. Modal; the caller reads the chosen version.
class TfrmSelecionarVersao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionarVersao(QWidget* parent = nullptr, const QSqlDatabase& conexao = {});
    void SetCodModelo(qint64 CodModelo);
    // The focused version; nullopt when the list is empty.
    std::optional<TVersaoEscolhida> VersaoSelecionada() const;
    // Shows the dialog for the model and gives the choice.
    static std::optional<TVersaoEscolhida> Escolhe(QWidget* parent, qint64 CodModelo);

    QLabel* lblEquipamento;
    QListWidget* lstVersoes;
    QPushButton* btnSelecionar;
    QPushButton* btnCancelar;
    corvane::db::Query* qryVersoes;

private:
    QSqlDatabase m_db;
};
