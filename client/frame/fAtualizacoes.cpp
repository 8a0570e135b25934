/*
 * Lists the downloaded versions with their change notes and hands over to the updater. FormShow
 * fills the grid from TABVER and keeps each version's notes inside its first cell, so moving
 * through the rows shows them without another query. The button path asks for confirmation, has
 * the modules in use closed and the updater started, and then ends this program; a refusal or a
 * failure leaves it running.
 */
#include "fAtualizacoes.h"

#include "Atualizacoes.h"
#include "FuncoesMensagem.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPrazoModulo = 10000; // ms each module may take to end
}

TfrmAtualizacoes::TfrmAtualizacoes(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAtualizacoes"));
    setWindowTitle(QStringLiteral("Relação de Versões/Atualizações"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Versões:"), this));
    grdVersoes = new QTableWidget(0, 3, this);
    grdVersoes->setObjectName(QStringLiteral("grdVersoes"));
    grdVersoes->setHorizontalHeaderLabels({QStringLiteral("Versão"), QStringLiteral("Baixada"), QStringLiteral("Instalada")});
    grdVersoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVersoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVersoes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVersoes->verticalHeader()->hide();
    layout->addWidget(grdVersoes);
    layout->addWidget(new QLabel(QStringLiteral("Alterações realizadas:"), this));
    mmoResumo = new QPlainTextEdit(this);
    mmoResumo->setObjectName(QStringLiteral("mmoResumo"));
    mmoResumo->setReadOnly(true);
    layout->addWidget(mmoResumo);
    btnVerificar = new QPushButton(QStringLiteral(" Procurar por novas Atualizações"), this);
    btnVerificar->setObjectName(QStringLiteral("btnVerificar"));
    layout->addWidget(btnVerificar);

    // The notes come from the first cell's UserRole, where FormShow puts them. The row is -1 when
    // the grid has no current cell, and the notes are then cleared instead of keeping those of a
    // version no longer shown.
    connect(grdVersoes, &QTableWidget::currentCellChanged, this, [this](int linha) {
        const QTableWidgetItem* item = linha >= 0 ? grdVersoes->item(linha, 0) : nullptr;
        mmoResumo->setPlainText(item ? item->data(Qt::UserRole).toString() : QString());
    });
    connect(btnVerificar, &QPushButton::clicked, this, [this] { btnVerificarClick(); });
}

void TfrmAtualizacoes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each show event, so the old rows go first; otherwise showing the dialog again would list
// them twice. Without the connection module, or when the query fails, the grid stays empty.
void TfrmAtualizacoes::FormShow()
{
    grdVersoes->setRowCount(0);
    if (!dmConexoes)
        return;
    QSqlQuery q(dmConexoes->MyConnection1());
    if (!q.exec(QStringLiteral("SELECT VERFORM, RESUMO, IF(BAIXADA = 1, 'Sim', 'Não') AS BAIXADA, "
                               "IF(ATU = 1, 'Sim', 'Não') AS INSTALADA FROM TABVER WHERE BAIXADA = 1 ORDER BY VER DESC")))
        return;
    while (q.next()) {
        const int linha = grdVersoes->rowCount();
        grdVersoes->insertRow(linha);
        auto* versao = new QTableWidgetItem(q.value(0).toString());
        versao->setData(Qt::UserRole, q.value(1).toString());
        grdVersoes->setItem(linha, 0, versao);
        grdVersoes->setItem(linha, 1, new QTableWidgetItem(q.value(2).toString()));
        grdVersoes->setItem(linha, 2, new QTableWidgetItem(q.value(3).toString()));
    }
    // Making the first row current, the one with the highest VER, fires the handler that shows its
    // notes, so its cells must be filled before this.
    if (grdVersoes->rowCount() > 0)
        grdVersoes->setCurrentCell(0, 0);
}

bool TfrmAtualizacoes::btnVerificarClick()
{
    if (!Confirma(QStringLiteral("Para verificar novas atualizações todos os módulos do Corvane em uso serão fechados.\r"
                                 "Deseja continuar?")))
        return false;
    QString erro;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = EncerraModulosEAtualiza(CaminhoAtualizador(ArquivoIni()), kPrazoModulo, &erro, pastaCanal);
    // The wait cursor covers a call that may take up to 10000 ms per module; it is taken off
    // before the error message so that the dialog does not open under it.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MostraErroProcesso(QStringLiteral("Verificar atualizações"),
                           QStringLiteral("Erro ao tentar fechar os módulos do Corvane atualmente em uso."), erro);
        return false;
    }
    // the updater replaces the program files: the main client ends
    QTimer::singleShot(0, qApp, [] { QApplication::closeAllWindows(); QApplication::quit(); });
    // The zero timer queues the quit for the event loop, so the caller still gets this result
    // before the windows close.
    return true;
}
