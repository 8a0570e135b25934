#pragma once

#include <QWidget>

class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class TArvoreDireitosWidget;
class TDBNavegador;
class TPainelRecursos;
class TdmUsuarios;

namespace corvane::db {
class DatasetModel;
class Query;
}

// "Grupos de usuários": groups as templates of rights and resources, and the copies of what a
// group has stored onto every user of the group.
class TfrmCadGruposUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCadGruposUsuarios(QWidget* AOwner = nullptr, QMenuBar* Menu = nullptr);
    ~TfrmCadGruposUsuarios() override;

    void AbreAcessos();
    void AbreRecursos();
    void btnSalvaDireitosClick();
    void btnSalvarRecursosClick();
    void BitBtn1Click(); // rights onto the group's users
    void BitBtn2Click(); // resources onto the group's users
    int GrupoAtual() const;

    TdmUsuarios* dmUsuarios;
    corvane::db::Query* qryGrupoUsuario;
    QTableView* grdGrupos;
    TDBNavegador* navGrupos;
    QTabWidget* pgcGrupo;
    TArvoreDireitosWidget* tvMenus;
    QPushButton* btnSalvaDireitos;
    QPushButton* BitBtn1;
    TPainelRecursos* pnlRecursos;
    QPushButton* btnSalvarRecursos;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    corvane::db::DatasetModel* fModelo = nullptr;
    bool fMostrado = false;
};

extern TfrmCadGruposUsuarios* frmCadGruposUsuarios;
