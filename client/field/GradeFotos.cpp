/*
 * Shows the rows of a photo table as icons and keeps its current item and the table's current
 * record in step. monta rebuilds all items whenever the table changes, and baixaMiniaturas then
 * fetches the pictures that came out empty. fMovendo stops the two selection handlers from
 * triggering each other, while fGeracao tells a finished download whether its rows still exist.
 */
#include "GradeFotos.h"

#include "FuncoesQueryFotos.h"
#include "MemTable.h"
#include "VarGlobais.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

using corvane::db::Dataset;
using corvane::db::MemTable;

namespace {

const QSize kMiniatura(200, 200);

// An unreadable picture gives a null icon, the mark by which baixaMiniaturas finds what to fetch.
// Proportions are kept: 800 by 400 becomes 200 by 100.
QIcon icone(const QPixmap& p)
{
    return p.isNull() ? QIcon() : QIcon(p.scaled(kMiniatura, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

TGradeFotos::TGradeFotos(MemTable* Lista, QWidget* parent)
    : QListWidget(parent)
    , fLista(Lista)
{
    setViewMode(QListView::IconMode);
    setIconSize(kMiniatura);
    setGridSize({220, 230});
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setToolTip(QStringLiteral("Duplo clique para visualizar em tamanho real"));

    if (fLista) {
        connect(fLista, &Dataset::resetDone, this, &TGradeFotos::monta);
        connect(fLista, &Dataset::rowChanged, this, &TGradeFotos::monta);
        // Closing the table has to empty the list; other state changes, such as editing, need no
        // rebuild.
        connect(fLista, &Dataset::stateChanged, this, [this] {
            if (!fLista->active())
                monta();
        });
        connect(fLista, &Dataset::currentChanged, this, [this](int pos) {
            if (!fMovendo && pos >= 0 && pos < count() && pos != currentRow()) {
                fMovendo = true;
                setCurrentRow(pos);
                fMovendo = false;
            }
        });
    }
    connect(this, &QListWidget::currentRowChanged, this, [this](int linha) {
        if (fMovendo || !fLista || !fLista->active() || linha < 0 || linha >= fLista->recordCount())
            return;
        fMovendo = true;
        fLista->setRecNo(linha + 1);
        fMovendo = false;
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const QString caminho = CaminhoFoto(row(item));
        if (!caminho.isEmpty())
            emit FotoEscolhida(caminho);
    });
    monta();
}

MemTable* TGradeFotos::Lista() const
{
    return fLista.data();
}

QString TGradeFotos::CaminhoFoto(int linha) const
{
    // An index out of range gives an empty path, which the double-click handler ignores.
    return fCaminhos.value(linha);
}

void TGradeFotos::monta()
{
    ++fGeracao;
    // clear() and setCurrentRow change the current item; without the flag those changes would move
    // the table's record during the rebuild.
    fMovendo = true;
    clear();
    fCaminhos.clear();
    bool faltam = false;
    if (fLista && fLista->active()) {
        const int foto = fLista->field(QStringLiteral("FOTOC")).index();
        const int caminho = fLista->field(QStringLiteral("FOTOPATH")).index();
        for (int i = 0; i < fLista->recordCount(); ++i) {
            const QString c = fLista->valueAt(i, caminho).toString();
            QPixmap p;
            p.loadFromData(fLista->valueAt(i, foto).toByteArray());
            auto* item = new QListWidgetItem(icone(p), p.isNull() ? QStringLiteral("Sem Imagem") : QString(), this);
            item->setToolTip(QFileInfo(c).fileName());
            // Appended once per item, so an index in fCaminhos is also a grid row.
            fCaminhos << c;
            faltam = faltam || p.isNull();
        }
        if (fLista->recNo() > 0)
            setCurrentRow(fLista->recNo() - 1);
    }
    fMovendo = false;
    // a hidden page fetches nothing: it does when it is shown
    if (faltam && !gUsaPastaLocal && isVisible())
        QTimer::singleShot(0, this, &TGradeFotos::baixaMiniaturas);
}

void TGradeFotos::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    if (!gUsaPastaLocal)
        QTimer::singleShot(0, this, &TGradeFotos::baixaMiniaturas);
}

void TGradeFotos::baixaMiniaturas()
{
    // One download runs at a time; a request arriving meanwhile is remembered and started at the
    // end.
    if (fBaixando) {
        fPendente = true;
        return;
    }
    QStringList nomes;
    QList<int> linhas;
    for (int i = 0; i < count(); ++i)
        if (item(i)->icon().isNull()) {
            nomes << QFileInfo(fCaminhos.value(i)).fileName();
            linhas << i;
        }
    if (nomes.isEmpty() || !isVisible())
        return;
    // The list can be rebuilt or destroyed during the download, so both are checked afterwards.
    const int geracao = fGeracao;
    const QPointer<TGradeFotos> vivo(this);
    fBaixando = true;
    const QStringList locais = BaixarArquivosSegundoPlano(nomes, QStringLiteral("M"));
    if (!vivo)
        return; // the screen closed meanwhile
    fBaixando = false;
    if (geracao == fGeracao) {
        // Results pair with linhas by position: if rows 1 and 3 lack pictures, the second file
        // belongs to row 3. A failed file leaves "Sem Imagem" in place.
        for (int i = 0; i < linhas.size(); ++i) {
            const QPixmap p(locais.value(i));
            if (!p.isNull() && linhas[i] < count()) {
                item(linhas[i])->setIcon(icone(p));
                item(linhas[i])->setText({});
            }
        }
    }
    if (fPendente) {
        fPendente = false;
        QTimer::singleShot(0, this, &TGradeFotos::baixaMiniaturas);
    }
}
