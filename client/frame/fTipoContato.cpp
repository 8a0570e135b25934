/*
 * Builds a dialog that edits the contact types of the shared data module in a grid with a
 * navigator. The category is stored as a one-letter code, so a small in-memory table supplies the
 * descriptions for its lookup column. The query is opened and that table filled before the grid
 * columns are set up.
 */
#include "fTipoContato.h"

#include "FuncoesMensagem.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "MemTable.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"
#include "uDMConexoes.h"

#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmTipoContato::TfrmTipoContato(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmTipoContato"));
    setWindowTitle(QStringLiteral("Cadastro de Tipo de Contato"));
    // Owned by the data module, not by this dialog; it must exist beforehand and stays open
    // afterwards.
    Query* q = dmConsultasGerais->qryTipoContato;
    q->declareField(QStringLiteral("CODIGO")).setDisplayLabel(QStringLiteral("Código"));
    q->declareField(QStringLiteral("CATEGORIA"));
    q->declareField(QStringLiteral("ATIVO")).setDisplayLabel(QStringLiteral("Ativo"));

    // open before the grid: its columns and editors need the fields
    if (!q->active())
        ExecutaAcaoDataset([q] { q->open(); });

    cdsCategorias = new MemTable(this);
    cdsCategorias->setObjectName(QStringLiteral("cdsCategorias"));
    cdsCategorias->addField(QStringLiteral("CATEGORIA"), QMetaType::QString, 1);
    cdsCategorias->addField(QStringLiteral("DESCRICAO"), QMetaType::QString, 40);
    // The letters are what the records hold in CATEGORIA, so changing one here would leave
    // existing rows without a description. Descriptions must fit the 40 characters declared above;
    // the longest now has 31.
    const char* const categorias[][2] = {
        {"V", "VISITA NA LOJA"}, {"E", "E-MAIL"}, {"S", "SMS"}, {"M", "MALA DIRETA"},
        {"C", "CONTATO TELEFÔNICO"}, {"L", "LEMBRETE DE INTERESSE DE COMPRA"}, {"T", "TELEMARKETING"},
        {"P", "VISITA AO CLIENTE"},
    };
    for (const auto& c : categorias)
        cdsCategorias->appendRecord({QString::fromUtf8(c[0]), QString::fromUtf8(c[1])});

    grdTipoContato = new QTableView(this);
    grdTipoContato->setObjectName(QStringLiteral("grdTipoContato"));
    Modelo = PreparaGrade(grdTipoContato, q, true);
    Modelo->setColumns({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("CATEGORIA"),
                        QStringLiteral("ATIVO")});
    // Links the stored letter to its text: a row holding S reads SMS. The table is a child of the
    // dialog, so it lives as long as the grid.
    ColunaLookup(grdTipoContato, QStringLiteral("CATEGORIA"), cdsCategorias, QStringLiteral("CATEGORIA"),
                 QStringLiteral("DESCRICAO"));
    ColunaCheck(grdTipoContato, QStringLiteral("ATIVO"));
    ColunaPrincipal(grdTipoContato, QStringLiteral("DESCRICAO"));
    cxDBNavigator1 = new TDBNavegador(TDBNavegador::Edicao(), this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setDataset(q);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxDBNavigator1);
    layout->addWidget(grdTipoContato);
    AjustaJanela(this);
}
