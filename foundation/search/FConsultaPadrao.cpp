/*
 * Lets a caller describe a query, its searchable fields and its parameters, then filters it in a
 * dialog and hands back values of the current row. The setup calls come before showing, since
 * showEvent builds the field combo and the grid's columns from the registered list. The query
 * opens only when the user filters: the SQL is made from FSqlBase, parameters are filled in, the
 * query is opened, and masks and widths follow. The current order code is also published in a
 * global variable while gConsultaPedido is set.
 */
#include "FConsultaPadrao.h"

#include "CondicaoPesquisa.h"
#include "DatasetGridBinding.h"
#include "FuncoesMensagem.h"
#include "DatasetModel.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Reserved for the typed text: AplicaParametros skips this name, so a caller's parameter called
// the same would not receive its value.
const QString kParametroPesquisa = QStringLiteral("CONSULTAPADRAO_TEXTO");

void mostraErro(const QString& texto)
{
    mensagensAtuais().exibe({TipoMensagem::Erro, QStringLiteral("Error"), texto, {}, false});
}

QSqlDatabase conexaoPadrao()
{
    return dmConexoes ? dmConexoes->MyConnection1() : QSqlDatabase::database();
}

// Restores the cursor and the button however the filter ends.
struct Aguarde {
    QPushButton* botao;
    explicit Aguarde(QPushButton* b) : botao(b)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        botao->setText(QStringLiteral("Aguarde..."));
        botao->setEnabled(false);
    }
    ~Aguarde()
    {
        botao->setText(QStringLiteral("Filtrar"));
        botao->setEnabled(true);
        // Qt stacks override cursors, so each restore must pair with the one set in the
        // constructor.
        QApplication::restoreOverrideCursor();
    }
};

} // namespace

TfrmConsultaPadrao::TfrmConsultaPadrao(QWidget* AOwner, const QString& Titulo, bool PermiteMaximixar)
    : QDialog(AOwner), fQuery(std::make_unique<corvane::db::Query>(conexaoPadrao()))
{
    setObjectName(QStringLiteral("frmConsultaPadrao"));
    setWindowTitle(QStringLiteral("Consulta"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (PermiteMaximixar)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    resize(854, 439);
    // The fixed size is needed besides the missing button, as the border could still be dragged.
    if (!PermiteMaximixar)
        setFixedSize(854, 439);
    fQuery->setObjectName(QStringLiteral("qryConsultas"));
    fQuery->setReadOnly(true);

    PanelInfo = new QLabel(Titulo, this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    QFont fonte = PanelInfo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 2);
    PanelInfo->setFont(fonte);

    EdtPesquisa = new QLineEdit(this);
    EdtPesquisa->setObjectName(QStringLiteral("EdtPesquisa"));
    cmbCampoPesquisa = new QComboBox(this);
    cmbCampoPesquisa->setObjectName(QStringLiteral("cmbCampoPesquisa"));
    BtBtnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    BtBtnFiltrar->setObjectName(QStringLiteral("BtBtnFiltrar"));
    // As the default button, it makes Enter in the edit run the filter; the other buttons have
    // autoDefault off so that they do not take over that role.
    BtBtnFiltrar->setDefault(true);
    BtBtnFiltrar->setAutoDefault(true);

    fModel = new corvane::db::DatasetModel(fQuery.get(), this);
    grdPesquisa = new QTableView(this);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    new corvane::DatasetGridBinding(grdPesquisa, fModel);
    grdPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);

    btnSel = new QPushButton(QStringLiteral("Selecionar"), this);
    btnSel->setObjectName(QStringLiteral("btnSel"));
    btnSel->setAutoDefault(false);
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);

    auto* procura = new QHBoxLayout;
    procura->addWidget(new QLabel(QStringLiteral("Procurar por:"), this));
    procura->addWidget(EdtPesquisa, 3);
    procura->addWidget(new QLabel(QStringLiteral("Campo "), this));
    procura->addWidget(cmbCampoPesquisa, 2);
    procura->addWidget(BtBtnFiltrar);
    auto* lado = new QVBoxLayout;
    lado->addWidget(btnSel);
    lado->addWidget(btnSair);
    lado->addStretch();
    auto* meio = new QHBoxLayout;
    meio->addWidget(grdPesquisa, 1);
    meio->addLayout(lado);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(PanelInfo);
    tudo->addLayout(procura);
    tudo->addLayout(meio, 1);

    connect(BtBtnFiltrar, &QPushButton::clicked, this, &TfrmConsultaPadrao::MontaFiltroPesquisa);
    connect(btnSel, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdPesquisa, &QTableView::doubleClicked, this, &QDialog::accept);
    // Follows the grid's row: with gConsultaPedido set, gPedidoVenda receives CODPEDIDO. When the
    // result is empty or lacks that field, the variable keeps its earlier value.
    connect(fQuery.get(), &corvane::db::Dataset::currentChanged, this, [this](int) {
        if (gConsultaPedido && fQuery->active() && !fQuery->isEmpty())
            if (corvane::db::Field* f = fQuery->findField(QStringLiteral("CODPEDIDO")))
                gPedidoVenda = f->asInt();
    });
    // A model reset can rebuild the header's sections, so the registered widths are applied again.
    connect(fModel, &QAbstractItemModel::modelReset, this, &TfrmConsultaPadrao::AplicaColunas);
}

TfrmConsultaPadrao::~TfrmConsultaPadrao()
{
    // nothing follows the query while it goes
    fQuery->disconnect(this);
    // The model is a child of the dialog and outlives the member query, so it is detached before
    // the query is destroyed.
    fModel->setDataset(nullptr);
}

void TfrmConsultaPadrao::setSQL(const QString& sql)
{
    // The unfiltered SQL is kept apart; each filter starts from it, so conditions do not pile up
    // from one search to the next.
    FSqlBase = sql;
    fQuery->setSql(sql);
}

// A negative PosicaoGrid keeps the order of registration, and a negative Tamanho leaves the
// column's width alone.
void TfrmConsultaPadrao::HabilitaCampoPesquisa(const QString& NomeCampo, const QString& Alias, const QString& Caption,
                                               bool Default, int PosicaoGrid, int Tamanho, const QString& Mascara)
{
    TDadosCampo campo;
    campo.FAliasCampo = Alias.trimmed();
    campo.FNomeCampo = NomeCampo.trimmed();
    campo.FCaption = Caption.trimmed();
    campo.FPosicao = PosicaoGrid;
    campo.FTamanhoCol = Tamanho;
    campo.FInicial = Default;
    campo.FMascara = Mascara;
    FListaCamposPesquisa.append(campo);
}

void TfrmConsultaPadrao::AddParametro(const QString& NomePar, const QVariant& Valor)
{
    // The upper-case key makes names match in either case, and adding the same name again replaces
    // the value.
    FListaParametros.insert(NomePar.toUpper(), {NomePar, Valor});
}

void TfrmConsultaPadrao::ClearCamposPesq() { FListaCamposPesquisa.clear(); }
void TfrmConsultaPadrao::ClearParamSql() { FListaParametros.clear(); }

// Throws when the query is closed as well as when the field does not exist, so call it after a
// filter has succeeded. IsNull goes through here and throws in the same cases.
QVariant TfrmConsultaPadrao::GetValorCampo(const QString& NomeCampo) const
{
    corvane::db::Field* f = fQuery->active() ? fQuery->findField(NomeCampo) : nullptr;
    if (!f)
        throw RIZAVADOVuveduduz(QStringLiteral("Campo ") + NomeCampo + QStringLiteral(" não foi encontrado!"));
    return f->value();
}

bool TfrmConsultaPadrao::IsNull(const QString& NomeCampo) const { return GetValorCampo(NomeCampo).isNull(); }

void TfrmConsultaPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    MontaCamposPesquisa();
    EdtPesquisa->setFocus();
}

void TfrmConsultaPadrao::MontaCamposPesquisa()
{
    try {
        cmbCampoPesquisa->clear();
        int inicial = -1;
        QStringList colunas;
        for (qsizetype i = 0; i < FListaCamposPesquisa.size(); ++i) {
            const TDadosCampo& campo = FListaCamposPesquisa[i];
            // The item's data is the index into FListaCamposPesquisa, which MontaFiltroPesquisa
            // uses to find the field. Changing the list afterwards calls for building the combo
            // again.
            cmbCampoPesquisa->addItem(campo.FCaption, int(i));
            // If several fields are marked as initial, the last one wins.
            if (campo.FInicial)
                inicial = cmbCampoPesquisa->count() - 1;
            fQuery->declareField(campo.FNomeCampo).setDisplayLabel(campo.FCaption);
            colunas.append(campo.FNomeCampo);
            // The position counts among the columns added so far. With [A], adding B at position 0
            // gives [B, A]; position 5 is cut to the last index, 1. A later field can still push
            // an earlier one along.
            if (campo.FPosicao >= 0)
                colunas.move(colunas.size() - 1, qMin(qsizetype(campo.FPosicao), colunas.size() - 1));
        }
        fModel->setColumns(colunas);
        // With no field marked, the first is chosen; with an empty list the index is -1, and
        // filtering then runs the plain SQL.
        cmbCampoPesquisa->setCurrentIndex(inicial >= 0 ? inicial : (cmbCampoPesquisa->count() > 0 ? 0 : -1));
    } catch (const std::exception& e) {
        mostraErro(QStringLiteral("Falha criando lista de consulta. Exceção: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmConsultaPadrao::MontaFiltroPesquisa()
{
    // Declared outside the try, so the button and cursor come back when the method returns, after
    // the catch block too.
    Aguarde aguarde(BtBtnFiltrar);
    try {
        const QString texto = EdtPesquisa->text();
        const int item = cmbCampoPesquisa->currentIndex();
        // Only truly empty text removes the filter; spaces alone are searched for.
        if (texto.isEmpty() || item < 0) {
            fQuery->setSql(FSqlBase);
        } else {
            const TDadosCampo& campo = FListaCamposPesquisa[cmbCampoPesquisa->itemData(item).toInt()];
            // Alias and name are quoted separately and joined by a dot, since quoting "A.NOME"
            // whole would make it a single identifier.
            const QString coluna = campo.FAliasCampo.isEmpty()
                ? corvane::db::quoteIdentifier(campo.FNomeCampo)
                : corvane::db::quoteIdentifier(campo.FAliasCampo) + u'.' + corvane::db::quoteIdentifier(campo.FNomeCampo);
            // a "%" typed makes the text the pattern
            const auto comparacao = texto.contains(u'%') ? corvane::pesquisa::Comparacao::Padrao
                                                         : corvane::pesquisa::Comparacao::Contem;
            const auto f = corvane::pesquisa::FiltraConsulta(FSqlBase, coluna, comparacao, texto, kParametroPesquisa);
            fQuery->setSql(f.sql);
            fQuery->param(kParametroPesquisa).setValue(f.valor);
        }
        // Setting the SQL defines the parameters, so their values go in after it and before open.
        AplicaParametros();
        fQuery->open();
        // Masks wait for the open query because the kind of mask depends on each field's type.
        AplicaMascaras();
        AplicaColunas();
    } catch (const std::exception& e) {
        fQuery->close();
        ErroExcecao(QStringLiteral("Erro durante a pesquisa"), e);
    }
}

void TfrmConsultaPadrao::AplicaParametros()
{
    corvane::db::Params& params = fQuery->params();
    for (qsizetype i = 0; i < params.size(); ++i) {
        corvane::db::Param& p = params.at(i);
        // The search text was already bound by MontaFiltroPesquisa and is not in the caller's
        // list.
        if (p.name().compare(kParametroPesquisa, Qt::CaseInsensitive) == 0)
            continue;
        const auto it = FListaParametros.constFind(p.name().toUpper());
        // A parameter nobody supplied is reported, but the loop goes on and the query is still
        // opened afterwards.
        if (it == FListaParametros.constEnd()) {
            mostraErro(QStringLiteral("Parâmetro ") + p.name() + QStringLiteral(" não foi definido."));
            continue;
        }
        // A typed null is passed on as a plain invalid QVariant.
        p.setValue(it->Valor.isNull() ? QVariant() : it->Valor);
    }
}

void TfrmConsultaPadrao::AplicaMascaras()
{
    for (const TDadosCampo& campo : FListaCamposPesquisa) {
        if (campo.FMascara.isEmpty())
            continue;
        corvane::db::Field* f = fQuery->findField(campo.FNomeCampo);
        if (!f)
            continue;
        // Text fields take the mask as an edit mask, numbers and dates as a display format; other
        // types ignore it.
        if (f->type() == QMetaType::QString)
            f->setEditMask(campo.FMascara);
        else if (f->isNumeric() || f->isDateOrTime())
            f->setDisplayFormat(campo.FMascara);
    }
}

void TfrmConsultaPadrao::AplicaColunas()
{
    QHeaderView* header = grdPesquisa->horizontalHeader();
    for (const TDadosCampo& campo : FListaCamposPesquisa) {
        const int coluna = fModel->columnOf(campo.FNomeCampo);
        // Fields that are not among the grid's columns, or have no width set, are skipped.
        if (coluna >= 0 && campo.FTamanhoCol >= 0)
            header->resizeSection(coluna, campo.FTamanhoCol);
    }
    // The automatic adjustment runs last and so replaces the registered widths.
    if (FAutoAjusteCol)
        AjustaLarguraColunas();
}

void TfrmConsultaPadrao::AjustaLarguraColunas()
{
    QHeaderView* header = grdPesquisa->horizontalHeader();
    for (int coluna = 0; coluna < fModel->columnCount(); ++coluna) {
        const corvane::db::Field* f = fModel->fieldAt(coluna);
        // The width is ten pixels per character, capped at 330, plus 20: size 5 gives 70, size 40
        // gives 350, and an unknown size counts as 10 and gives 120.
        const int tamanho = f && f->size() > 0 ? f->size() : 10;
        header->resizeSection(coluna, qMin(tamanho * 10, 330) + 20);
    }
}
