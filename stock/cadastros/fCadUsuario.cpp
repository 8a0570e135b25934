/*
 * Builds the user window: a grid and a form over qryUsuario on one side, and tabs for menu rights
 * and switches on the other. Scrolling to another user or changing tab goes through abaMudou,
 * which reloads the tab in view for the user UsuarioAtual returns. Each tab has its own button
 * that writes its marks through the data module. Passwords are not bound to fields but passed to
 * that module as they are typed. The users are opened on the first show, not in the constructor.
 */
#include "fCadUsuario.h"

#include "ArvoreDireitosWidget.h"
#include "DBNavegador.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "GradeEditores.h"
#include "FuncoesMensagem.h"
#include "NovoWidget.h"
#include "Query.h"
#include "Usuario.h"
#include "VarGlobais.h"
#include "VinculoCampos.h"
#include "dmUsuariosEstoque.h"
#include "fPrincEstoque.h"
#include "uDMConexoes.h"

#include "AcaoDataset.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

// Points to the window built last and is null when that one is gone.
TfrmCadUsuario* frmCadUsuario = nullptr;

TfrmCadUsuario::TfrmCadUsuario(QWidget* AOwner, QMenuBar* Menu) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("frmCadUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    // A QWidget with a parent would otherwise be drawn inside it. The flag makes it a window of
    // its own while the parent still owns it.
    setWindowFlag(Qt::Window, true);
    resize(1000, 640);
    frmCadUsuario = this;
    // Comes before the panels are built, because criaDados and criaRecursos already use the module
    // and its queries.
    dmUsuariosEstoque = new TdmUsuariosEstoque(dmConexoes->MyConnection1(), this);
    qryUsuario = dmUsuariosEstoque->qryUsuario;

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(criaDados(), 1);
    pgcUsuario = NovoWidget<QTabWidget>(this, "pgcUsuario");
    tsAcessos = criaAcessos();
    tsRecursos = criaRecursos();
    pgcUsuario->addTab(tsAcessos, QStringLiteral("Acessos"));
    pgcUsuario->addTab(tsRecursos, QStringLiteral("Recursos"));
    layout->addWidget(pgcUsuario, 1);

    // the tree from the menu as it stands: the top-level entries of Tag 1 ("Úteis", "Sair") are left out
    TfrmPrincEstoque* principal = qobject_cast<TfrmPrincEstoque*>(AOwner);
    // The cast gives null for no parent or a parent of another kind, and the global main window
    // then takes its place. A Menu passed by the caller wins over both; if there is none of these,
    // the tree is loaded with a null menu.
    if (!principal)
        principal = frmPrincEstoque;
    QMenuBar* menu = Menu ? Menu : (principal ? principal->MainMenu1 : nullptr);
    tvMenus->hide();
    tvMenus->Arvore().setAncestraisPelosFilhos(true);
    // An action without a Tag property reads as 0 and so is kept.
    tvMenus->CarregarTreeview(menu, {}, [](QAction* item) { return item->property("Tag").toInt() != 1; });
    tvMenus->show();

    if (!gAdministrador) {
        // removeTab takes the page out of the tabs without deleting it, so tsAcessos stays a valid
        // pointer for the comparison in abaMudou.
        pgcUsuario->removeTab(pgcUsuario->indexOf(tsAcessos));
        tsAcessos->setEnabled(false);
        chkAdministrador->setVisible(false);
        chkAdministrador->setEnabled(false);
    }
    // Connected only now, because adding and removing tabs also changes the current one and would
    // load rights before any user is open.
    connect(pgcUsuario, &QTabWidget::currentChanged, this, &TfrmCadUsuario::abaMudou);
    // The flag is set while rights are being written. A scroll caused by that write would
    // otherwise reload the tree and replace the marks in the middle of saving.
    qryUsuario->afterScroll += [this](Dataset&) {
        if (!fGravando)
            abaMudou();
    };
    qryUsuario->onNewRecord += [this](Dataset&) { edtNomeCompleto->setFocus(); };
    qryUsuario->afterPost += [this](Dataset&) {
        // No field is bound to the password boxes, so moving on to another record would not empty
        // them.
        edtSenha->clear();
        EdtConfirmaSenha->clear();
    };
    qryUsuario->afterCancel += [this](Dataset&) {
        edtSenha->clear();
        EdtConfirmaSenha->clear();
        // clear() does not emit textEdited, so senhaDigitada does not run and the module would
        // keep the abandoned passwords. They are emptied here by hand.
        dmUsuariosEstoque->dmUsuarios->DefineSenhas({}, {});
    };
}

TfrmCadUsuario::~TfrmCadUsuario()
{
    // With two windows built one after the other, the pointer belongs to the second, and
    // destroying the first must not reset it.
    if (frmCadUsuario == this)
        frmCadUsuario = nullptr;
}

// Builds the data side and returns its panel: grid on top, then the editors, then the navigator.
// The editors are created first and bound to fields afterwards through fVinculo.
QWidget* TfrmCadUsuario::criaDados()
{
    auto* painel = new QWidget(this);
    auto* l = new QVBoxLayout(painel);
    grdUsuario = NovoWidget<QTableView>(painel, "grdUsuario");
    // The grid only serves to choose a user; changes are made in the editors below it.
    grdUsuario->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsuario->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* modelo = new DatasetModel(qryUsuario, this);
    modelo->setColumns({"CODUSU", "NOMECOMPUSU", "NOMEUSU"});
    new corvane::DatasetGridBinding(grdUsuario, modelo);
    l->addWidget(grdUsuario, 1);

    auto* campos = new QFormLayout;
    const auto edit = [painel](const char* nome, bool senha = false) {
        auto* e = NovoWidget<QLineEdit>(painel, nome);
        if (senha) {
            e->setEchoMode(QLineEdit::Password);
            e->setProperty("mascaraSenha", QStringLiteral("*"));
        }
        return e;
    };
    edtNomeUsu = edit("edtNomeUsu");
    edtNomeUsu->setMaxLength(45);
    // Both password boxes are missing from the bindings further down. Their text reaches the data
    // module through senhaDigitada alone.
    edtSenha = edit("edtSenha", true);
    EdtConfirmaSenha = edit("EdtConfirmaSenha", true);
    edtNomeCompleto = edit("edtNomeCompleto");
    edtNomeCompleto->setMaxLength(55);
    edtEmailResumo = edit("edtEmailResumo");
    edtEmailResumo->setMaxLength(120);
    Maiusculas(edtNomeUsu);
    Maiusculas(edtNomeCompleto);
    cbGrupo = repLookupComboDef(painel);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    // The combo stores CODGRPUSU and shows DESCGRPUSU.
    cbGrupo->setLista(dmUsuariosEstoque->qryGrupos, QStringLiteral("CODGRPUSU"), QStringLiteral("DESCGRPUSU"));
    chkAtivo = new TCheckSN(QStringLiteral("Ativo"), painel);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkAdministrador = NovoWidget<QCheckBox>(painel, "chkAdministrador");
    chkAdministrador->setText(QStringLiteral("Administrador"));
    campos->addRow(QStringLiteral("Nome para login"), edtNomeUsu);
    campos->addRow(QStringLiteral("Senha"), edtSenha);
    campos->addRow(QStringLiteral("Confirmar senha"), EdtConfirmaSenha);
    campos->addRow(QStringLiteral("Nome Completo"), edtNomeCompleto);
    campos->addRow(QStringLiteral("Endereço de e-mail"), edtEmailResumo);
    campos->addRow(QStringLiteral("Grupo de usuário"), cbGrupo);
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(chkAtivo);
    marcas->addWidget(chkAdministrador);
    marcas->addStretch();
    campos->addRow(marcas);

    fVinculo = new TVinculoCampos(qryUsuario, this);
    fVinculo->vincula(edtNomeUsu, QStringLiteral("NOMEUSU"));
    fVinculo->vincula(edtNomeCompleto, QStringLiteral("NOMECOMPUSU"));
    fVinculo->vincula(edtEmailResumo, QStringLiteral("EMAILRESUMO"));
    fVinculo->vincula(cbGrupo, QStringLiteral("CODGRPUSU"));
    fVinculo->vincula(chkAtivo, QStringLiteral("ATIVO"));
    fVinculo->vincula(chkAdministrador, QStringLiteral("ADMINISTRADOR"));

    // Makes a titled box with one check box for each pair of field and caption, and binds each to
    // its field. The pair RESDIARIO and "Diariamente" gives a check box named chkRESDIARIO bound
    // to RESDIARIO, so a new option needs only a new pair and its field in the query.
    const auto grupo = [&](const char* nome, const char* titulo, const QList<QPair<const char*, const char*>>& itens) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), painel);
        g->setObjectName(QString::fromLatin1(nome));
        auto* lg = new QVBoxLayout(g);
        for (const auto& [campo, legenda] : itens) {
            auto* c = new TCheckSN(QString::fromUtf8(legenda), g);
            c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(campo));
            lg->addWidget(c);
            fVinculo->vincula(c, QString::fromLatin1(campo));
        }
        return g;
    };
    auto* informativos = new QHBoxLayout;
    informativos->addWidget(grupo("grpRecepcao", "Recepção de informativos",
                                  {{"RESDIARIO", "Diariamente"}, {"RESSEMANAL", "Semanalmente"}, {"RESMENSAL", "Mensalmente"}}));
    informativos->addWidget(grupo("grpInformativos", "Informativos a receber",
                                  {{"RECHISTORICO", "Agendamentos"},
                                   {"RECDESPESA", "Despesas"},
                                   {"RECLOGACESSO", "Histórico de acessos"},
                                   {"RECESTUSO", "Estatísticas de uso dos vendedores"}}));
    campos->addRow(informativos);
    l->addLayout(campos);

    navUsuario = new TDBNavegador(TDBNavegador::Edicao(), painel);
    navUsuario->setObjectName(QStringLiteral("navUsuario"));
    navUsuario->setDataset(qryUsuario);
    l->addWidget(navUsuario);

    // textEdited fires for the user's typing but not for clear() or setText(), so emptying the
    // boxes after a post or cancel does not count as a typed password.
    connect(edtSenha, &QLineEdit::textEdited, this, &TfrmCadUsuario::senhaDigitada);
    connect(EdtConfirmaSenha, &QLineEdit::textEdited, this, &TfrmCadUsuario::senhaDigitada);
    return painel;
}

// Builds the rights page with an empty tree; the constructor fills the tree from the menu
// afterwards. The page has no parent here because addTab takes it over.
QWidget* TfrmCadUsuario::criaAcessos()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsAcessos"));
    auto* l = new QVBoxLayout(aba);
    auto* dica = new QLabel(
        QStringLiteral("Selecione o ítem desejado e pressione a barra de espaço para atribuir / remover direitos"), aba);
    dica->setObjectName(QStringLiteral("lblDica"));
    dica->setWordWrap(true);
    tvMenus = new TArvoreDireitosWidget(aba);
    tvMenus->setToolTip(dica->text());
    auto* nota = new QLabel(QStringLiteral("Pressione Barra de Espaço para Habilitar ou Desabilitar direitos"), aba);
    nota->setObjectName(QStringLiteral("lblNota"));
    btnGravarDireitos = NovoWidget<QPushButton>(aba, "btnGravarDireitos");
    btnGravarDireitos->setText(QStringLiteral("Gravar Direitos"));
    l->addWidget(dica);
    l->addWidget(tvMenus, 1);
    l->addWidget(nota);
    l->addWidget(btnGravarDireitos, 0, Qt::AlignRight);
    connect(btnGravarDireitos, &QPushButton::clicked, this, &TfrmCadUsuario::btnGravarDireitosClick);
    return aba;
}

// Makes one check box for each entry of RecursosEstoque, in that order, and files it in
// chkRecursos under its setting. Loading and saving both walk that map, so a new entry in the list
// is shown, read and written with no change here.
QWidget* TfrmCadUsuario::criaRecursos()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsRecursos"));
    auto* l = new QVBoxLayout(aba);
    for (const TRecursoEstoque& r : TdmUsuariosEstoque::RecursosEstoque()) {
        auto* c = NovoWidget<QCheckBox>(aba, r.Objeto);
        c->setText(QString::fromUtf8(r.Legenda));
        chkRecursos.insert(r.Nome, c);
        l->addWidget(c);
    }
    l->addStretch();
    btnGravarRecursos = NovoWidget<QPushButton>(aba, "btnGravarRecursos");
    btnGravarRecursos->setText(QStringLiteral("Gravar recursos"));
    l->addWidget(btnGravarRecursos, 0, Qt::AlignRight);
    connect(btnGravarRecursos, &QPushButton::clicked, this, &TfrmCadUsuario::btnGravarRecursosClick);
    return aba;
}

void TfrmCadUsuario::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown again. The users are opened on the first
    // one only, so the current user is kept later on.
    if (fMostrado)
        return;
    fMostrado = true;
    ExecutaAcaoDataset([this] { dmUsuariosEstoque->AbreUsuarios(); });
    // Loads the tab in view even if opening the users brought no scroll event.
    abaMudou();
}

// Callers take 0 to mean that there is no current user.
qint64 TfrmCadUsuario::UsuarioAtual() const
{
    return dmUsuariosEstoque->dmUsuarios->UsuarioAtual();
}

// Loads only the tab in view; the other one is read when it is chosen. Since every load replaces
// the marks, those not yet written are lost on a change of tab or user.
void TfrmCadUsuario::abaMudou()
{
    if (pgcUsuario->currentWidget() == tsAcessos && gAdministrador)
        AbreAcessos();
    else if (pgcUsuario->currentWidget() == tsRecursos)
        AbreRecursos();
}

// Passes both texts on at each keystroke, even while they still differ. Nothing is compared here.
void TfrmCadUsuario::senhaDigitada()
{
    ExecutaAcaoDataset([this] { dmUsuariosEstoque->dmUsuarios->SenhasDigitadas(edtSenha->text(), EdtConfirmaSenha->text()); });
}

void TfrmCadUsuario::AbreAcessos()
{
    const qint64 usuario = UsuarioAtual();
    // Without a user the tree gets an empty set, which clears the marks of the user shown before.
    ExecutaAcaoDataset([&] { tvMenus->Carrega(usuario ? dmUsuariosEstoque->Direitos(usuario) : QSet<int>{}); });
}

void TfrmCadUsuario::AbreRecursos()
{
    const qint64 usuario = UsuarioAtual();
    QHash<TConfigNome, bool> valores;
    if (usuario)
        ExecutaAcaoDataset([&] { valores = dmUsuariosEstoque->Recursos(usuario); });
    // value() gives false for a setting that is not in the hash. With no user, or after a failed
    // read, the hash is empty and the boxes are all unticked.
    for (auto it = chkRecursos.cbegin(); it != chkRecursos.cend(); ++it)
        it.value()->setChecked(valores.value(TConfigNome(it.key())));
}

void TfrmCadUsuario::btnGravarDireitosClick()
{
    const qint64 usuario = UsuarioAtual();
    if (!usuario)
        return;
    // Keeps the afterScroll handler from reloading the tree until the write is over.
    fGravando = true;
    const bool ok = ExecutaAcaoDataset([&] { dmUsuariosEstoque->GravaDireitos(usuario, tvMenus->Marcados()); });
    fGravando = false;
    if (ok)
        Informa(QStringLiteral("Acessos gravados com sucesso!"));
    else
        AbreAcessos(); // the marks show what is stored
}

void TfrmCadUsuario::btnGravarRecursosClick()
{
    const qint64 usuario = UsuarioAtual();
    if (!usuario)
        return;
    // Unticked boxes are sent too, with false, so a switch that was on can be turned off.
    QHash<TConfigNome, bool> valores;
    for (auto it = chkRecursos.cbegin(); it != chkRecursos.cend(); ++it)
        valores.insert(TConfigNome(it.key()), it.value()->isChecked());
    // The success message is reached only if GravaRecursos returns. The first handler shows the
    // exception's own text as a plain warning, and other standard exceptions are reported under a
    // title. In both cases the boxes keep what the user ticked, so the save can be tried again.
    try {
        dmUsuariosEstoque->GravaRecursos(usuario, valores);
        Informa(QStringLiteral("Recursos gravados com sucesso"));
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Definição de vínculos de usuário"), e);
    }
}
