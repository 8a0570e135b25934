#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QTableView;

namespace corvane::db {
class Query;
}

enum TFormatoGravar {
    fgOriginal = 0, // the grid's design layout, as the program ships it
    fgUsuario = 1,  // the user's own layout
};

// Column layouts of a user's grids in TABUSUGRIDS, one row per user, form and grid (the object names
// of the form and of the QTableView): the user's layout in LAYOUT and the design layout beside it in
// LAYOUT_ORIGINAL. A layout holds the order, widths, visibility and captions of the columns and the
// sort column, as JSON; columns are known by their field name over a DatasetModel (directly or behind
// a sort/filter proxy), else by position. Made for one operation and freed after it.
class TFormLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget* Form READ Form WRITE setForm)
    Q_PROPERTY(int Usuario READ Usuario WRITE setUsuario)
public:
    explicit TFormLayout(QObject* AOwner = nullptr);
    ~TFormLayout() override;

    QWidget* Form() const { return fForm; }
    void setForm(QWidget* form) { fForm = form; }
    int Usuario() const { return fUsuario; }
    void setUsuario(int usuario) { fUsuario = usuario; }

    // Stores the grid's present layout as the design layout or as the user's. A row without a
    // user's layout also gets the stored one as the user's.
    void gravarCxGrid(QTableView* Grid, TFormatoGravar Formato);
    // Gives every grid of the form that has a row the user's layout. Rows of grids the form no longer
    // has are passed over.
    void carregarConsultasForm();
    // The user's layout of the grid becomes the design layout again, and the grid shows it. False
    // when the grid has no stored design layout.
    bool restaurarOriginal(QTableView* Grid);

    // The layout of a grid, and a grid given a layout: columns the layout lacks keep their place
    // after the others; columns the grid lacks are passed over. Throws std::runtime_error for a
    // text that is not a layout.
    static QByteArray LayoutDaGrade(const QTableView* Grid);
    static void AplicaLayout(QTableView* Grid, const QByteArray& Layout);

private:
    QString nomeForm() const;
    void carregaLinhas(const QVariant& grade);

    QPointer<QWidget> fForm;
    int fUsuario = 0;
    corvane::db::Query* qryGrids;
};
