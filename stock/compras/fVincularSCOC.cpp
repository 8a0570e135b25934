/*
 * Offers the open purchase orders in a grid and gives back the order and order item of the row the
 * user links. The rows come from the query of the TdmVincularSCOC object; the dialog labels the
 * columns, reads the current row and closes the query on the way out. A caller passes the
 * request's items to ExisteOCAberto, runs the dialog, and reads fCodOC and fItemOC once it was
 * accepted.
 */
#include "fVincularSCOC.h"

#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "NovoWidget.h"
#include "Query.h"
#include "uDMConexoes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

QPointer<TfrmVincularSCOC> frmVincularSCOC;

// A data object passed in must outlive the dialog, which keeps the bare pointer and uses it again
// in done(). One made here has the dialog as parent and is deleted with it.
TfrmVincularSCOC::TfrmVincularSCOC(QWidget* parent, TdmVincularSCOC* dados)
    : QDialog(parent), fDados(dados ? dados : new TdmVincularSCOC(dmConexoes->MyConnection1(), this))
{
    setObjectName(QStringLiteral("frmVincularSCOC"));
    setWindowTitle(QStringLiteral("Vincular SC à OC existente"));
    resize(820, 420);
    grdOrdens = NovoWidget<QTableView>(this, "grdOrdens");
    preparaColunas();
    PreparaGrade(grdOrdens, fDados->qryOrdemCOmpra, false);
    btnVincular = NovoWidget<QPushButton>(this, "btnVincular");
    btnVincular->setText(QStringLiteral("Vincular"));
    btnCancelar = NovoWidget<QPushButton>(this, "btnCancelar");
    btnCancelar->setText(QStringLiteral("Cancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnVincular);
    botoes->addWidget(btnCancelar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grdOrdens);
    lay->addLayout(botoes);
    connect(btnVincular, &QPushButton::clicked, this, &TfrmVincularSCOC::btnVincularClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmVincularSCOC::preparaColunas()
{
    Query& q = *fDados->qryOrdemCOmpra;
    const struct {
        const char* campo;
        const char* rotulo;
    } colunas[] = {{"codOrdemCompra", "No. OC"},     {"dataEntregaEstimada", "Est. Entrega"},
                   {"observacoes", "Observações"},   {"NumPedidoFornec", "Ped. Fornec."},
                   {"DESCMARCA", "Marca"},           {"DESCMODELO", "Modelo"},
                   {"VERSAO", "Versão"}};
    // Labels go through fromUtf8 because some have accents; the field names are plain ASCII.
    for (const auto& c : colunas)
        q.declareField(QString::fromLatin1(c.campo)).setDisplayLabel(QString::fromUtf8(c.rotulo));
    q.declareField(QStringLiteral("dataEntregaEstimada")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // Hidden fields stay readable: btnVincularClick takes CODITENSOC from the current row.
    for (const char* oculto : {"CODMODELO", "CODMODVERSAO", "CODITENSOC"})
        q.declareField(QString::fromLatin1(oculto)).setVisible(false);
    for (const char* campo : {"DESCMARCA", "DESCMODELO", "VERSAO"})
        q.declareField(QString::fromLatin1(campo)).setVisible(!fDados->VariosItens());
}

// The three columns show for one item (1 < 2) and hide for two or more.
bool TfrmVincularSCOC::ExisteOCAberto(const QList<TItemVinculo>& itens)
{
    // a row stands for a whole order when the request has several items
    for (const char* campo : {"DESCMARCA", "DESCMODELO", "VERSAO"})
        fDados->qryOrdemCOmpra->declareField(QString::fromLatin1(campo)).setVisible(itens.size() < 2);
    return fDados->ExisteOCAberto(itens);
}

void TfrmVincularSCOC::btnVincularClick()
{
    Query& q = *fDados->qryOrdemCOmpra;
    if (!q.active() || q.isEmpty())
        return;
    if (!Confirma(QStringLiteral("Confirma vínculo da solicitação de compras à ordem de compra selecionada?")))
        return;
    // Both codes are copied before accept(), because accept() runs done(), which closes the query.
    fCodOC = q.field(QStringLiteral("codOrdemCompra")).asInt();
    fItemOC = q.field(QStringLiteral("CODITENSOC")).asInt();
    accept();
}

// Accepting and rejecting both pass through here, so the query is closed either way.
void TfrmVincularSCOC::done(int r)
{
    fDados->qryOrdemCOmpra->close();
    QDialog::done(r);
}
