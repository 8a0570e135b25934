/*
 * Turns button clicks into dataset actions and keeps the buttons' enabled state in step with the
 * dataset. A click goes to clica, which settles open cell editors, asks before a deletion and runs
 * the action through ExecutaAcaoDataset. The dataset's signals and the end of an attempted action
 * lead to atualizaBotoes, which works out the state anew from the dataset.
 */
#include "DBNavegador.h"

#include "AcaoDataset.h"
#include "Dataset.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace corvane::db;

QList<TDBNavegador::Botao> TDBNavegador::Todos()
{
    return {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh};
}

QList<TDBNavegador::Botao> TDBNavegador::Edicao() { return {nbInsert, nbDelete, nbPost, nbCancel, nbRefresh}; }

TDBNavegador::TDBNavegador(const QList<Botao>& botoes, QWidget* parent) : QWidget(parent)
{
    // Both tables are indexed by the Botao value, so their order must follow the enum.
    static const char* nomes[nbCount] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                                         "nbDelete", "nbPost", "nbCancel", "nbRefresh"};
    static const char* textos[nbCount] = {"Primeiro", "Anterior", "Próximo", "Último", "Inserir",
                                          "Excluir", "Gravar", "Cancelar", "Atualizar"};
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    for (Botao b : botoes) {
        auto* btn = new QToolButton(this);
        btn->setObjectName(QString::fromLatin1(nomes[b]));
        btn->setText(QString::fromUtf8(textos[b]));
        btn->setToolTip(btn->text());
        // Without focus of its own, a button leaves the focus in the editor being used when it is
        // clicked.
        btn->setFocusPolicy(Qt::NoFocus);
        connect(btn, &QToolButton::clicked, this, [this, b] { clica(b); });
        lay->addWidget(btn);
        fBotoes.insert(b, btn);
    }
    lay->addStretch();
    atualizaBotoes();
}

void TDBNavegador::setDataset(Dataset* dataset)
{
    // Drops the old dataset's connections to this navigator, otherwise its changes would go on
    // refreshing the buttons.
    if (fDataset)
        disconnect(fDataset, nullptr, this, nullptr);
    fDataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, &TDBNavegador::atualizaBotoes);
        connect(dataset, &Dataset::currentChanged, this, &TDBNavegador::atualizaBotoes);
        connect(dataset, &Dataset::resetDone, this, &TDBNavegador::atualizaBotoes);
    }
    atualizaBotoes();
}

void TDBNavegador::clica(Botao b)
{
    emit ButtonClick(int(b));
    // Read after ButtonClick, so a dataset swapped or cleared by a handler is the one used here.
    Dataset* ds = fDataset;
    if (!ds)
        return;
    ConcluiEdicaoGrades(window(), ds, b != nbCancel);
    // The same condition as for the enabled button, needed because clica can also be called from
    // code. A row being inserted into an empty dataset can still be deleted.
    if (b == nbDelete && (ds->isEmpty() && !ds->editing()))
        return;
    if (b == nbDelete && fConfirmaExclusao && !Confirma(QStringLiteral("Confirma exclusão?")))
        return;
    const bool ok = ExecutaAcaoDataset([&] {
        switch (b) {
        case nbFirst: ds->first(); break;
        case nbPrior: ds->prior(); break;
        case nbNext: ds->next(); break;
        case nbLast: ds->last(); break;
        case nbInsert: ds->insert(); break;
        case nbDelete: ds->remove(); break;
        case nbPost: fGrava ? fGrava(*ds) : ds->post(); break;
        case nbCancel: ds->cancel(); break;
        case nbRefresh: ds->active() ? ds->refresh() : ds->open(); break;
        default: break;
        }
    });
    atualizaBotoes();
    // The buttons are refreshed in either case, but the signal goes out only when the action
    // reported success.
    if (ok)
        emit AcaoConcluida(int(b));
}

void TDBNavegador::atualizaBotoes()
{
    // The later tests start from ativo, so a null dataset is never dereferenced. Example: active,
    // writable, empty and not editing leaves only insert and refresh enabled.
    const bool ativo = fDataset && fDataset->active();
    const bool editando = ativo && fDataset->editing();
    const bool vazio = !ativo || fDataset->isEmpty();
    for (auto it = fBotoes.begin(); it != fBotoes.end(); ++it) {
        bool on = ativo;
        switch (it.key()) {
        case nbFirst: case nbPrior: case nbNext: case nbLast: on = ativo && !vazio && !editando; break;
        case nbInsert: on = ativo && !editando && !fDataset->readOnly(); break;
        case nbDelete: on = ativo && (!vazio || editando) && !fDataset->readOnly(); break;
        case nbPost: case nbCancel: on = editando; break;
        case nbRefresh: on = bool(fDataset); break;
        default: break;
        }
        it.value()->setEnabled(on);
    }
}
