/*
 * Checks what the main form offers the logged-in user: actions and menus by rights, offline setup
 * and company segment, then the status bar, the shared look-ups, the picture folders and the
 * change of user. A test sets the session with entra before it builds the form, because the form
 * works from those globals as it is built. The login window of a switch is modal, so its handler
 * is put in place with quandoModal before the button is pressed. The rows of TABLOGACESSO show
 * whose session is open, and the fault tests break the switch at a named step to see which user
 * remains.
 */
#include "MenuFixture.h"

#include "Menu.h"
#include "ConfiguracaoIni.h"
#include "AlteraSenha.h"
#include "Login.h"
#include "Query.h"
#include "dmConsGerais.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using corvane::db::Query;

namespace {

// A QSet has no fixed order; sorting makes two sets comparable as lists and easy to read when a
// check fails.
QStringList nomes(const QSet<QString>& conjunto)
{
    QStringList l(conjunto.begin(), conjunto.end());
    l.sort();
    return l;
}

// Qt also disables an action when it is made invisible, so an action hidden by the company's
// segment is missing here even if the user has the right to it.
QSet<QString> acoesHabilitadas(const TFrmMenu& menu)
{
    QSet<QString> s;
    for (QAction* a : menu.ActionList())
        if (a->isEnabled())
            s << a->objectName();
    return s;
}

// The name is read from the menu behind the item, so each enabled item of the bar must have one.
QSet<QString> menusHabilitados(const TFrmMenu& menu)
{
    QSet<QString> s;
    for (QAction* item : menu.MainMenu1->actions())
        if (item->isEnabled())
            s << item->menu()->objectName();
    return s;
}

// Actions whose windows exist: the ones an administrator gets.
QSet<QString> acoesComJanela()
{
    // An entry opens its window through a routine or through a factory, depending on its mode. One
    // whose pointer for that mode is null has nothing to open yet, and not even an administrator
    // gets it.
    QSet<QString> s;
    for (const TEntradaAcao& e : EntradasAcoes())
        if (e.Modo == TModoAbertura::Rotina ? e.Rotina != nullptr : e.Fabrica != nullptr)
            s << QString::fromLatin1(e.Nome);
    return s;
}

// Finds an item by the exact caption the user reads, which can differ from that of its action. The
// result is null when no item has it, so callers assert on it first.
QAction* item(const TFrmMenu& menu, const char* nomeMenu, const QString& legenda)
{
    for (QAction* a : menu.Menu(nomeMenu)->actions())
        if (a->text() == legenda)
            return a;
    return nullptr;
}

// ---- rights ----

struct CasoDireitos {
    const char* nome;
    bool administrador;
    // These become the full set of rights of user 3 for the case.
    QList<int> codlibs;
    QStringList acoes; // enabled actions; {"*"}: every action whose window exists
    QStringList menus; // enabled top-level menus; {"*"}: all
};

class DireitosTest : public MenuTest, public ::testing::WithParamInterface<CasoDireitos> {};

TEST_P(DireitosTest, ActionsAndTopMenusFollowTheRightCodes)
{
    const CasoDireitos& caso = GetParam();
    exec("DELETE FROM TABUSUDIREITOS WHERE CODUSU = 3");
    for (int codlib : caso.codlibs)
        exec(QStringLiteral("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (3, %1)").arg(codlib));
    // The table says that user 3 is no administrator; the case's flag goes only into the session,
    // so the administrator cases hold only if the form goes by the session.
    entra(3, "NINGUEM", caso.administrador, 20);

    TFrmMenu menu;

    // The star stands for what an administrator gets. Hidden actions are then taken off: in
    // company 20, of segment 1, actOpenCultura is one of them.
    QSet<QString> esperadas = caso.acoes == QStringList{"*"} ? acoesComJanela()
                                                             : QSet<QString>(caso.acoes.begin(), caso.acoes.end());
    // the company's segment hides some whatever the rights (SegmentoTest)
    for (QAction* a : menu.ActionList())
        if (!a->isVisible())
            esperadas.remove(a->objectName());
    EXPECT_EQ(nomes(acoesHabilitadas(menu)), nomes(esperadas));
    QSet<QString> menus(caso.menus.begin(), caso.menus.end());
    if (caso.menus == QStringList{"*"})
        menus = {"Cadastros1", "Lancamentos1", "Consultas1", "Relatorios1", "Uteis1", "Sobre1"};
    EXPECT_EQ(nomes(menusHabilitados(menu)), nomes(menus));

    // buttons bound to actions follow them; the exit button is always there
    auto* troca = menu.findChild<QToolButton*>("SpeedButton4");
    auto* clientes = menu.findChild<QToolButton*>("btnclientes");
    // Compared with the action rather than with a fixed value, so the check holds for each case
    // whatever its rights.
    EXPECT_EQ(troca->isEnabled(), menu.Acao("actTrocarUsuario")->isEnabled());
    EXPECT_EQ(clientes->isEnabled(), menu.Acao("actOpenCliente")->isEnabled());
    EXPECT_TRUE(menu.findChild<QToolButton*>("BtnSaida")->isEnabled());
}

// Code 48 enables the password action but not the Uteis1 menu that holds it; a menu needs its own
// code, such as 1004. Code 27 belongs to a window that does not exist yet and changes nothing. The
// switch is enabled with no rights at all, so code 33 adds nothing to it.
INSTANTIATE_TEST_SUITE_P(
    Casos, DireitosTest,
    ::testing::Values(CasoDireitos{"SemDireitos", false, {}, {"actTrocarUsuario"}, {}},
                      CasoDireitos{"Administrador", true, {}, {"*"}, {"*"}},
                      CasoDireitos{"AdministradorComQualquerLinha", true, {48}, {"*"}, {"*"}},
                      CasoDireitos{"UmCodigo", false, {48}, {"actOpenAlterarSenha", "actTrocarUsuario"}, {}},
                      CasoDireitos{"CodigoDeMenu", false, {1004}, {"actTrocarUsuario"}, {"Uteis1"}},
                      CasoDireitos{"CodigoDeJanelaAindaInexistente", false, {27}, {"actTrocarUsuario"}, {}},
                      CasoDireitos{"CodigoDaTroca", false, {33, 1005}, {"actTrocarUsuario"}, {"Sobre1"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- offline and segment ----

struct CasoOffline {
    const char* nome;
    const char* utiliza;
    const char* terminal;
    int codTerminal; // row of this database's serial in TABTERMINAL; 0: none
    // Whether the central-only items are expected to be hidden.
    bool oculta;
};

class OfflineTest : public MenuTest, public ::testing::WithParamInterface<CasoOffline> {};

TEST_P(OfflineTest, CentralOnlyItemsAreHiddenOnATerminalsDatabase)
{
    const CasoOffline& caso = GetParam();
    const QString serial = QStringLiteral("0000ABCD");
    // An update, so it relies on the configuration row being in the table already.
    exec(QStringLiteral("UPDATE TABCFGOFFLINE SET UTILOFFLINE = '%1', TERMINAL = '%2'").arg(caso.utiliza, caso.terminal));
    if (caso.codTerminal)
        exec(QStringLiteral("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (%1, '%2')").arg(caso.codTerminal).arg(serial));
    // SetUp connected without a serial. The module is made anew with the serial that TABTERMINAL
    // names, after the rows are in place and before the form is built.
    conecta(serial);
    entra(1, "ADMIN", true, 20);

    TFrmMenu menu;

    EXPECT_EQ(menu.Menu("Operacional1")->menuAction()->isVisible(), !caso.oculta);
    EXPECT_EQ(menu.Acao("actMetaVenda")->isVisible(), !caso.oculta);
    QAction* administrador = menu.findChild<QAction*>("Administrador1");
    ASSERT_NE(administrador, nullptr);
    EXPECT_EQ(administrador->isVisible(), !caso.oculta);
    // The menu item is a QAction of its own; AcaoDoItem leads from it to the action it runs.
    EXPECT_EQ(TFrmMenu::AcaoDoItem(administrador), menu.Acao("actConfiguracoes"));
    // A menu that must stay visible in the three cases, so that hiding everything would not pass.
    EXPECT_TRUE(menu.Menu("Geral1")->menuAction()->isVisible());
}

// Hidden items are expected only where both flags are S and the serial has a terminal row. The
// central server also uses the offline module, but its TERMINAL flag is N and it keeps the full
// menu.
INSTANTIATE_TEST_SUITE_P(Casos, OfflineTest,
                         ::testing::Values(CasoOffline{"LaptopDoTerminal2", "S", "S", 2, true},
                                           CasoOffline{"ServidorCentral", "S", "N", 0, false},
                                           CasoOffline{"SemModuloOffline", "N", "N", 0, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

struct CasoSegmento {
    const char* nome;
    int empresa; // chosen at login
    bool mostra;
};

class SegmentoTest : public MenuTest, public ::testing::WithParamInterface<CasoSegmento> {};

TEST_P(SegmentoTest, CropsAndPropertiesOnlyForFarmImplements)
{
    entra(1, "ADMIN", true, GetParam().empresa);
    TFrmMenu menu;
    EXPECT_EQ(menu.Acao("actOpenCultura")->isVisible(), GetParam().mostra);
    EXPECT_EQ(menu.Acao("actOpenPropriedades")->isVisible(), GetParam().mostra);
    // The item in the menu must disappear along with the action, or the user would still see an
    // entry for it.
    QAction* cultura = item(menu, "Geral1", "Cultura");
    ASSERT_NE(cultura, nullptr);
    EXPECT_EQ(cultura->isVisible(), GetParam().mostra);
}

// ADMIN's company list starts with 10 (segment 3): the company chosen at login decides.
INSTANTIATE_TEST_SUITE_P(Casos, SegmentoTest,
                         ::testing::Values(CasoSegmento{"Segmento3", 10, true},
                                           CasoSegmento{"OutroSegmentoMesmoComOPrimeiroDaLista3", 20, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- window, menus and opening ----

TEST_F(MenuTest, WindowShowsTheUserTheServerAndTheDatabase)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    EXPECT_EQ(menu.windowTitle(), "Corvane - Sistema de apoio a vendas");
    EXPECT_EQ(menu.stbUsuario->text(), "Usuário: RESTRITO");
    EXPECT_EQ(menu.stbHost->text(), "Host: 127.0.0.1");
    EXPECT_EQ(menu.stbDatabase->text(), "Database: " + database->name());

    // This user has none of the top-level menus enabled, yet the six are listed: missing rights
    // disable a menu and do not remove it.
    QStringList topo;
    for (QAction* a : menu.MainMenu1->actions())
        topo << a->text();
    EXPECT_EQ(topo, QStringList({"Cadastros", "Lançamentos", "Consultas", "Relatórios", "Úteis", "Sobre"}));
    QStringList uteis;
    for (QAction* a : menu.Menu("Uteis1")->actions())
        uteis << a->text();
    EXPECT_EQ(uteis, QStringList({"Alterar Senha do Usuário", "Backup", "Configurações", "Suporte"}));
}

TEST_F(MenuTest, ItemWithItsOwnCaptionRunsAndFollowsItsAction)
{
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    QAction* cidades = item(menu, "Geral1", "Cidades");
    ASSERT_NE(cidades, nullptr);
    QAction* acao = menu.Acao("actOpenCidade");
    EXPECT_EQ(TFrmMenu::AcaoDoItem(cidades), acao);
    EXPECT_EQ(TagDe(cidades), 3);
    EXPECT_EQ(acao->shortcut(), QKeySequence(Qt::Key_F2));

    // Enabled by hand, so the test does not depend on rights; the item has to follow in both
    // directions.
    acao->setEnabled(true);
    EXPECT_TRUE(cidades->isEnabled());
    QSignalSpy disparos(acao, &QAction::triggered);
    cidades->trigger();
    // Choosing the item must fire the action exactly once; a second signal would mean that the
    // item is connected twice.
    EXPECT_EQ(disparos.count(), 1);
    acao->setEnabled(false);
    EXPECT_FALSE(cidades->isEnabled());
}

TEST_F(MenuTest, WindowOpenedOnceIsShownAgainNotCreatedAgain)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    menu.show();
    menu.Acao("actOpenAlterarSenha")->trigger();
    // The QPointer would turn null if the first window were destroyed, so the later comparison
    // cannot be met by a new window in its place.
    QPointer<TFrmAlteraSenha> primeira = FrmAlteraSenha;
    ASSERT_TRUE(primeira);
    EXPECT_TRUE(primeira->isVisible());
    menu.Acao("actOpenAlterarSenha")->trigger();
    EXPECT_EQ(FrmAlteraSenha, primeira.data());
    // Counts the form's children, which would reveal a second window even if the global pointer
    // still named the first.
    EXPECT_EQ(menu.findChildren<TFrmAlteraSenha*>().size(), 1);
}


// ---- shared data modules and the company ----

TEST_F(MenuTest, MainFormCreatesTheLookupsItsRegistersReadAndFreesThem)
{
    // Null beforehand, so the module found later must come from the form.
    ASSERT_EQ(dmConsultasGerais, nullptr);
    entra(1, "ADMIN", true, 10);
    {
        // The inner block destroys the form, so that the check after it can see whether the module
        // went too.
        TFrmMenu menu;
        menu.show();
        ASSERT_NE(dmConsultasGerais, nullptr);
        EXPECT_TRUE(dmConsultasGerais->qryTipoContato->active());
        EXPECT_EQ(dmConsultasGerais->qryEmpresa->recordCount(), 2);
        // the two registers that read the shared look-ups while they are built
        menu.Acao("actOpenMotivoPerda")->trigger();
        // Set before the action is triggered, since a modal window keeps the call from returning
        // until it is closed.
        quandoModal<QDialog>([](QDialog* d) { d->reject(); });
        menu.Acao("actTipoContato")->trigger();
        EXPECT_TRUE(mensagens.records().isEmpty());
    }
    EXPECT_EQ(dmConsultasGerais, nullptr);
}

TEST_F(MenuTest, StatusBarShowsTheCompanyChosenAtLogin)
{
    entra(2, "RESTRITO", false, 20);
    TFrmMenu menu;
    EXPECT_EQ(menu.stbEmpresa->text(), "Empresa: Vendas");
    // The form is not shown in this test, so isVisible() would be false for every widget in it;
    // isVisibleTo() asks whether the label would show along with its bar.
    EXPECT_TRUE(menu.stbEmpresa->isVisibleTo(menu.Statusbar1));
}

TEST_F(MenuTest, PictureFoldersFromTheIniAndDownloadsClearedOnCloseUnlessKeptLocally)
{
    struct Caso { bool local; };
    for (const Caso c : {Caso{true}, Caso{false}}) {
        // The settings are saved before the form is built, because its constructor receives the
        // path of the file and the folders are checked right after.
        ConfiguracaoIni ini(escreveIni());
        ini.SetUsaLoc(c.local);
        ini.SetCaminhoLoc(dir.filePath("fotos"));
        ini.Grava();
        entra(1, "ADMIN", true, 10);
        auto* menu = new TFrmMenu(nullptr, ini.caminho());
        // With local pictures the folder is "fotos" in the test directory and the thumbnails go to
        // "fotos/tbs/"; otherwise both are below "pic" in the temporary folder. The closing slash
        // matters, because file names are appended directly.
        const QString esperada = c.local ? dir.filePath("fotos") + "/" : QDir(PastaTemp()).filePath("pic") + "/";
        EXPECT_EQ(gPastaFotos, esperada) << c.local;
        EXPECT_EQ(gPastaMiniaturas, esperada + "tbs/") << c.local;
        EXPECT_TRUE(QDir(gPastaMiniaturas).exists()) << c.local;
        // An empty file takes the place of a downloaded thumbnail; whether it is still there after
        // closing is what the two cases compare.
        QFile foto(gPastaMiniaturas + "1.jpg");
        ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
        foto.close();
        menu->show();
        mensagens.answer(true); // "Deseja realmente sair?"
        menu->close();
        delete menu;
        EXPECT_EQ(QFile::exists(gPastaMiniaturas + "1.jpg"), c.local) << c.local;
        // In the local case the file survives the form, so the test removes it itself.
        QFile::remove(gPastaMiniaturas + "1.jpg");
    }
}

// ---- user switch ----

class TrocaUsuarioTest : public MenuTest {
protected:
    // Logs in on the switch's login form as a user would: name, password, leaving the password
    // edit (which looks the user up and offers the companies), the Login button.
    static void entraComo(const QString& usuario, const QString& senha = Senha)
    {
        // Nothing is typed yet: the steps run when a login window appears, so this call has to
        // come before troca.
        quandoModal<TFrmLogin>([usuario, senha](TFrmLogin* login) {
            QTest::keyClicks(login->EdtUsuario, usuario);
            QTest::keyClicks(login->EdtSenha, senha);
            // Typed keys are sent straight to the edit and need no focus. The password edit is
            // given the focus first so that it has one to lose in the next line.
            login->EdtSenha->setFocus(Qt::OtherFocusReason);
            login->EdtUsuario->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(login->btLogin, Qt::LeftButton);
        });
    }
    static void cancela()
    {
        quandoModal<TFrmLogin>([](TFrmLogin* login) { QTest::mouseClick(login->btFechar, Qt::LeftButton); });
    }

    void troca(TFrmMenu& menu)
    {
        // Points the form at a file in the test folder before the login opens. The click returns
        // only after the login has closed and the switch is finished or given up.
        menu.ArquivoIniVersao = dir.filePath("Corvane.ini");
        QTest::mouseClick(menu.findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    }

    // A row without an end time is a session still in progress; together with linhasFechadas it
    // tells a closed session from one that was never recorded.
    int linhasAbertas(int codUsu) const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM TABLOGACESSO WHERE CODUSU = %1 AND HORASEC_FIM IS NULL")
                          .arg(codUsu))
            .toInt();
    }
    int linhasFechadas(int codUsu) const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM TABLOGACESSO WHERE CODUSU = %1 AND HORASEC_FIM IS NOT NULL")
                          .arg(codUsu))
            .toInt();
    }
};

// Stands for a register with unsaved changes whose user answers that the window must stay.
class JanelaComAlteracoes : public QWidget {
protected:
    // An ignored close event makes close() return false and leaves the window visible, and that is
    // what the switch has to notice.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST_F(TrocaUsuarioTest, FromAnAdministratorToARestrictedUser)
{
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    menu.show();
    menu.Acao("actOpenAlterarSenha")->trigger();
    QPointer<TFrmAlteraSenha> doAdministrador = FrmAlteraSenha;
    ASSERT_TRUE(doAdministrador && doAdministrador->isVisible());
    // entra only sets globals, so this open row was written by the form itself.
    ASSERT_EQ(linhasAbertas(1), 1);

    // Typed in lower case although the table has RESTRITO; the status text afterwards shows the
    // name as stored.
    entraComo("restrito");
    troca(menu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(gCodUsuario, 2);
    EXPECT_FALSE(gAdministrador);
    EXPECT_EQ(menu.stbUsuario->text(), "Usuário: RESTRITO");
    EXPECT_EQ(nomes(acoesHabilitadas(menu)), QStringList({"actOpenAlterarSenha", "actTrocarUsuario"}));
    EXPECT_TRUE(menusHabilitados(menu).isEmpty());
    // The window was opened with the administrator's rights, so it must be gone, not just hidden,
    // before the other user goes on.
    EXPECT_FALSE(doAdministrador) << "the administrator's window was left open for the new user";
    EXPECT_EQ(linhasAbertas(1), 0);
    EXPECT_EQ(linhasFechadas(1), 1);
    EXPECT_EQ(linhasAbertas(2), 1);
}

TEST_F(TrocaUsuarioTest, LookupsAreReopenedForTheNewUser)
{
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    menu.show();
    ASSERT_NE(dmConsultasGerais, nullptr);
    // Goes through the global pointer at each call, so it reads the look-ups in force at that
    // moment, even if the switch has replaced them. Sorting makes the query's order irrelevant.
    const auto empresas = [] {
        QList<int> codigos;
        Query* q = dmConsultasGerais->qryEmpresa;
        for (q->first(); !q->eof(); q->next())
            codigos << q->field("CODEMP").asInt();
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    };
    ASSERT_EQ(empresas(), QList<int>({10, 20}));

    entraComo("ninguem");
    troca(menu);

    EXPECT_EQ(gCodUsuario, 3);
    // User 3 belongs to company 20 only, so finding 10 here would mean that the administrator's
    // list was kept.
    EXPECT_EQ(empresas(), QList<int>({20}));
    EXPECT_EQ(nomes(acoesHabilitadas(menu)), QStringList({"actTrocarUsuario"}));
}

TEST_F(TrocaUsuarioTest, CancelledLoginKeepsTheUserRightsAndAccessLog)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    menu.show();
    const QSet<QString> antes = acoesHabilitadas(menu);

    cancela();
    troca(menu);

    EXPECT_EQ(gCodUsuario, 2);
    EXPECT_EQ(menu.stbUsuario->text(), "Usuário: RESTRITO");
    EXPECT_EQ(acoesHabilitadas(menu), antes);
    EXPECT_EQ(linhasAbertas(2), 1);
    // One open row and no closed one: the cancelled login neither ended the session nor began
    // another.
    EXPECT_EQ(linhasFechadas(2), 0);
}

TEST_F(TrocaUsuarioTest, WindowThatStaysOpenStopsTheSwitch)
{
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    menu.show();
    JanelaComAlteracoes cadastro;
    cadastro.show();
    const QSet<QString> antes = acoesHabilitadas(menu);

    // The login has a valid name and password, so the window that refuses to close is what stops
    // the switch.
    entraComo("restrito");
    troca(menu);

    EXPECT_TRUE(cadastro.isVisible());
    EXPECT_EQ(gCodUsuario, 1);
    EXPECT_TRUE(gAdministrador);
    EXPECT_EQ(gNomeUsuario, "ADMIN");
    EXPECT_EQ(menu.stbUsuario->text(), "Usuário: ADMIN");
    EXPECT_EQ(acoesHabilitadas(menu), antes);
    EXPECT_EQ(linhasAbertas(1), 1);
    EXPECT_EQ(linhasAbertas(2), 0);
}

TEST_F(TrocaUsuarioTest, UserWithoutCompanyLeavesThePreviousUserConnected)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    menu.show();

    // The password is right but user 4 has no company, so the attempt fails after the user is
    // recognised.
    entraComo("semempresa");
    troca(menu);

    EXPECT_EQ(gCodUsuario, 2);
    EXPECT_EQ(menu.stbUsuario->text(), "Usuário: RESTRITO");
    EXPECT_TRUE(dmConexoes->MyConnection1().isOpen());
    // Reading the rights again shows that the connection still serves queries, beyond merely being
    // reported as open.
    EXPECT_NO_THROW(menu.VerificaDireitosUsuario(gCodUsuario));
    EXPECT_TRUE(menu.Acao("actOpenAlterarSenha")->isEnabled());
}

// A fault at each step of the switch: before the new user is whole, the previous one stays with his
// rights, look-ups and access-log row; a fault in closing the previous row only writes the log; when
// even the previous look-ups cannot be reopened the program ends.
struct CasoFalhaTroca {
    // Compared with the name the form reports for a step, so the spelling must match exactly.
    const char* etapa;
    // Adds a second fault, when the form tries to bring back the previous user's look-ups.
    bool falhaAoRestaurar;
    // Who is left afterwards: the previous user, the new one, or nobody because the program ends.
    enum { Anterior, Nova, Encerra } fica;
};

class FalhaTrocaTest : public TrocaUsuarioTest, public ::testing::WithParamInterface<CasoFalhaTroca> {};

TEST_P(FalhaTrocaTest, SwitchIsAllOrNothing)
{
    const CasoFalhaTroca& c = GetParam();
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    menu.show();
    const QSet<QString> antes = acoesHabilitadas(menu);
    QStringList etapas;
    // The form calls this with the name of each step of the switch; throwing here makes the step
    // fail. The name is recorded before the throw, so the list includes the step that failed.
    menu.AntesDaEtapaDaTroca = [&](const QString& etapa) {
        etapas << etapa;
        if (etapa == QLatin1String(c.etapa) || (c.falhaAoRestaurar && etapa == "RestauraConsultasGerais"))
            throw std::runtime_error("falha injetada em " + etapa.toStdString());
    };
    QSignalSpy fechado(&menu, &TFrmMenu::Fechado);

    // User 3 differs from ADMIN in rights, companies and status text, so anything left over from a
    // half-made switch shows up in the checks.
    entraComo("ninguem");
    troca(menu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Makes sure that the fault was really injected: a step that is not reached would prove
    // nothing.
    EXPECT_TRUE(etapas.contains(QLatin1String(c.etapa))) << etapas.join(',').toStdString();
    const QList<Mensagem> erros = mensagens.ofKind(TipoMensagem::Erro);
    // Here the new user is already complete when the fault comes. Both sessions have an open row,
    // the fault goes to the log without an error message, and the checks on the previous user do
    // not apply.
    if (c.fica == CasoFalhaTroca::Nova) {
        EXPECT_EQ(gCodUsuario, 3);
        EXPECT_EQ(menu.stbUsuario->text(), "Usuário: NINGUEM");
        EXPECT_EQ(nomes(acoesHabilitadas(menu)), QStringList({"actTrocarUsuario"}));
        EXPECT_EQ(linhasAbertas(3), 1);
        EXPECT_EQ(linhasAbertas(1), 1) << "the previous row could not be closed";
        EXPECT_TRUE(erros.isEmpty());
        EXPECT_TRUE(log().contains("falha injetada")) << log().toStdString();
        return;
    }
    EXPECT_EQ(gCodUsuario, 1);
    EXPECT_TRUE(gAdministrador);
    EXPECT_EQ(gNomeUsuario, "ADMIN");
    EXPECT_EQ(gCodEmpresa, 10);
    EXPECT_EQ(menu.stbUsuario->text(), "Usuário: ADMIN");
    EXPECT_EQ(menu.stbEmpresa->text(), "Empresa: Implementos");
    EXPECT_EQ(acoesHabilitadas(menu), antes);
    EXPECT_EQ(linhasAbertas(1), c.fica == CasoFalhaTroca::Encerra ? 0 : 1) << "ending closes the row";
    EXPECT_EQ(linhasAbertas(3), 0);
    ASSERT_FALSE(erros.isEmpty());
    // The first error must name the step that failed, even in the case where restoring fails as
    // well.
    EXPECT_TRUE(erros.first().texto.contains("falha injetada em " + QString::fromLatin1(c.etapa)));
    EXPECT_EQ(fechado.count(), c.fica == CasoFalhaTroca::Encerra ? 1 : 0);
    // When the program ends there are no restored look-ups to examine, so this part is for the
    // case in which the previous user stays.
    if (c.fica == CasoFalhaTroca::Anterior) {
        ASSERT_NE(dmConsultasGerais, nullptr);
        QList<int> empresas;
        for (dmConsultasGerais->qryEmpresa->first(); !dmConsultasGerais->qryEmpresa->eof();
             dmConsultasGerais->qryEmpresa->next())
            empresas << dmConsultasGerais->qryEmpresa->field("CODEMP").asInt();
        std::sort(empresas.begin(), empresas.end());
        EXPECT_EQ(empresas, QList<int>({10, 20})) << "the look-ups are the previous user's";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Etapas, FalhaTrocaTest,
    ::testing::Values(CasoFalhaTroca{"ConsultasGerais", false, CasoFalhaTroca::Anterior},
                      CasoFalhaTroca{"Direitos", false, CasoFalhaTroca::Anterior},
                      CasoFalhaTroca{"Sessao", false, CasoFalhaTroca::Anterior},
                      CasoFalhaTroca{"EncerraSessaoAnterior", false, CasoFalhaTroca::Nova},
                      CasoFalhaTroca{"Sessao", true, CasoFalhaTroca::Encerra}),
    [](const auto& info) {
        // Sessao occurs twice in the list and test names must be unique; the suffix makes the
        // second SessaoEAoRestaurar.
        return std::string(info.param.etapa) + (info.param.falhaAoRestaurar ? "EAoRestaurar" : "");
    });

TEST_F(TrocaUsuarioTest, SwitchShowsTheNewCompany)
{
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    menu.show();
    entraComo("ninguem");
    troca(menu);
    EXPECT_EQ(gCodEmpresa, 20);
    EXPECT_EQ(menu.stbEmpresa->text(), "Empresa: Vendas");
    // Company 20 is of segment 1, so crops must disappear: the segment is applied again on a
    // switch, not just when the form is built.
    EXPECT_FALSE(menu.Acao("actOpenCultura")->isVisible());
}

TEST_F(TrocaUsuarioTest, ShortcutF9StartsTheSwitch)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    menu.show();
    // A shortcut works only in the active window, so the key must not be sent before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    bool pediu = false;
    // Notes that the login appeared and cancels it at once; this test is about the key, not about
    // the switch.
    quandoModal<TFrmLogin>([&pediu](TFrmLogin* login) {
        pediu = true;
        login->reject();
    });
    menu.ArquivoIniVersao = dir.filePath("Corvane.ini");
    QTest::keyClick(&menu, Qt::Key_F9);
    EXPECT_TRUE(pediu);
}

} // namespace
