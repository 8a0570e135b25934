#pragma once

#include <QListWidget>
#include <QPointer>

namespace corvane::db {
class MemTable;
}

// The thumbnails of a photo list (the in-memory table with FOTOC, FOTOPATH): one item per row,
// the picture in proportion, read-only; the current item follows the table's current row and back.
// On server installations the thumbnails not fetched yet are downloaded off the window thread
// while the list is shown; a list rebuilt meanwhile discards them.
class TGradeFotos : public QListWidget {
    Q_OBJECT
public:
    explicit TGradeFotos(corvane::db::MemTable* Lista, QWidget* parent = nullptr);

    corvane::db::MemTable* Lista() const;
    // The FOTOPATH of an item's row.
    QString CaminhoFoto(int linha) const;

signals:
    // A thumbnail double-clicked: its full picture.
    void FotoEscolhida(const QString& CaminhoFoto);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void monta();
    void baixaMiniaturas();

    QPointer<corvane::db::MemTable> fLista;
    QStringList fCaminhos;
    int fGeracao = 0;
    bool fBaixando = false;
    bool fPendente = false;
    bool fMovendo = false;
};
