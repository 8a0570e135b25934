/*
 * Builds and drives the user register: a grid and bound editors on qryUsuario, above tabs for
 * rights, resources, links to companies and sellers, and e-mail and SMS settings. The first
 * showEvent opens the data; after that, record moves and tab changes lead to pgcUsuarioChange,
 * which loads just the visible tab for UsuarioAtual. The record's own fields are saved through the
 * dataset, while each tab has a save button that hands its content to dmUsuarios. fGravando,
 * fCarregandoEmail and signal blockers keep loading and saving from being mistaken for user edits.
 */
#include "Usuario.h"

#include "AcaoDataset.h"
#include "ArvoreDireitosWidget.h"
#include "DBNavegador.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "Menu.h"
#include "Query.h"
#include "RecursosUsuario.h"
#include "VarGlobais.h"
#include "VinculoCampos.h"
#include "uDMConexoes.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QFile>
#include <QIntValidator>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace corvane::db;

// Set by the constructor to the newest form and reset by the destructor; null while no such form
// exists.
TFrmUsuario* FrmUsuario = nullptr;

namespace {

const char* const kTela = "Cadastro de Usuários";

QLineEdit* edit(QWidget* dono, const char* nome, bool senha = false)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    if (senha)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// Check cell for the "Sel." columns. Leaving out ItemIsEditable lets the user tick the box but not
// type text beside it.
QTableWidgetItem* selecao(bool marcado)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Read-only text cell: selectable, but neither editable nor checkable.
QTableWidgetItem* celula(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Turns the toggle into valorAlterado carrying valor(), so listeners get the converted value and
// not the bare bool.
TCheckSN::TCheckSN(const QString& legenda, QWidget* parent) : QCheckBox(legenda, parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { emit valorAlterado(valor()); });
}

// The order matters: dmUsuarios and qryGrupos must exist before criaDados binds editors to them,
// and the tabs must exist before the tree is loaded and the hooks that refer to their widgets are
// attached. No data is read here; that waits for showEvent.
TFrmUsuario::TFrmUsuario(QWidget* AOwner, QMenuBar* Menu) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FrmUsuario"));
    setWindowTitle(QString::fromUtf8(kTela));
    // Makes the form a window of its own although it has a parent, which still owns it.
    setWindowFlag(Qt::Window, true);
    resize(1000, 720);
    FrmUsuario = this;

    const QSqlDatabase db = dmConexoes->MyConnection1();
    dmUsuarios = new TdmUsuarios(db, this);
    qryUsuario = dmUsuarios->qryUsuario;
    qryGrupos = new Query(db, this);
    qryGrupos->setObjectName(QStringLiteral("qryGrupos"));
    qryGrupos->setSql(QStringLiteral("SELECT CODGRPUSU, DESCGRPUSU FROM TABGRPUSUARIO ORDER BY DESCGRPUSU"));
    qryGrupos->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criaDados(), 1);
    pgcUsuario = new QTabWidget(this);
    pgcUsuario->setObjectName(QStringLiteral("pgcUsuario"));
    tsAcessos = criaAcessos();
    tsRecursos = criaRecursos();
    tsVinculos = criaVinculos();
    tsEmail = criaEmail();
    pgcUsuario->addTab(tsAcessos, QStringLiteral("Acessos"));
    pgcUsuario->addTab(tsRecursos, QStringLiteral("Recursos"));
    pgcUsuario->addTab(tsVinculos, QStringLiteral("Vincular Empresas e Vendedores"));
    pgcUsuario->addTab(tsEmail, QStringLiteral("Configurações de E-Mail e SMS"));
    layout->addWidget(pgcUsuario, 2);
    // Connected after the tabs are added, because adding the first one changes the current index
    // and would start a load while the form is half built.
    connect(pgcUsuario, &QTabWidget::currentChanged, this, &TFrmUsuario::pgcUsuarioChange);

    // the tree as the main menu is now
    TFrmMenu* principal = qobject_cast<TFrmMenu*>(AOwner);
    // An owner that is null or of another class makes the cast yield null, and the global main
    // form is used instead.
    if (!principal)
        principal = FrmMenu;
    // An explicit menu bar wins, then that of the main form; with neither, the tree receives null.
    QMenuBar* menu = Menu ? Menu : (principal ? principal->MainMenu1 : nullptr);
    tvMenus->CarregarTreeview(menu, [](QAction* item) { return TagDe(TFrmMenu::AcaoDoItem(item)); });

    // only administrators see the rights, resources and links
    if (!gAdministrador) {
        // removeTab takes the page out of the tab bar but does not delete it, so tvMenus,
        // pnlRecursos and the link grids remain valid pointers for a user who is no administrator.
        // The loop looks up each index afresh because removing a page shifts the ones after it.
        for (QWidget* aba : {tsAcessos, tsRecursos, tsVinculos})
            pgcUsuario->removeTab(pgcUsuario->indexOf(aba));
        chkAdministrador->setVisible(false);
    }

    // Sets the labels each time the query opens. findField gives null for a column the select does
    // not have, and that label is then skipped.
    qryUsuario->afterOpen += [](Dataset& ds) {
        static const QList<QPair<const char*, const char*>> rotulos = {
            {"CODUSU", "Código"}, {"NOMECOMPUSU", "Nome"}, {"NOMEUSU", "Nome de login"},
            {"HORA_INI", "Início expediente"}, {"HORA_INTERV_INI", "Início almoço"},
            {"HORA_INTERV_FIM", "Término almoço"}, {"HORA_FIM", "Término expediente"}};
        for (const auto& [campo, rotulo] : rotulos)
            if (Field* f = ds.findField(QString::fromLatin1(campo)))
                f->setDisplayLabel(QString::fromUtf8(rotulo));
    };
    // Moving to another user reloads the visible tab. btnSalvaDireitosClick raises fGravando so
    // that a scroll caused by its own save does not reload the tree in the middle of it.
    qryUsuario->afterScroll += [this](Dataset&) {
        if (!fGravando)
            pgcUsuarioChange();
    };
    qryUsuario->onNewRecord += [this](Dataset&) { edtNomeCompleto->setFocus(); };
    // Typed passwords must not linger for the next record. clear() does not emit textEdited, so
    // emptying the boxes does not call edtSenhaChange. The links tab is read again when it is the
    // one on view.
    qryUsuario->afterPost += [this](Dataset&) {
        edtSenha->clear();
        EdtConfirmaSenha->clear();
        if (pgcUsuario->currentWidget() == tsVinculos)
            AbreVinculos();
    };
}

TFrmUsuario::~TFrmUsuario()
{
    // A newer form may have taken over the global pointer, so it is reset only while it still
    // refers to this one.
    if (FrmUsuario == this)
        FrmUsuario = nullptr;
}

// Creates the upper half: navigator, grid and inactive filter on the left, bound editors on the
// right. It also creates fVinculo, which showEvent relies on.
QWidget* TFrmUsuario::criaDados()
{
    auto* painel = new QWidget(this);
    auto* l = new QHBoxLayout(painel);
    auto* esquerda = new QVBoxLayout;
    navUsuario = new TDBNavegador(TDBNavegador::Todos(), painel);
    navUsuario->setObjectName(QStringLiteral("navUsuario"));
    navUsuario->setDataset(qryUsuario);
    grdUsuario = new QTableView(painel);
    grdUsuario->setObjectName(QStringLiteral("grdUsuario"));
    // The grid is for choosing a user; changes are made in the editors beside it.
    grdUsuario->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsuario->setSelectionBehavior(QAbstractItemView::SelectRows);
    fModelo = new DatasetModel(qryUsuario, this);
    fModelo->setColumns({"CODUSU", "NOMECOMPUSU", "NOMEUSU", "HORA_INI", "HORA_INTERV_INI", "HORA_INTERV_FIM",
                         "HORA_FIM"});
    new corvane::DatasetGridBinding(grdUsuario, fModelo);
    chkInativos = new QCheckBox(QStringLiteral("Visualizar usuários inativos"), painel);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    esquerda->addWidget(navUsuario);
    esquerda->addWidget(grdUsuario, 1);
    esquerda->addWidget(chkInativos);
    l->addLayout(esquerda, 3);

    auto* campos = new QFormLayout;
    edtNomeUsu = edit(painel, "edtNomeUsu");
    edtSenha = edit(painel, "edtSenha", true);
    EdtConfirmaSenha = edit(painel, "EdtConfirmaSenha", true);
    edtNomeCompleto = edit(painel, "edtNomeCompleto");
    edtEmailResumo = edit(painel, "edtEmailResumo");
    cbGrupo = new TLookupCombo(painel);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->setLista(qryGrupos, QStringLiteral("CODGRPUSU"), QStringLiteral("DESCGRPUSU"));
    chkAdministrador = new QCheckBox(QStringLiteral("Administrador"), painel);
    chkAdministrador->setObjectName(QStringLiteral("chkAdministrador"));
    chkAtivo = new TCheckSN(QStringLiteral("Ativo"), painel);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    campos->addRow(QStringLiteral("Nome para login"), edtNomeUsu);
    campos->addRow(QStringLiteral("Senha"), edtSenha);
    campos->addRow(QStringLiteral("Confirmar senha"), EdtConfirmaSenha);
    campos->addRow(QStringLiteral("Nome Completo"), edtNomeCompleto);
    campos->addRow(QStringLiteral("Endereço de e-mail"), edtEmailResumo);
    campos->addRow(QStringLiteral("Grupo de usuário"), cbGrupo);

    // Ties each editor to a column of the current record. The two password boxes are left out on
    // purpose: their text goes through SenhasDigitadas and is never loaded from the record.
    fVinculo = new TVinculoCampos(qryUsuario, this);
    fVinculo->vincula(edtNomeUsu, QStringLiteral("NOMEUSU"));
    fVinculo->vincula(edtNomeCompleto, QStringLiteral("NOMECOMPUSU"));
    fVinculo->vincula(edtEmailResumo, QStringLiteral("EMAILRESUMO"));
    fVinculo->vincula(cbGrupo, QStringLiteral("CODGRPUSU"));
    fVinculo->vincula(chkAdministrador, QStringLiteral("ADMINISTRADOR"));
    fVinculo->vincula(chkAtivo, QStringLiteral("ATIVO"));

    auto* resumo = new QGroupBox(QStringLiteral("Resumos por e-mail"), painel);
    auto* lr = new QGridLayout(resumo);
    static const QList<QPair<const char*, const char*>> escolhas = {
        {"RECEBERESUMO", "Recebe resumos"}, {"RESDIARIO", "Diariamente"}, {"RESSEMANAL", "Semanalmente"},
        {"RESMENSAL", "Mensalmente"}, {"RECHISTORICO", "Agendamentos"}, {"RECDESPESA", "Despesas"},
        {"RECLOGACESSO", "Histórico de acessos"}, {"RECESTUSO", "Estatísticas de uso dos vendedores"}};
    int i = 0;
    for (const auto& [campo, legenda] : escolhas) {
        auto* c = new TCheckSN(QString::fromUtf8(legenda), resumo);
        c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(campo));
        // Fills two columns row by row: RECDESPESA, with i = 5, lands in row 2, column 1.
        lr->addWidget(c, i / 2, i % 2);
        fVinculo->vincula(c, QString::fromLatin1(campo));
        ++i;
    }
    static const QList<QPair<const char*, const char*>> horas = {
        {"HORA_INI", "Início expediente"}, {"HORA_INTERV_INI", "Início almoço"},
        {"HORA_INTERV_FIM", "Término almoço"}, {"HORA_FIM", "Término expediente"}};
    for (const auto& [campo, legenda] : horas) {
        auto* e = new QTimeEdit(painel);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(campo));
        e->setDisplayFormat(QStringLiteral("HH:mm"));
        campos->addRow(QString::fromUtf8(legenda), e);
        fVinculo->vincula(e, QString::fromLatin1(campo));
    }
    campos->addRow(chkAdministrador);
    campos->addRow(chkAtivo);
    campos->addRow(resumo);
    l->addLayout(campos, 2);

    // textEdited reports typing only, unlike textChanged, so clearing the boxes from code is not
    // passed on as a new password.
    connect(edtSenha, &QLineEdit::textEdited, this, &TFrmUsuario::edtSenhaChange);
    connect(EdtConfirmaSenha, &QLineEdit::textEdited, this, &TFrmUsuario::edtSenhaChange);
    connect(chkInativos, &QCheckBox::clicked, this, &TFrmUsuario::chkInativosClick);
    // The editors are reloaded when the record's data changes, when another record becomes current
    // and when the dataset changes state, for example on cancelling an edit.
    connect(qryUsuario, &Dataset::recordChanged, fVinculo, &TVinculoCampos::carrega);
    connect(qryUsuario, &Dataset::currentChanged, fVinculo, &TVinculoCampos::carrega);
    connect(qryUsuario, &Dataset::stateChanged, fVinculo, &TVinculoCampos::carrega);
    return painel;
}

QWidget* TFrmUsuario::criaAcessos()
{
    // Created without a parent; the tab widget takes ownership when the constructor adds the page.
    // The same holds for the other three pages.
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsAcessos"));
    auto* l = new QVBoxLayout(aba);
    tvMenus = new TArvoreDireitosWidget(aba);
    tvMenus->setToolTip(QStringLiteral("Pressione Barra de Espaço para Habilitar ou Desabilitar direitos"));
    btnSalvaDireitos = botao(aba, "btnSalvaDireitos", QStringLiteral("Gravar Direitos"));
    l->addWidget(tvMenus, 1);
    l->addWidget(btnSalvaDireitos, 0, Qt::AlignRight);
    connect(btnSalvaDireitos, &QPushButton::clicked, this, &TFrmUsuario::btnSalvaDireitosClick);
    return aba;
}

QWidget* TFrmUsuario::criaRecursos()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsRecursos"));
    auto* l = new QVBoxLayout(aba);
    QList<TRecursoPainel> recursos;
    for (const TRecursoUsuario& r : TodosRecursos())
        recursos.append({r.nome(), r.legenda()});
    pnlRecursos = new TPainelRecursos(recursos, aba);
    auto* rolagem = new QScrollArea(aba);
    rolagem->setWidget(pnlRecursos);
    rolagem->setWidgetResizable(true);
    l->addWidget(rolagem, 1);

    auto* linha = new QHBoxLayout;
    auto* intervalo = new QGroupBox(QStringLiteral("Intervalo Mínimo do Apontamento"), aba);
    intervalo->setObjectName(QStringLiteral("rgIntervalo"));
    auto* li = new QHBoxLayout(intervalo);
    rgIntervalo = new QButtonGroup(this);
    const QStringList opcoes = OpcoesIntervaloMinimo();
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes[i], intervalo);
        // The button's id is its position in OpcoesIntervaloMinimo, and btnSalvarRecursosClick
        // stores that id. Reordering the options would therefore change the meaning of settings
        // already saved.
        rgIntervalo->addButton(r, i);
        li->addWidget(r);
    }
    linha->addWidget(intervalo);
    cbCriterio = new QComboBox(aba);
    cbCriterio->setObjectName(QStringLiteral("cbCriterio"));
    // OpcoesPesquisa is a shared list, filled on first need. The chosen position is what gets
    // stored, so its order matters as well.
    if (OpcoesPesquisa.isEmpty())
        CarregaOpcoesPesquisa();
    cbCriterio->addItems(OpcoesPesquisa);
    cbCampo = new QComboBox(aba);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    auto* busca = new QFormLayout;
    busca->addRow(QStringLiteral("Critério"), cbCriterio);
    busca->addRow(QStringLiteral("Campo"), cbCampo);
    linha->addLayout(busca);
    btnSalvarRecursos = botao(aba, "btnSalvarRecursos", QStringLiteral("Gravar Recursos"));
    linha->addWidget(btnSalvarRecursos, 0, Qt::AlignBottom);
    l->addLayout(linha);
    connect(btnSalvarRecursos, &QPushButton::clicked, this, &TFrmUsuario::btnSalvarRecursosClick);
    return aba;
}

// Companies above, sellers of the selected company below. The grids are only a view: the marks
// live in fEmpresas and fVendedores, which is what gets saved, so sellers that are not on screen
// keep theirs.
QWidget* TFrmUsuario::criaVinculos()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsVinculos"));
    auto* l = new QVBoxLayout(aba);
    grdEmpresas = new QTableWidget(0, 4, aba);
    grdEmpresas->setObjectName(QStringLiteral("grdEmpresas"));
    grdEmpresas->setHorizontalHeaderLabels({QStringLiteral("Sel."), QStringLiteral("Código"), QStringLiteral("Empresa"),
                                            QStringLiteral("Nome Fantasia")});
    grdVendedores = new QTableWidget(0, 3, aba);
    grdVendedores->setObjectName(QStringLiteral("grdVendedores"));
    grdVendedores->setHorizontalHeaderLabels({QStringLiteral("Sel."), QStringLiteral("Código"), QStringLiteral("Vendedor")});
    for (QTableWidget* g : {grdEmpresas, grdVendedores}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->horizontalHeader()->setStretchLastSection(true);
        g->verticalHeader()->setVisible(false);
    }
    auto* botoes = new QHBoxLayout;
    btnSelecionarTodas = botao(aba, "BitBtn1", QStringLiteral("Selecionar Todas"));
    btnSalvaVinculos = botao(aba, "btnSalvaVinculos", QStringLiteral("Salvar Vínculos"));
    botoes->addStretch();
    botoes->addWidget(btnSelecionarTodas);
    botoes->addWidget(btnSalvaVinculos);
    l->addWidget(grdEmpresas, 1);
    l->addWidget(grdVendedores, 1);
    l->addLayout(botoes);
    connect(grdEmpresas, &QTableWidget::currentCellChanged, this, [this] { mostraVendedores(); });
    // Row n of the grid is element n of fEmpresas, an identity that sorting the grid would break.
    // Only column 0 carries a check box.
    connect(grdEmpresas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0 && item->row() < fEmpresas.size())
            fEmpresas[item->row()].Sel = item->checkState() == Qt::Checked;
    });
    connect(grdVendedores, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 0)
            return;
        // Seller rows are filtered by company, so the row number says nothing about the position
        // in fVendedores; the code stored in the cell does. Each element with that code gets the
        // mark, so a seller listed under two companies is marked in both.
        const qint64 codigo = item->data(Qt::UserRole).toLongLong();
        for (TVendedorVinculo& v : fVendedores)
            if (v.CODVENDEDOR == codigo)
                v.Sel = item->checkState() == Qt::Checked;
    });
    connect(btnSelecionarTodas, &QPushButton::clicked, this, &TFrmUsuario::BitBtn1Click);
    connect(btnSalvaVinculos, &QPushButton::clicked, this, &TFrmUsuario::btnSalvaVinculosClick);
    return aba;
}

QWidget* TFrmUsuario::criaEmail()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsEmail"));
    auto* l = new QHBoxLayout(aba);
    auto* f = new QFormLayout;
    edtNomeExib = edit(aba, "edtNomeExib");
    edtEmail = edit(aba, "edtEmail");
    edtHost = edit(aba, "edtHost");
    edtPorta = edit(aba, "edtPorta");
    // Limits typing to the TCP port range.
    edtPorta->setValidator(new QIntValidator(0, 65535, edtPorta));
    edtUsuarioEmail = edit(aba, "edtUsuarioEmail");
    edtSenhaEmail = edit(aba, "edtSenhaEmail", true);
    chkReqAut = new QCheckBox(QStringLiteral("Utilizar SSL/TLS"), aba);
    chkReqAut->setObjectName(QStringLiteral("chkReqAut"));
    edtUsuSms = edit(aba, "edtUsuSms");
    edtSenSms = edit(aba, "edtSenSms", true);
    edtNumSms = edit(aba, "edtNumSms");
    edtTokenSms = edit(aba, "edtTokenSms", true);
    f->addRow(QStringLiteral("Nome para Exibição"), edtNomeExib);
    f->addRow(QStringLiteral("Endereço de E-Mail"), edtEmail);
    f->addRow(QStringLiteral("Servidor de saída (SMTP)"), edtHost);
    f->addRow(QStringLiteral("Porta"), edtPorta);
    f->addRow(QStringLiteral("Nome de usuário"), edtUsuarioEmail);
    f->addRow(QStringLiteral("Senha"), edtSenhaEmail);
    f->addRow(chkReqAut);
    f->addRow(QStringLiteral("Usuário SMS"), edtUsuSms);
    f->addRow(QStringLiteral("Senha SMS"), edtSenSms);
    f->addRow(QStringLiteral("Número para envio de SMS"), edtNumSms);
    f->addRow(QStringLiteral("Token SMS"), edtTokenSms);
    l->addLayout(f, 1);

    auto* direita = new QVBoxLayout;
    wprAssinatura = new QTextEdit(aba);
    wprAssinatura->setObjectName(QStringLiteral("wprAssinatura"));
    imgAssinatura = new QLabel(aba);
    imgAssinatura->setObjectName(QStringLiteral("imgAssinatura"));
    imgAssinatura->setMaximumHeight(120);
    cxButton1 = botao(aba, "cxButton1", QStringLiteral("Inserir imagem na assinatura"));
    btnSalvaEmail = botao(aba, "btnSalvaEmail", QStringLiteral("Gravar configurações"));
    // Stays off until emailAlterado reports a change.
    btnSalvaEmail->setEnabled(false);
    direita->addWidget(new QLabel(QStringLiteral("Assinatura"), aba));
    direita->addWidget(wprAssinatura, 1);
    direita->addWidget(imgAssinatura);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cxButton1);
    botoes->addStretch();
    botoes->addWidget(btnSalvaEmail);
    direita->addLayout(botoes);
    l->addLayout(direita, 1);

    // The line edits and the check box signal only user actions, but textChanged of the signature
    // also fires when AbreConfigEmail fills it, which is why emailAlterado tests fCarregandoEmail.
    for (QLineEdit* e : {edtNomeExib, edtEmail, edtHost, edtPorta, edtUsuarioEmail, edtSenhaEmail, edtUsuSms, edtSenSms,
                         edtNumSms, edtTokenSms})
        connect(e, &QLineEdit::textEdited, this, &TFrmUsuario::emailAlterado);
    connect(chkReqAut, &QCheckBox::clicked, this, &TFrmUsuario::emailAlterado);
    connect(wprAssinatura, &QTextEdit::textChanged, this, &TFrmUsuario::emailAlterado);
    connect(cxButton1, &QPushButton::clicked, this, &TFrmUsuario::cxButton1Click);
    connect(btnSalvaEmail, &QPushButton::clicked, this, &TFrmUsuario::btnSalvaEmailClick);
    return aba;
}

void TFrmUsuario::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can receive several show events, for instance after being hidden; the data is
    // opened on the first one only, so later ones keep the position and the chosen tab.
    if (fMostrado)
        return;
    fMostrado = true;
    ExecutaAcaoDataset([this] {
        qryGrupos->open();
        Query campos(dmConexoes->MyConnection1());
        campos.setSql(QStringLiteral("SELECT COLUMN_NAME, DESCCAMPO FROM V_CAMPOS_PESQUISA ORDER BY DESCCAMPO"));
        campos.open();
        // The description is what the user sees and the column name travels as item data, which is
        // what gets saved and later looked up with findData.
        for (campos.first(); !campos.eof(); campos.next())
            cbCampo->addItem(campos.field(QStringLiteral("DESCCAMPO")).asString(),
                             campos.field(QStringLiteral("COLUMN_NAME")).asString());
        // setChecked does not emit clicked, so restoring the choice does not run chkInativosClick
        // and open the users twice.
        chkInativos->setChecked(dmUsuarios->VerInativos());
        dmUsuarios->AbreUsuarios();
        if (gAdministrador)
            pgcUsuario->setCurrentWidget(tsAcessos);
        fVinculo->carrega();
        // Called directly because selecting a tab that is already current emits no signal, which
        // would leave it empty.
        pgcUsuarioChange();
    });
}

// Callers treat 0 as no current user and then show empty content or refuse to save.
qint64 TFrmUsuario::UsuarioAtual() const
{
    return dmUsuarios->UsuarioAtual();
}

// Loads only the tab on view, so moving through the users does not query all four each time. It
// runs on a tab change, on a record move and at the end of the first showEvent.
void TFrmUsuario::pgcUsuarioChange()
{
    QWidget* aba = pgcUsuario->currentWidget();
    ExecutaAcaoDataset([&] {
        if (aba == tsAcessos)
            AbreAcessos();
        else if (aba == tsRecursos)
            AbreRecursos();
        else if (aba == tsVinculos)
            AbreVinculos();
        else if (aba == tsEmail)
            AbreConfigEmail();
    });
}

void TFrmUsuario::edtSenhaChange()
{
    // Both texts are handed over on each keystroke in either box, so the data module always has
    // the current pair to compare.
    ExecutaAcaoDataset([this] { dmUsuarios->SenhasDigitadas(edtSenha->text(), EdtConfirmaSenha->text()); });
}

void TFrmUsuario::chkInativosClick()
{
    ExecutaAcaoDataset([this] {
        // The choice is recorded before the reopen, as AbreUsuarios takes no argument telling it
        // which users to include.
        dmUsuarios->DefineVerInativos(chkInativos->isChecked());
        dmUsuarios->AbreUsuarios();
    });
}

// ---- rights ----

void TFrmUsuario::AbreAcessos()
{
    const qint64 usuario = UsuarioAtual();
    // With no current user the tree is loaded with an empty set, so marks of the previous user do
    // not remain on screen.
    tvMenus->Carrega(usuario ? dmUsuarios->Direitos(TAlvoDireitos::Usuario, usuario) : QSet<int>{});
}

void TFrmUsuario::btnSalvaDireitosClick()
{
    const qint64 usuario = UsuarioAtual();
    if (!usuario)
        return;
    // Holds back the reload in afterScroll during the save. It is lowered whatever the outcome,
    // and the success message depends on ok.
    fGravando = true;
    const bool ok = ExecutaAcaoDataset(
        [&] { dmUsuarios->GravaDireitos(TAlvoDireitos::Usuario, usuario, tvMenus->Marcados()); });
    fGravando = false;
    if (ok)
        Informa(QStringLiteral("Acessos gravados com sucesso!"));
}

// ---- resources ----

void TFrmUsuario::AbreRecursos()
{
    const qint64 usuario = UsuarioAtual();
    pnlRecursos->Carrega(usuario ? dmUsuarios->Recursos(TAlvoDireitos::Usuario, usuario) : QHash<QString, QString>{});
    // Reads a setting for the selected user, giving an empty string when there is none, so the
    // controls below are cleared in that case.
    const auto config = [usuario](const ChaveConfiguracao& c) {
        return usuario ? dmConexoes->DefineConfiguracao(c, usuario) : QString();
    };
    const int intervalo = VariantParaInteiro(config(Configuracoes::INTERVALOMINIMO));
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the buttons are set and restored afterwards. An empty setting must leave them all unchecked,
    // hence the separate isEmpty test: a conversion to a number alone could select an option the
    // user never chose.
    rgIntervalo->setExclusive(false);
    for (QAbstractButton* b : rgIntervalo->buttons())
        b->setChecked(!config(Configuracoes::INTERVALOMINIMO).isEmpty() && rgIntervalo->id(b) == intervalo);
    rgIntervalo->setExclusive(true);
    const QString criterio = config(Configuracoes::BUSCACLI_CRI);
    // Index -1 shows no choice. findData also returns -1 for a column that is not in the list, so
    // the next line clears the field in the same way.
    cbCriterio->setCurrentIndex(criterio.isEmpty() ? -1 : VariantParaInteiro(criterio));
    cbCampo->setCurrentIndex(cbCampo->findData(config(Configuracoes::BUSCACLI_CMP)));
}

void TFrmUsuario::btnSalvarRecursosClick()
{
    const qint64 usuario = UsuarioAtual();
    if (!usuario)
        return;
    // A choice not made is saved as an empty string, not as -1, and AbreRecursos reads that back
    // as nothing selected. For example, the third interval button has id 2 and is stored as "2".
    const QHash<QString, QString> configuracoes{
        {QString::fromLatin1(Configuracoes::INTERVALOMINIMO.Nome),
         rgIntervalo->checkedId() < 0 ? QString() : QString::number(rgIntervalo->checkedId())},
        {QString::fromLatin1(Configuracoes::BUSCACLI_CMP.Nome), cbCampo->currentData().toString()},
        {QString::fromLatin1(Configuracoes::BUSCACLI_CRI.Nome),
         cbCriterio->currentIndex() < 0 ? QString() : QString::number(cbCriterio->currentIndex())}};
    if (ExecutaAcaoDataset(
            [&] { dmUsuarios->GravaRecursos(TAlvoDireitos::Usuario, usuario, pnlRecursos->Valores(), configuracoes); }))
        Informa(QStringLiteral("Recursos gravados com sucesso"));
}

// ---- links ----

void TFrmUsuario::AbreVinculos()
{
    const qint64 usuario = UsuarioAtual();
    dmUsuarios->Vinculos(usuario, fEmpresas, fVendedores);
    // Filling the cells would emit itemChanged, and moving the current cell currentCellChanged,
    // while the grid is only partly built.
    QSignalBlocker bloqueio(grdEmpresas);
    grdEmpresas->setRowCount(int(fEmpresas.size()));
    for (int i = 0; i < fEmpresas.size(); ++i) {
        const TEmpresaVinculo& e = fEmpresas[i];
        grdEmpresas->setItem(i, 0, selecao(e.Sel));
        grdEmpresas->setItem(i, 1, celula(QString::number(e.CODEMP)));
        grdEmpresas->setItem(i, 2, celula(e.NOME));
        grdEmpresas->setItem(i, 3, celula(e.NOME_FANTASIA));
    }
    if (!fEmpresas.isEmpty())
        grdEmpresas->setCurrentCell(0, 1);
    // Needed explicitly because the blocked grid did not announce its new current row.
    mostraVendedores();
}

void TFrmUsuario::mostraVendedores()
{
    const int linha = grdEmpresas->currentRow();
    // Without a valid row the company is -1, so the list is meant to come out empty.
    const int empresa = linha >= 0 && linha < fEmpresas.size() ? fEmpresas[linha].CODEMP : -1;
    QSignalBlocker bloqueio(grdVendedores);
    grdVendedores->setRowCount(0);
    for (const TVendedorVinculo& v : std::as_const(fVendedores)) {
        if (v.CODEMP != empresa)
            continue;
        const int i = grdVendedores->rowCount();
        grdVendedores->insertRow(i);
        QTableWidgetItem* sel = selecao(v.Sel);
        // The code goes into the check cell so that the itemChanged handler can find the seller
        // again.
        sel->setData(Qt::UserRole, v.CODVENDEDOR);
        grdVendedores->setItem(i, 0, sel);
        grdVendedores->setItem(i, 1, celula(QString::number(v.CODVENDEDOR)));
        grdVendedores->setItem(i, 2, celula(v.NOMEVENDEDOR));
    }
}

void TFrmUsuario::BitBtn1Click()
{
    // Marks the lists first, including sellers of companies that are not selected on screen, and
    // then brings the grids into line. Nothing is saved until the save button is pressed.
    for (TEmpresaVinculo& e : fEmpresas)
        e.Sel = true;
    for (TVendedorVinculo& v : fVendedores)
        v.Sel = true;
    // The lists already hold the new marks, so the handler need not run for each box; the seller
    // grid is simply rebuilt from its list.
    QSignalBlocker bloqueio(grdEmpresas);
    for (int i = 0; i < grdEmpresas->rowCount(); ++i)
        grdEmpresas->item(i, 0)->setCheckState(Qt::Checked);
    mostraVendedores();
}

void TFrmUsuario::btnSalvaVinculosClick()
{
    const qint64 usuario = UsuarioAtual();
    if (!usuario)
        return;
    // Collected from the lists and not from the grids, since the seller grid shows one company at
    // a time.
    QList<int> empresas;
    for (const TEmpresaVinculo& e : std::as_const(fEmpresas))
        if (e.Sel)
            empresas << e.CODEMP;
    QList<qint64> vendedores;
    for (const TVendedorVinculo& v : std::as_const(fVendedores))
        if (v.Sel)
            vendedores << v.CODVENDEDOR;
    // Handled here and not through ExecutaAcaoDataset so that the two kinds of failure look
    // different: the first handler shows its message as a plain notice, the second reports an
    // error naming the screen and the step. Handlers are tried in order, so the specific one stays
    // first.
    try {
        dmUsuarios->GravaVinculos(usuario, empresas, vendedores);
        Informa(QStringLiteral("Vinculos gravados com sucesso"));
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromUtf8(kTela), QStringLiteral("Vínculo de empresas"), QString::fromUtf8(e.what()));
    }
}

// ---- e-mail ----

void TFrmUsuario::AbreConfigEmail()
{
    const qint64 usuario = UsuarioAtual();
    // Administrators may open any account, others only their own: user 7 without administrator
    // rights who moves to user 9 gets a disabled, blank tab, and the account of user 9 is not even
    // requested.
    const bool permitido = usuario && (gAdministrador || usuario == gCodUsuario);
    tsEmail->setEnabled(permitido);
    const TContaEmailUsuario c = permitido ? dmUsuarios->ContaEmail(usuario) : TContaEmailUsuario{};
    // Raised while the boxes are filled, because setHtml below emits textChanged and would
    // otherwise enable the save button for a change nobody made.
    fCarregandoEmail = true;
    edtNomeExib->setText(c.NOMEEXIB);
    edtEmail->setText(c.EMAIL);
    edtHost->setText(c.HOST);
    // A port of 0 is shown as an empty box; btnSalvaEmailClick turns an empty box back into 0.
    edtPorta->setText(c.PORTA > 0 ? QString::number(c.PORTA) : QString());
    edtUsuarioEmail->setText(c.USUARIO);
    chkReqAut->setChecked(c.REQAUT);
    edtUsuSms->setText(c.USUSMS);
    edtNumSms->setText(c.NUMSMS);
    // stored secrets are never shown again: an empty box keeps them
    const auto segredo = [](QLineEdit* e, bool guardado) {
        // The placeholder tells the user that a value is stored without revealing it. Since the
        // box itself stays empty, saving passes on an empty string for a secret that was not
        // retyped.
        e->clear();
        e->setPlaceholderText(guardado ? QStringLiteral("(gravada)") : QString());
    };
    segredo(edtSenhaEmail, c.TemSenha);
    segredo(edtSenSms, c.TemSenhaSMS);
    segredo(edtTokenSms, c.TemToken);
    wprAssinatura->setHtml(c.ASSINATURA);
    fImagem = c.IMAGEMASSINATURA;
    mostraImagem();
    fCarregandoEmail = false;
    fEmailAlterado = false;
    btnSalvaEmail->setEnabled(false);
}

void TFrmUsuario::emailAlterado()
{
    if (fCarregandoEmail)
        return;
    fEmailAlterado = true;
    btnSalvaEmail->setEnabled(true);
}

void TFrmUsuario::mostraImagem()
{
    QImage imagem;
    // Only shrinks, keeping the proportions: a picture of 200 by 240 is shown as 100 by 120, while
    // one 80 high stays as it is. Empty or undecodable data clears the label.
    if (!fImagem.isEmpty() && imagem.loadFromData(fImagem))
        imgAssinatura->setPixmap(QPixmap::fromImage(imagem.scaledToHeight(qMin(imagem.height(), 120))));
    else
        imgAssinatura->clear();
}

void TFrmUsuario::cxButton1Click()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Imagem da assinatura"), {},
                                                         QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
    if (!arquivo.isEmpty())
        InsereImagemAssinatura(arquivo);
}

void TFrmUsuario::InsereImagemAssinatura(const QString& arquivo)
{
    QFile f(arquivo);
    QImage imagem;
    // The file is decoded before anything is replaced, so an unreadable one leaves the current
    // picture in place.
    if (!f.open(QIODevice::ReadOnly) || !imagem.loadFromData(f.readAll())) {
        Aviso(QStringLiteral("Não foi possível ler a imagem \"%1\".").arg(arquivo));
        return;
    }
    // the signature keeps one picture, stored as JPEG
    QBuffer buffer(&fImagem);
    // The buffer writes straight into fImagem, so the old bytes are dropped before it is opened
    // and the encoded picture ends up in the member without a copy.
    fImagem.clear();
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPG");
    mostraImagem();
    // Choosing a picture emits no edit signal of its own, so the change is reported by hand to
    // enable saving.
    emailAlterado();
}

void TFrmUsuario::btnSalvaEmailClick()
{
    if (!fEmailAlterado) {
        Informa(QStringLiteral("Configurações já salvas"));
        return;
    }
    const qint64 usuario = UsuarioAtual();
    if (!usuario)
        return;
    TContaEmailUsuario c;
    c.NOMEEXIB = edtNomeExib->text();
    c.EMAIL = edtEmail->text();
    c.HOST = edtHost->text();
    c.PORTA = edtPorta->text().toInt();
    c.USUARIO = edtUsuarioEmail->text();
    c.REQAUT = chkReqAut->isChecked();
    c.USUSMS = edtUsuSms->text();
    c.NUMSMS = edtNumSms->text();
    c.SENHA = edtSenhaEmail->text();
    c.SENSMS = edtSenSms->text();
    c.TOKENSMS = edtTokenSms->text();
    // An empty editor still returns a full HTML skeleton from toHtml, so emptiness is judged by
    // the plain text and stored as an empty string.
    c.ASSINATURA = wprAssinatura->toPlainText().trimmed().isEmpty() ? QString() : wprAssinatura->toHtml();
    c.IMAGEMASSINATURA = fImagem;
    // A successful save is read back, which empties the secret boxes, updates their placeholders
    // and disables the button again. After a failure the tab is left alone, so what was typed can
    // be saved once more.
    if (ExecutaAcaoDataset([&] { dmUsuarios->GravaContaEmail(usuario, c); }))
        AbreConfigEmail();
}
