/*
 * Shows the user groups in a grid and, for the current group, a tree of menu rights and a panel of
 * resources that can be edited, saved and copied onto the group's users. The constructor builds
 * the widgets and the tree but leaves the group query closed; the first showEvent opens it. From
 * then on each scroll of the query reloads both tabs through AbreAcessos and AbreRecursos. Each
 * action starts from GrupoAtual, where 0 means that there is no stored group to work on, and
 * reaches the database through dmUsuarios.
 */
#include "fCadGrupoUsuario.h"

#include "AcaoDataset.h"
#include "ArvoreDireitosWidget.h"
#include "DBNavegador.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "Menu.h"
#include "Query.h"
#include "RecursosUsuario.h"
#include "dmUsuarios.h"
#include "uDMConexoes.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

// Points to the form constructed last, and is null again once that form is destroyed.
TfrmCadGruposUsuarios* frmCadGruposUsuarios = nullptr;

namespace {

// The group screen's resources: all but the approval ones, two with captions of their own.
QList<TRecursoPainel> recursosDoGrupo()
{
    // These are compared by resource name, so a resource left out here gets no entry in the panel
    // and the user cannot set it from this screen.
    const QStringList fora = {Recursos::PERMITEAPROVAAGENDA.nome(), Recursos::AVISAAPROVPENDENTE.nome(),
                              Recursos::AVISANOVOFEEDBACK.nome(), Recursos::EMAILFEEDBACK.nome()};
    QList<TRecursoPainel> lista;
    for (const TRecursoUsuario& r : TodosRecursos()) {
        if (fora.contains(r.nome()))
            continue;
        // Only the caption is replaced below; the entry keeps the resource's own name, so the
        // stored setting it refers to stays the same.
        QString legenda = r.legenda();
        if (r.nome() == Recursos::PERMITE_EXCLUIR_PEDIDO.nome())
            legenda = QStringLiteral("Permite excluir pedidos de venda (não vinculados a protocolos)");
        else if (r.nome() == Recursos::BLOQPOSPDPV.nome())
            legenda = QStringLiteral("Bloquear utilização de status Concluido Positivo / Concluido Positivo Parcial no PDPV");
        lista.append({r.nome(), legenda});
    }
    return lista;
}

QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

// Menu may be null, in which case the menu bar is looked for in the owner and then in the global
// main form. The group query is not opened here, so GrupoAtual returns 0 until the form is shown.
TfrmCadGruposUsuarios::TfrmCadGruposUsuarios(QWidget* AOwner, QMenuBar* Menu) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("frmCadGruposUsuarios"));
    setWindowTitle(QStringLiteral("Grupos de usuários"));
    // Makes the widget a window of its own even when it has an owner; without the flag a child
    // QWidget would be drawn inside its parent.
    setWindowFlag(Qt::Window, true);
    resize(900, 680);
    frmCadGruposUsuarios = this;

    const QSqlDatabase db = dmConexoes->MyConnection1();
    dmUsuarios = new TdmUsuarios(db, this);
    qryGrupoUsuario = new Query(db, this);
    qryGrupoUsuario->setObjectName(QStringLiteral("qryGrupoUsuario"));
    qryGrupoUsuario->setSql(QStringLiteral("SELECT CODGRPUSU, DESCGRPUSU, MOSTRAEST FROM TABGRPUSUARIO ORDER BY CODGRPUSU"));
    qryGrupoUsuario->setUpdateTable(QStringLiteral("TABGRPUSUARIO"));
    qryGrupoUsuario->setKeyFields(QStringLiteral("CODGRPUSU"));
    // The code of a new group comes from this generator, which is why the field can be read-only
    // for the user in the afterOpen handler.
    qryGrupoUsuario->setKeyGenerator(QStringLiteral("CODGRPUSU"),
                                     TdmConexoes::GeradorChave(QStringLiteral("TABGRPUSUARIO"), QStringLiteral("CODGRPUSU"), false));
    qryGrupoUsuario->afterOpen += [](Dataset& ds) {
        ds.field(QStringLiteral("CODGRPUSU")).setDisplayLabel(QStringLiteral("Código")).setReadOnly(true);
        ds.field(QStringLiteral("DESCGRPUSU")).setDisplayLabel(QStringLiteral("Descrição"));
        ds.field(QStringLiteral("MOSTRAEST")).setDisplayLabel(QStringLiteral("Mostr. Estatística"));
    };
    // Moving to another group loads that group's rights and resources. The move itself saves
    // nothing, so ticks changed but not saved for the previous group are not written.
    qryGrupoUsuario->afterScroll += [this](Dataset&) {
        ExecutaAcaoDataset([this] {
            AbreAcessos();
            AbreRecursos();
        });
    };

    auto* layout = new QVBoxLayout(this);
    navGrupos = new TDBNavegador(TDBNavegador::Edicao(), this);
    navGrupos->setObjectName(QStringLiteral("navGrupos"));
    navGrupos->setDataset(qryGrupoUsuario);
    grdGrupos = new QTableView(this);
    grdGrupos->setObjectName(QStringLiteral("grdGrupos"));
    grdGrupos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGrupos->horizontalHeader()->setStretchLastSection(true);
    fModelo = new DatasetModel(qryGrupoUsuario, this);
    // The column is stored as the letters S and N; the model shows it as a check box and maps
    // ticked to S and unticked to N.
    fModelo->setCheckColumn(QStringLiteral("MOSTRAEST"), QStringLiteral("S"), QStringLiteral("N"));
    new corvane::DatasetGridBinding(grdGrupos, fModelo);
    layout->addWidget(navGrupos);
    layout->addWidget(grdGrupos, 1);

    pgcGrupo = new QTabWidget(this);
    pgcGrupo->setObjectName(QStringLiteral("pgcGrupo"));
    auto* acessos = new QWidget;
    acessos->setObjectName(QStringLiteral("tsAcessos"));
    auto* la = new QVBoxLayout(acessos);
    tvMenus = new TArvoreDireitosWidget(acessos);
    tvMenus->setToolTip(QStringLiteral(
        "Selecione o ítem desejado e pressione a barra de espaço para atribuir / remover direitos"));
    btnSalvaDireitos = botao(acessos, "btnSalvaDireitos", QStringLiteral("Gravar Direitos"));
    BitBtn1 = botao(acessos, "BitBtn1", QStringLiteral("Atribuir direitos à todos os usuários do grupo"));
    la->addWidget(tvMenus, 1);
    auto* ba = new QHBoxLayout;
    ba->addWidget(BitBtn1);
    ba->addStretch();
    ba->addWidget(btnSalvaDireitos);
    la->addLayout(ba);

    auto* recursos = new QWidget;
    recursos->setObjectName(QStringLiteral("tsRecursos"));
    auto* lr = new QVBoxLayout(recursos);
    pnlRecursos = new TPainelRecursos(recursosDoGrupo(), recursos);
    auto* rolagem = new QScrollArea(recursos);
    // The scroll area takes ownership of the panel and, being resizable, lets it follow the
    // available width and scroll when the list is taller than the tab.
    rolagem->setWidget(pnlRecursos);
    rolagem->setWidgetResizable(true);
    btnSalvarRecursos = botao(recursos, "btnSalvarRecursos", QStringLiteral("Gravar Recursos"));
    BitBtn2 = botao(recursos, "BitBtn2", QStringLiteral("Atribuir recursos à todos os usuários do grupo"));
    lr->addWidget(rolagem, 1);
    auto* br = new QHBoxLayout;
    br->addWidget(BitBtn2);
    br->addStretch();
    br->addWidget(btnSalvarRecursos);
    lr->addLayout(br);

    // Both pages were created without a parent; adding them here hands their ownership to the tab
    // widget.
    pgcGrupo->addTab(acessos, QStringLiteral("Acessos"));
    pgcGrupo->addTab(recursos, QStringLiteral("Recursos"));
    layout->addWidget(pgcGrupo, 2);

    connect(btnSalvaDireitos, &QPushButton::clicked, this, &TfrmCadGruposUsuarios::btnSalvaDireitosClick);
    connect(btnSalvarRecursos, &QPushButton::clicked, this, &TfrmCadGruposUsuarios::btnSalvarRecursosClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmCadGruposUsuarios::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmCadGruposUsuarios::BitBtn2Click);

    // The menu passed by the caller wins, then the one of an owner that is a TFrmMenu, then the
    // one of the global FrmMenu. With none of them the pointer handed to the tree is null.
    TFrmMenu* principal = qobject_cast<TFrmMenu*>(AOwner);
    if (!principal)
        principal = FrmMenu;
    QMenuBar* menu = Menu ? Menu : (principal ? principal->MainMenu1 : nullptr);
    // The tree mirrors the menu, and each entry is identified by the tag of the action behind its
    // menu item. It is filled here so that its entries exist before the first load of a group's
    // rights.
    tvMenus->CarregarTreeview(menu, [](QAction* item) { return TagDe(TFrmMenu::AcaoDoItem(item)); });
}

// Clears the global pointer only if it still refers to this form; if a second form was created
// later, the pointer is that form's and must survive.
TfrmCadGruposUsuarios::~TfrmCadGruposUsuarios()
{
    if (frmCadGruposUsuarios == this)
        frmCadGruposUsuarios = nullptr;
}

// Loads the data on the first show only. The flag is set before the query is opened, so hiding and
// showing the form again neither reopens the query nor changes the tab the user was on.
void TfrmCadGruposUsuarios::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (fMostrado)
        return;
    fMostrado = true;
    pgcGrupo->setCurrentIndex(0);
    ExecutaAcaoDataset([this] {
        qryGrupoUsuario->open();
        AbreAcessos();
        AbreRecursos();
    });
}

// Returns 0 when the query is closed, has no rows or is inserting. A group being inserted is not
// stored yet, so rights must not be read or written under its code.
int TfrmCadGruposUsuarios::GrupoAtual() const
{
    if (!qryGrupoUsuario->active() || qryGrupoUsuario->isEmpty() || qryGrupoUsuario->state() == DatasetState::Insert)
        return 0;
    return qryGrupoUsuario->field(QStringLiteral("CODGRPUSU")).asInt();
}

// Without a stored group the tree is loaded with an empty set, so the rights of the group shown
// before do not stay ticked.
void TfrmCadGruposUsuarios::AbreAcessos()
{
    const int grupo = GrupoAtual();
    tvMenus->Carrega(grupo ? dmUsuarios->Direitos(TAlvoDireitos::Grupo, grupo) : QSet<int>{});
}

// Works as AbreAcessos does, with an empty hash for the panel when there is no stored group.
void TfrmCadGruposUsuarios::AbreRecursos()
{
    const int grupo = GrupoAtual();
    pnlRecursos->Carrega(grupo ? dmUsuarios->Recursos(TAlvoDireitos::Grupo, grupo) : QHash<QString, QString>{});
}

// Writes the ticks now on the screen for the current group. The success message depends on the
// result of ExecutaAcaoDataset, so it is not shown when the write did not go through.
void TfrmCadGruposUsuarios::btnSalvaDireitosClick()
{
    const int grupo = GrupoAtual();
    if (grupo && ExecutaAcaoDataset([&] { dmUsuarios->GravaDireitos(TAlvoDireitos::Grupo, grupo, tvMenus->Marcados()); }))
        Informa(QStringLiteral("Acessos gravados com sucesso!"));
}

// Same steps as for the rights, but with the values now in the resources panel.
void TfrmCadGruposUsuarios::btnSalvarRecursosClick()
{
    const int grupo = GrupoAtual();
    if (grupo && ExecutaAcaoDataset([&] { dmUsuarios->GravaRecursos(TAlvoDireitos::Grupo, grupo, pnlRecursos->Valores()); }))
        Informa(QStringLiteral("Recursos gravados com sucesso"));
}

// Only the group's code is passed on, not the ticks in the tree, so changes still on the screen
// must be saved with btnSalvaDireitos first to be part of the copy.
void TfrmCadGruposUsuarios::BitBtn1Click()
{
    const int grupo = GrupoAtual();
    // With no group the question is not even asked, since the right side of the || is then
    // skipped.
    if (!grupo || !Confirma(QStringLiteral("ATENÇÃO!\rEsse processo é IRREVERSÍVEL e substituirá TODOS os acessos dos "
                                           "usuários vinculados pelos acessos configurados no grupo selecionado.\r\r"
                                           "Deseja continuar?")))
        return;
    if (ExecutaAcaoDataset([&] { dmUsuarios->CopiaDireitosGrupo(grupo); }))
        Informa(QStringLiteral("Acessos gravados com sucesso."));
}

// Like BitBtn1Click, this hands over just the group's code; values edited in the panel but not
// saved are left out of the copy.
void TfrmCadGruposUsuarios::BitBtn2Click()
{
    const int grupo = GrupoAtual();
    if (!grupo || !Confirma(QStringLiteral("ATENÇÃO!\rEsse processo é IRREVERSÍVEL e substituirá TODOS os recursos dos "
                                           "usuários vinculados pelos recursos configurados no grupo selecionado.\r\r"
                                           "Deseja continuar?")))
        return;
    if (ExecutaAcaoDataset([&] { dmUsuarios->CopiaRecursosGrupo(grupo); }))
        Informa(QStringLiteral("Recursos gravados com sucesso."));
}
