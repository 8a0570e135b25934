/*
 * Edits two sets of settings in one window: local ones kept in an ini file and shared ones kept in
 * the database. The constructor builds four tabs, and caixa and numero register each database
 * option under its name in Caixas and Numeros. CarregaOpcoes fills the widgets on the first show;
 * btnSalvarClick walks the same maps to collect the values, checks them, writes both sets and
 * recalculates the customer and bank records if a flag in dmConfigura asks for it. The two rule
 * grids work directly on queries of dmConfigura.
 */
#include "Configura.h"

#include "AcaoDataset.h"
#include "AguardeProgresso.h"
#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "Query.h"
#include "VarGlobais.h"
#include "dmConfigura.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace corvane::db;

TFrmConfigura* FrmConfigura = nullptr;

namespace {

QLineEdit* edit(QWidget* dono, const char* nome)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

} // namespace

TFrmConfigura::TFrmConfigura(QWidget* AOwner, const QString& ArquivoIniLocal)
    : QWidget(AOwner)
    , fIni(ArquivoIniLocal.isEmpty() ? ArquivoIni() : ArquivoIniLocal)
{
    setObjectName(QStringLiteral("FrmConfigura"));
    setWindowTitle(QStringLiteral("Configurações"));
    // Without this flag a form with an owner would be drawn inside it instead of as its own
    // window.
    setWindowFlag(Qt::Window, true);
    resize(860, 620);
    FrmConfigura = this;
    // Must exist before the tabs are built, because grade takes its queries from it.
    dmConfigura = new TdmConfigura(dmConexoes->MyConnection1(), this);

    auto* layout = new QVBoxLayout(this);
    pgcConfig = new QTabWidget(this);
    pgcConfig->setObjectName(QStringLiteral("pgcConfig"));
    pgcConfig->addTab(criaGeral(), QStringLiteral("Geral"));
    pgcConfig->addTab(criaCliente(), QStringLiteral("Cliente"));
    pgcConfig->addTab(criaBanco(), QStringLiteral("Banco"));
    pgcConfig->addTab(criaSistema(), QStringLiteral("Sistema"));
    layout->addWidget(pgcConfig, 1);
    auto* botoes = new QHBoxLayout;
    btnSalvar = new QPushButton(QStringLiteral("Salvar Configurações"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TFrmConfigura::btnSalvarClick);
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
}

TFrmConfigura::~TFrmConfigura()
{
    // Another instance may have replaced the global pointer since, so it is cleared only if it is
    // still this one.
    if (FrmConfigura == this)
        FrmConfigura = nullptr;
}

// The option name is the key in Caixas, so creating the box here is enough for it to be loaded and
// saved. For example, "BANCOOBRIGATORIO" gives a widget named chkBANCOOBRIGATORIO. Names must be
// unique: a repeated one would replace the earlier box in the map, and that box would no longer be
// loaded or saved.
QCheckBox* TFrmConfigura::caixa(QWidget* dono, const char* opcao, const QString& legenda)
{
    auto* c = new QCheckBox(legenda, dono);
    c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(opcao));
    Caixas.insert(QString::fromLatin1(opcao), c);
    return c;
}

QLineEdit* TFrmConfigura::numero(QWidget* dono, const char* opcao)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(opcao));
    // The pattern admits digits only, but also the empty text, so an acceptable field may still be
    // blank; btnSalvarClick tests for that separately.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(60);
    Numeros.insert(QString::fromLatin1(opcao), e);
    return e;
}

// Builds either rule grid from its query. The handler on afterOpen is attached while the form is
// being constructed, ahead of the AbreRegras call in CarregaOpcoes, so the labels are in place
// once the data is shown. It asks both queries for BLOQEFET, although only the customer grid has
// that column.
QTableView* TFrmConfigura::grade(QWidget* dono, const char* nome, bool cliente)
{
    Query* q = cliente ? dmConfigura->qryCmpCliente : dmConfigura->qryCmpBanco;
    q->afterOpen += [](Dataset& ds) {
        ds.field(QStringLiteral("DESCCAMPO")).setDisplayLabel(QStringLiteral("Campo")).setReadOnly(true);
        ds.field(QStringLiteral("OBRIGATORIO")).setDisplayLabel(QStringLiteral("Obrigatório"));
        ds.field(QStringLiteral("BLOQPOST")).setDisplayLabel(QStringLiteral("Bloq. Gravação"));
        ds.field(QStringLiteral("BLOQEFET")).setDisplayLabel(QStringLiteral("Bloq. já cliente"));
    };
    // The form owns the model because a QTableView does not take ownership of the one it is given.
    auto* modelo = new DatasetModel(q, this);
    QStringList colunas{QStringLiteral("DESCCAMPO"), QStringLiteral("OBRIGATORIO"), QStringLiteral("BLOQPOST")};
    if (cliente)
        colunas << QStringLiteral("BLOQEFET");
    modelo->setColumns(colunas);
    // mid(1) skips DESCCAMPO, the description; the remaining columns are shown as check boxes over
    // the values 1 and 0.
    for (const QString& c : colunas.mid(1))
        modelo->setCheckColumn(c, 1, 0);
    modelo->setErrorHandler([](const std::exception& e) { MostraErroGrade(e); });
    auto* g = new QTableView(dono);
    g->setObjectName(QString::fromLatin1(nome));
    g->setModel(modelo);
    g->verticalHeader()->setVisible(false);
    return g;
}

// The widgets of this tab are not entered in Caixas or Numeros. All but edCaminhoServidor belong
// to the ini file and travel through TOpcoesLocais; the server path is a database option that the
// load and the save handle by name.
QWidget* TFrmConfigura::criaGeral()
{
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    rbLocal = new QRadioButton(QStringLiteral("Gravação e Visualização Local"), aba);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbFtp = new QRadioButton(QStringLiteral("Utilizar Servidor FTP"), aba);
    rbFtp->setObjectName(QStringLiteral("rbFtp"));
    gbLocal = new QGroupBox(QStringLiteral("Pasta para armazenamento local ou rede"), aba);
    auto* ll = new QHBoxLayout(gbLocal);
    edCaminho = edit(gbLocal, "edCaminho");
    auto* escolhe = new QToolButton(gbLocal);
    escolhe->setText(QStringLiteral("..."));
    ll->addWidget(new QLabel(QStringLiteral("Caminho: "), gbLocal));
    ll->addWidget(edCaminho, 1);
    ll->addWidget(escolhe);
    // Cancelling the dialog gives an empty string, which must not wipe the current path.
    connect(escolhe, &QToolButton::clicked, this, [this] {
        const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Caminho"), edCaminho->text());
        if (!pasta.isEmpty())
            edCaminho->setText(pasta);
    });
    gbFtp = new QGroupBox(QStringLiteral("Configurações de FTP"), aba);
    auto* lf = new QFormLayout(gbFtp);
    edServidor = edit(gbFtp, "edServidor");
    edUsuario = edit(gbFtp, "edUsuario");
    edSenha = edit(gbFtp, "edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    lf->addRow(QStringLiteral("Servidor: "), edServidor);
    lf->addRow(QStringLiteral("Usuáro: "), edUsuario);
    lf->addRow(QStringLiteral("Senha: "), edSenha);
    edSite = edit(aba, "edSite");
    chkRedeExt = new QCheckBox(QStringLiteral("Este computador se conecta através de rede externa"), aba);
    chkRedeExt->setObjectName(QStringLiteral("chkRedeExt"));
    edCamRedeExt = edit(aba, "edCamRedeExt");
    auto* servidor = new QGroupBox(QStringLiteral("Caminho do Servidor do Corvane"), aba);
    auto* ls = new QHBoxLayout(servidor);
    edCaminhoServidor = edit(servidor, "edCaminhoServidor");
    ls->addWidget(edCaminhoServidor);

    l->addWidget(rbLocal);
    l->addWidget(gbLocal);
    l->addWidget(rbFtp);
    l->addWidget(gbFtp);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Endereço HTTP: "), edSite);
    f->addRow(chkRedeExt);
    f->addRow(QStringLiteral("Caminho da rede externa"), edCamRedeExt);
    l->addLayout(f);
    l->addWidget(servidor);
    l->addStretch();
    // The radio buttons share a parent, so checking one unchecks the other. Both signals lead to
    // modoFotos, which may run twice per change with the same final result.
    connect(rbLocal, &QRadioButton::toggled, this, &TFrmConfigura::modoFotos);
    connect(rbFtp, &QRadioButton::toggled, this, &TFrmConfigura::modoFotos);
    return aba;
}

// The strings given to caixa are the keys of the database options, so renaming one cuts the box
// off from its stored value.
QWidget* TFrmConfigura::criaCliente()
{
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    l->addWidget(caixa(aba, "GRAVACLIENTESEMCNPJ",
                       QStringLiteral("Não permitir cadastro caso o CPF / CNPJ não esteja preenchido")));
    l->addWidget(caixa(aba, "NAOGRAVACNPJREPETIDO",
                       QStringLiteral("Não permitir cadastro de um mesmo CPF / CNPJ duas vezes")));
    grdCmpCliente = grade(aba, "grdCmpCliente", true);
    l->addWidget(grdCmpCliente, 1);
    return aba;
}

QWidget* TFrmConfigura::criaBanco()
{
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    l->addWidget(caixa(aba, "BANCOOBRIGATORIO", QStringLiteral("Obrigatório cadastrar banco para cliente")));
    grdCmpBanco = grade(aba, "grdCmpBanco", false);
    l->addWidget(grdCmpBanco, 1);
    return aba;
}

// Lays out the system options; a number that belongs to a sentence sits in the same row as its
// text. Numbers created by numero are loaded and saved apart from the box beside them, so
// DIASVISCLIENTEQUENTE is kept even when OBRIGAVISCLIENTEQUENTE is unchecked.
QWidget* TFrmConfigura::criaSistema()
{
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    l->addWidget(caixa(aba, "AGENDAAUTOMATICODIAS",
                       QStringLiteral("Durante a baixa de apontamento, obrigar a criação de um novo apontamento caso o "
                                      "cliente possua período em dias para reagendamento")));
    auto* quente = new QHBoxLayout;
    quente->addWidget(caixa(aba, "OBRIGAVISCLIENTEQUENTE", QStringLiteral("Obrigar novo apontamento após ")));
    quente->addWidget(numero(aba, "DIASVISCLIENTEQUENTE"));
    quente->addWidget(new QLabel(QStringLiteral("dias caso a temperatura do cliente esteja quente"), aba));
    quente->addStretch();
    l->addLayout(quente);
    l->addWidget(caixa(aba, "DESPVENDEDORCIDADE",
                       QStringLiteral("No Controle de Despesas, trazer apenas cidades onde o vendedor atua")));
    l->addWidget(caixa(aba, "PEDIDOVENDAMANUAL", QStringLiteral("Utilizar numeração manual no Pedido de Venda")));
    l->addWidget(caixa(aba, "CONTROLAESTOQUE",
                       QStringLiteral("Controlar e gerar acompanhamentos de estoque no Pedido de Venda")));
    l->addWidget(caixa(aba, "CONTROLAAPROVAVISITA", QStringLiteral("Controla aprovação de visitas")));
    auto* nps = new QHBoxLayout;
    nps->addWidget(caixa(aba, "UTILIZANPS", QStringLiteral("Calcula o Índice de Satisfação utilizando a métrica NPS")));
    lblNps = new QLabel(QStringLiteral("<a href=\"nps\">(Net Promoter Score)</a>"), aba);
    lblNps->setObjectName(QStringLiteral("lblNps"));
    nps->addWidget(lblNps);
    nps->addStretch();
    l->addLayout(nps);
    auto* sinc = new QHBoxLayout;
    sinc->addWidget(new QLabel(QStringLiteral("Alertar usuário offline sobre necessidade de sincronização após"), aba));
    sinc->addWidget(numero(aba, "DIASSINC"));
    sinc->addWidget(new QLabel(QStringLiteral("dias"), aba));
    sinc->addStretch();
    l->addLayout(sinc);
    auto* retro = new QHBoxLayout;
    retro->addWidget(numero(aba, "DIASRETROGO"));
    retro->addWidget(new QLabel(QStringLiteral("dias retroativos para data de pesquisa do Gerente Online"), aba));
    retro->addStretch();
    l->addLayout(retro);
    l->addStretch();

    // The href "nps" only makes the label clickable; the address to open is read from the
    // configuration at the click, and nothing happens if it is empty.
    connect(lblNps, &QLabel::linkActivated, this, [] {
        const QString endereco = dmConexoes->DefineConfiguracao(TdmConfigura::EnderecoNPS());
        if (!endereco.isEmpty())
            AbreUrl(QUrl(endereco));
    });
    // The clicked signal comes from the user and not from setChecked, so loading a stored value
    // does not raise the warning; MostraAlertas guards against it as well. Unchecking the box
    // shows nothing.
    connect(Caixas.value(QStringLiteral("PEDIDOVENDAMANUAL")), &QCheckBox::clicked, this, [this](bool marcado) {
        if (MostraAlertas && marcado)
            MostraMemoMensagem(
                QStringLiteral("ATENÇÃO!"),
                QStringLiteral("   Esta configuração é recomendada APENAS se ainda não existirem pedidos de venda gravados!\n"
                               "   Caso existam pedidos de venda, deverá ser anotado o número do último pedido e a "
                               "numeração manual deverá seguir após esse número.\n"
                               "   A numeração do pedido de venda não poderá conter letras bem como caracteres especiais!"));
    });
    return aba;
}

// Only the group that matches the chosen radio button is enabled. The disabled group keeps its
// text, and btnSalvarClick still passes it on.
void TFrmConfigura::modoFotos()
{
    gbLocal->setEnabled(rbLocal->isChecked());
    gbFtp->setEnabled(rbFtp->isChecked());
}

void TFrmConfigura::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The options load only on the first show; hiding and showing the window again keeps what was
    // typed. The flag is set before the load so that another show event during it cannot start a
    // second one.
    if (fMostrado)
        return;
    fMostrado = true;
    ExecutaAcaoDataset([this] { CarregaOpcoes(); });
}

void TFrmConfigura::CarregaOpcoes()
{
    // Alerts stay off until the widgets hold the stored values.
    MostraAlertas = false;
    dmConfigura->AbreRegras();
    // Section 0 must exist before its resize mode can be set, so a model without columns is
    // skipped.
    for (QTableView* g : {grdCmpCliente, grdCmpBanco})
        if (g->model()->columnCount() > 0)
            g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const TOpcoesLocais o = TdmConfigura::LeOpcoesLocais(fIni);
    (o.UsaLoc ? rbLocal : rbFtp)->setChecked(true);
    // A radio button that is already in the wanted state emits no toggled signal, so the groups
    // are refreshed explicitly.
    modoFotos();
    edCaminho->setText(o.CaminhoLoc);
    edServidor->setText(o.ServerName);
    edUsuario->setText(o.ServU);
    // The stored password is not put in the field; a placeholder only tells that one exists. A
    // field left alone therefore reaches btnSalvarClick as empty text.
    edSenha->clear();
    edSenha->setPlaceholderText(o.TemPwss ? QStringLiteral("(gravada)") : QString());
    edSite->setText(o.Site);
    chkRedeExt->setChecked(o.RedeExt);
    edCamRedeExt->setText(o.CamRedeExt);

    // An option missing from the result yields an empty string: a number field is then left blank,
    // and a box gets whatever TextoParaBooleano makes of empty text.
    const QHash<QString, QString> valores = dmConfigura->LeOpcoesBanco();
    for (auto it = Caixas.cbegin(); it != Caixas.cend(); ++it)
        it.value()->setChecked(TdmConfigura::TextoParaBooleano(valores.value(it.key())));
    for (auto it = Numeros.cbegin(); it != Numeros.cend(); ++it)
        it.value()->setText(valores.value(it.key()));
    edCaminhoServidor->setText(valores.value(QStringLiteral("CAMINHOSERVERCORVANE")));
    // Cleared after the load so that a flag found set at saving time was raised afterwards; only
    // then does btnSalvarClick run the matching recalculation.
    dmConfigura->AtualizarPendenciaCliente = false;
    dmConfigura->AtualizarPendenciaClienteBanco = false;
    MostraAlertas = true;
}

void TFrmConfigura::btnSalvarClick()
{
    // The recalculation pumps events while it runs, so a second save could arrive in the middle of
    // it; it is ignored.
    if (dmConfigura->Atualizando())
        return;
    // Everything is gathered as text under the option names, boxes as "True" or "False", so
    // validation and writing work on the same set of values.
    QHash<QString, QString> valores;
    for (auto it = Caixas.cbegin(); it != Caixas.cend(); ++it)
        valores.insert(it.key(), it.value()->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    for (auto it = Numeros.cbegin(); it != Numeros.cend(); ++it)
        valores.insert(it.key(), it.value()->text());
    valores.insert(QStringLiteral("CAMINHOSERVERCORVANE"), edCaminhoServidor->text());
    // Validation comes before any write, so rejected values leave both the ini file and the
    // database as they were.
    try {
        TdmConfigura::ValidaOpcoesBanco(valores);
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
        // Focus goes to the first number field, in map order, that is blank or not numeric. The
        // blank test is needed because the validator accepts empty text. If no field qualifies,
        // the focus stays where it is.
        for (QLineEdit* n : std::as_const(Numeros))
            if (!n->hasAcceptableInput() || n->text().isEmpty()) {
                n->setFocus();
                break;
            }
        return;
    }

    // -1 means that the recalculation did not run, while 0 means that it ran and changed nothing;
    // the messages at the end depend on this difference.
    int clientes = -1;
    int bancos = -1;
    const bool ok = ExecutaAcaoDataset([&] {
        // Both grids are settled before anything is written and before the pendency flags are read
        // below; an exception here skips all the later steps.
        dmConfigura->qryCmpCliente->checkBrowseMode();
        dmConfigura->qryCmpBanco->checkBrowseMode();
        TOpcoesLocais o;
        o.UsaLoc = rbLocal->isChecked();
        o.CaminhoLoc = edCaminho->text();
        o.ServerName = edServidor->text();
        o.ServU = edUsuario->text();
        o.Pwss = edSenha->text();
        o.Site = edSite->text();
        o.RedeExt = chkRedeExt->isChecked();
        o.CamRedeExt = edCamRedeExt->text();
        TdmConfigura::GravaOpcoesLocais(fIni, o);
        dmConfigura->GravaOpcoesBanco(valores);

        // Runs one recalculation with a progress window and returns its count. The routine is a
        // pointer to a member of TdmConfigura that takes a progress callback, so both
        // recalculations share this code.
        const auto recalcula = [this](const QString& texto, auto rotina) {
            auto* progresso = new TFrmAguardeProgresso(texto, 1, 0);
            progresso->show();
            btnSalvar->setEnabled(false);
            // The destructor removes the progress window and enables the button on return and on
            // an exception alike. It runs after the returned call has finished, so the callback
            // can use the window throughout.
            const struct Fim {
                TFrmAguardeProgresso* p;
                QPushButton* b;
                ~Fim() { delete p; b->setEnabled(true); }
            } fim{progresso, btnSalvar};
            return (dmConfigura->*rotina)([progresso](int atual, int total) {
                progresso->Progresso->setMaximum(total);
                progresso->AlimentaBarraProgresso(atual);
                // Lets the windows repaint while holding back mouse and keyboard input, so the
                // user cannot act on the form halfway through.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        };
        if (dmConfigura->AtualizarPendenciaCliente)
            clientes = recalcula(QStringLiteral("Atualizando cadastro de clientes..."), &TdmConfigura::AtualizaCadastroCliente);
        if (dmConfigura->AtualizarPendenciaClienteBanco)
            bancos = recalcula(QStringLiteral("Atualizando cadastro de bancos..."), &TdmConfigura::AtualizaCadastroClienteBanco);
    });
    // After a failure the window stays open with the values still in the widgets, ready for
    // another attempt.
    if (!ok)
        return;
    // With clientes = 12 and bancos = -1 the message has one line, for 12 customers; with 0 and 3
    // it has two, the first reporting 0. The notice about restarting appears only if at least one
    // recalculation ran.
    if (clientes >= 0 || bancos >= 0) {
        QStringList alterados;
        if (clientes >= 0)
            alterados << QStringLiteral("%1 cadastro(s) de cliente com a pendência alterada").arg(clientes);
        if (bancos >= 0)
            alterados << QStringLiteral("%1 cadastro(s) de banco com a pendência alterada").arg(bancos);
        Informa(alterados.join(QLatin1Char('\n')));
        Informa(QStringLiteral("É necessário sair do sistema e entrar novamente para que as alterações sejam validadas"));
    }
    close();
}
