#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace corvane::db {
class Dataset;
}

// The navigator of a grid or an edit tab: one button per dataset action, enabled by the dataset's
// state as it changes (an edit begun by typing enables "Gravar" and "Cancelar" at once). Before an
// action the cell editor open in a grid of the same window over the dataset is committed ("Cancelar"
// drops it). "Excluir" asks first. "Atualizar" stays usable while the dataset is closed (after a
// failed open it opens it). ButtonClick goes out with the button's index before the action runs.
class TDBNavegador : public QWidget {
    Q_OBJECT
public:
    enum Botao { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh, nbCount };

    TDBNavegador(const QList<Botao>& botoes, QWidget* parent = nullptr);
    void setDataset(corvane::db::Dataset* dataset);
    corvane::db::Dataset* dataset() const { return fDataset; }
    QToolButton* botao(Botao b) const { return fBotoes.value(b); }
    // Runs the action of a button as a click would.
    void clica(Botao b);
    // The post used by the Post button (default: the dataset's own).
    void setGravacao(std::function<void(corvane::db::Dataset&)> grava) { fGrava = std::move(grava); }
    bool ConfirmaExclusao() const { return fConfirmaExclusao; }
    void setConfirmaExclusao(bool on) { fConfirmaExclusao = on; }

    // The navigators' buttons, in order.
    static QList<Botao> Todos();
    static QList<Botao> Edicao(); // insert, delete, post, cancel, refresh

signals:
    void ButtonClick(int AButtonIndex);
    // After an action completed (a post, a delete ...).
    void AcaoConcluida(int AButtonIndex);

private:
    void atualizaBotoes();
    QPointer<corvane::db::Dataset> fDataset;
    QHash<int, QToolButton*> fBotoes;
    std::function<void(corvane::db::Dataset&)> fGrava;
    bool fConfirmaExclusao = true;
};
