/*
 * Lists the active versions of one equipment model and hands back the one the user picks. Escolhe
 * runs the whole sequence: it builds the dialog, loads the model with SetCodModelo, shows it and
 * reads VersaoSelecionada. The list entries hold only text and a record number; the version's data
 * stays in qryVersoes, which therefore has to remain open on the same model until the choice is
 * read.
 */
#include "fSelecionarVersao.h"

#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// An invalid connection, which is also the default argument, is replaced by MyConnection1, so
// dmConexoes must exist by then.
TfrmSelecionarVersao::TfrmSelecionarVersao(QWidget* parent, const QSqlDatabase& conexao)
    : QDialog(parent), m_db(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("frmSelecionarVersao"));
    setWindowTitle(QStringLiteral("Selecionar Série/Versão"));
    setModal(true);
    resize(460, 380);
    // The query is only prepared here; SetCodModelo gives it the model and opens it.
    qryVersoes = NovaConsulta(this, m_db, "qryVersoes",
                              QStringLiteral("SELECT * FROM TABMODELOVERSAO WHERE CODMODELO = :CODMODELO  AND ATIVO = 1"));
    lblEquipamento = new QLabel(this);
    lblEquipamento->setObjectName(QStringLiteral("lblEquipamento"));
    QFont f = lblEquipamento->font();
    f.setBold(true);
    lblEquipamento->setFont(f);
    lstVersoes = new QListWidget(this);
    lstVersoes->setObjectName(QStringLiteral("lstVersoes"));
    lstVersoes->setSpacing(3);
    lstVersoes->setWordWrap(true);
    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblEquipamento);
    l->addWidget(lstVersoes);
    l->addLayout(botoes);

    // Accepting needs a current row, so that there is a version to read afterwards.
    connect(btnSelecionar, &QPushButton::clicked, this, [this] {
        if (lstVersoes->currentRow() >= 0)
            accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstVersoes, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Fills the dialog for one model and has to run before it is shown. It may be called again: the
// query is reopened and the list cleared first.
void TfrmSelecionarVersao::SetCodModelo(qint64 CodModelo)
{
    const QString modelo = corvane::db::scalarSql(m_db, QStringLiteral("SELECT MODELO FROM TABMODELOS WHERE ID = :M"),
                                                  {{QStringLiteral("M"), CodModelo}})
                               .toString();
    lblEquipamento->setText(QStringLiteral("Equipamento: ") + modelo);
    qryVersoes->close();
    qryVersoes->param(QStringLiteral("CODMODELO")).setValue(CodModelo);
    qryVersoes->open();
    lstVersoes->clear();
    for (qryVersoes->first(); !qryVersoes->eof(); qryVersoes->next()) {
        auto* item = new QListWidgetItem(qryVersoes->field(QStringLiteral("VERSAO")).asString() +
                                         QStringLiteral("\nDetalhes da versão: ") +
                                         qryVersoes->field(QStringLiteral("DETALHES")).asString());
        // The record number links the entry back to its row and holds only for this opening of the
        // query.
        item->setData(Qt::UserRole, qryVersoes->recNo());
        lstVersoes->addItem(item);
    }
    // The first version starts as the current one, so Selecionar works without a prior click.
    if (lstVersoes->count() > 0)
        lstVersoes->setCurrentRow(0);
    // A model with no active version leaves only Cancelar usable.
    btnSelecionar->setEnabled(lstVersoes->count() > 0);
}

// Although const, this moves the cursor of qryVersoes to the chosen row and reads the fields
// there.
std::optional<TVersaoEscolhida> TfrmSelecionarVersao::VersaoSelecionada() const
{
    const QListWidgetItem* item = lstVersoes->currentItem();
    if (!item)
        return std::nullopt;
    qryVersoes->setRecNo(item->data(Qt::UserRole).toInt());
    return TVersaoEscolhida{qryVersoes->field(QStringLiteral("CODMODVERSAO")).asInt(),
                            qryVersoes->field(QStringLiteral("VERSAO")).asString(),
                            qryVersoes->field(QStringLiteral("DETALHES")).asString()};
}

// Gives nullopt on cancel. The choice is read while frm still exists, since it comes from the
// dialog's own query.
std::optional<TVersaoEscolhida> TfrmSelecionarVersao::Escolhe(QWidget* parent, qint64 CodModelo)
{
    TfrmSelecionarVersao frm(parent);
    frm.SetCodModelo(CodModelo);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.VersaoSelecionada();
}
