/*
 * Keeps a detail dataset in step with the current row of the main dataset. Scrolling, cancelling
 * or posting in the main dataset leads to AposRolarPrincipal, which has the detail closed, its
 * parameters filled from the master row and the query opened again. In the other direction,
 * handlers on the detail refuse changes while the master is being edited, copy the master's key
 * into new rows and check a row before it is posted. The main dataset must be set before the first
 * show, when FormShow links its events.
 */
#include "fCadastroMestreDetalheGenerico.h"

#include "FuncoesMensagem.h"
#include "Abort.h"

using namespace corvane::db;

TfrmCadastroMestreDetalheGenerico::TfrmCadastroMestreDetalheGenerico(QWidget* AOwner)
    : TfrmFormGenericoFixo(AOwner)
{
    setObjectName(QStringLiteral("frmCadastroMestreDetalheGenerico"));
    setWindowTitle(QStringLiteral("Cadastro mestre/detalhe genérico"));
}

// The form's handlers go only to events that are still free. An event that already has a handler
// keeps it, a warning is shown and the loop goes on with the next one. A null dataset is stored
// and nothing is linked.
void TfrmCadastroMestreDetalheGenerico::setDataSetDetalhe(Query* ds)
{
    fDataSetDetalhe = ds;
    if (!ds)
        return;
    DeclaraChave(ds, fTabelaDetalhe, fCampoChaveDetalhe, fChaveOfflineDetalhe);
    struct Gancho {
        DatasetEvent* evento;
        const char* aviso;
        std::function<void()> acao;
    };
    const Gancho ganchos[] = {
        {&ds->beforePost, "O evento onBeforePost do dataset detalhe foi sobrescrito de maneira incorreta",
         [this] { AntesGravarDetalhe(); }},
        {&ds->afterPost, "O evento onAfterPost do dataset detalhe foi sobrescrito de maneira incorreta",
         [this] { AposGravarDetalhe(); }},
        {&ds->beforeInsert, "O evento onBeforeInsert do dataset detalhe foi sobrescrito de maneira incorrets",
         [this] { AntesInserirDetalhe(); }},
        {&ds->beforeEdit, "O evento onBeforeEdit do dataset detalhe foi sobrescrito de maneira incorreta",
         [this] { AntesEditarDetalhe(); }},
        {&ds->afterInsert, "O evento on onAfterInsert do dataset detalhe foi sobrescrito de maneira incorreta",
         [this] { AposInserirDetalhe(); }},
    };
    for (const Gancho& g : ganchos) {
        if (g.evento->isAssigned()) {
            Aviso(QString::fromUtf8(g.aviso));
            continue;
        }
        *g.evento += [acao = g.acao](Dataset&) { acao(); };
    }
}

// This setter and the two below declare the key again, so table, key field, offline flag and
// dataset can be set in any order.
void TfrmCadastroMestreDetalheGenerico::setCampoChaveDetalhe(const QString& campo)
{
    fCampoChaveDetalhe = campo;
    DeclaraChave(fDataSetDetalhe, fTabelaDetalhe, fCampoChaveDetalhe, fChaveOfflineDetalhe);
}

void TfrmCadastroMestreDetalheGenerico::setTabelaDetalhe(const QString& tabela)
{
    fTabelaDetalhe = tabela;
    DeclaraChave(fDataSetDetalhe, fTabelaDetalhe, fCampoChaveDetalhe, fChaveOfflineDetalhe);
}

void TfrmCadastroMestreDetalheGenerico::setChaveOfflineDetalhe(bool on)
{
    fChaveOfflineDetalhe = on;
    DeclaraChave(fDataSetDetalhe, fTabelaDetalhe, fCampoChaveDetalhe, fChaveOfflineDetalhe);
}

void TfrmCadastroMestreDetalheGenerico::showEvent(QShowEvent* event)
{
    // The base call runs FormCreate if it has not run yet, so creation is complete before FormShow
    // loads data.
    TfrmFormGenericoFixo::showEvent(event);
    if (!fMostrado) {
        fMostrado = true;
        FormShow();
    }
}

void TfrmCadastroMestreDetalheGenerico::FormShow()
{
    vinculaEventosDataSetPrincipal();
    if (Query* ds = DataSetPrincipal()) {
        ExecutaAcaoDataset([ds] {
            if (!ds->active())
                ds->open();
        });
        // The dataset may have been opened during creation, before its scroll handler was linked,
        // so the first detail load is requested explicitly.
        AposRolarPrincipal();
    }
}

void TfrmCadastroMestreDetalheGenerico::vinculaEventosDataSetPrincipal()
{
    Query* ds = DataSetPrincipal();
    if (!ds) {
        Aviso(QStringLiteral("Dataset principal não vinculado"));
        return;
    }
    // A handler already on afterScroll ends the linking here, and afterCancel is then not linked
    // either.
    if (ds->afterScroll.isAssigned()) {
        Aviso(QStringLiteral("O evento onAfterScroll foi sobrescrito de maneira incorreta"));
        return;
    }
    ds->afterScroll += [this](Dataset&) { AposRolarPrincipal(); };
    // A cancelled insert drops its row without a scroll: the detail follows the row shown again.
    ds->afterCancel += [this](Dataset&) { AposRolarPrincipal(); };
}

void TfrmCadastroMestreDetalheGenerico::AposRolarPrincipal()
{
    Query* ds = DataSetPrincipal();
    // While the master's controls are disabled, a pass over its rows does not run the detail query
    // again for each row.
    if (ds && !ds->controlsDisabled() && DataSetDetalhe())
        carregaDataSetDetalhe();
}

void TfrmCadastroMestreDetalheGenerico::carregaDataSetDetalhe()
{
    Query* det = DataSetDetalhe();
    Query* mestre = DataSetPrincipal();
    if (!det)
        return;
    det->close();
    const bool temLinha = mestre && mestre->active() && !mestre->isEmpty();
    Params& params = det->params();
    for (qsizetype i = 0; i < params.size(); ++i) {
        Param& p = params.at(i);
        // The prefix match is case-sensitive, and parameters without it keep their values. For
        // MSC_CODIGO, mid(4) leaves CODIGO, the master field to read.
        if (!p.name().startsWith(QLatin1String("MSC_")))
            continue;
        const QString campo = p.name().mid(4).trimmed();
        // Without a master row the parameter is set to null, so the value of the previous master
        // does not linger.
        p.setValue(temLinha ? mestre->field(campo).value() : QVariant());
    }
    det->open();
}

void TfrmCadastroMestreDetalheGenerico::AposGravarPrincipal()
{
    TfrmFormGenericoFixo::AposGravarPrincipal();
    // Before the first show the reload is skipped, as FormShow will load the detail anyway.
    if (fMostrado)
        AposRolarPrincipal();
}

void TfrmCadastroMestreDetalheGenerico::AntesInserirDetalhe()
{
    // Throwing from the before-event stops the insert. AntesEditarDetalhe calls this too, so edits
    // follow the same rule.
    if (DataSetPrincipal() && DataSetPrincipal()->editing()) {
        Aviso(QStringLiteral("Não é permitido editar pois a tabela principal está em modo de inserção/edição. "
                             "Por favor, salve as informações antes"));
        throw Abort();
    }
}

void TfrmCadastroMestreDetalheGenerico::AntesEditarDetalhe() { AntesInserirDetalhe(); }

void TfrmCadastroMestreDetalheGenerico::AposInserirDetalhe()
{
    // With CampoChave ID and CampoChavePai ID_PAI, the detail's ID_PAI receives the master's ID.
    // With CampoChavePai empty, both sides use the name ID.
    const QString destino = CampoChavePai().isEmpty() ? CampoChave() : CampoChavePai();
    DataSetDetalhe()->field(destino).setValue(DataSetPrincipal()->field(CampoChave()).value());
}

bool TfrmCadastroMestreDetalheGenerico::isValidoDataSetDetalhe() { return true; }

void TfrmCadastroMestreDetalheGenerico::AntesGravarDetalhe()
{
    Query& det = *DataSetDetalhe();
    // The descendant's check runs first, so it can still fill in fields before the required ones
    // are verified. When it returns false the post ends without a message from here.
    if (!isValidoDataSetDetalhe())
        throw Abort();
    Query* mestre = DataSetPrincipal();
    if (!mestre || mestre->isEmpty() || mestre->field(CampoChave()).isNull()) {
        Aviso(QStringLiteral("Chave da tabela principal não definida. Por favor verifique"));
        throw Abort();
    }
    VerificaObrigatorios(det, TabelaDetalhe());
}

void TfrmCadastroMestreDetalheGenerico::AposGravarDetalhe()
{
    if (DataSetDetalhe())
        DataSetDetalhe()->refresh();
}
