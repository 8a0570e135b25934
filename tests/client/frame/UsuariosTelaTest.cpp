/*
 * Drives the user, user group and settings screens through the real main menu, on the test
 * database. Each test signs in with entra, builds a TFrmMenu, triggers an action and then works on
 * the form behind the global pointer that the action fills, in that order. SetUp adds the group
 * and the rights rows that these screens depend on. Outcomes are read from the widgets, from the
 * recorded messages in mensagens and, for what was saved, from the tables themselves.
 */
#include "MenuFixture.h"

#include "ArvoreDireitosWidget.h"
#include "Configura.h"
#include "Menu.h"
#include "Query.h"
#include "Usuario.h"
#include "fCadGrupoUsuario.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// The menu fixture's users in group 1; RESTRITO also holds the rights of the three screens.
class UsuariosTelaTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'Vendas')");
        // No WHERE: every user the base fixture created joins group 1, the group that GrupoAtual
        // must report in the last test.
        exec("UPDATE TABUSUARIO SET CODGRPUSU = 1");
        // User 2 also gets 1000 and 1102, the same two codes that the first test finds saved
        // beside 13 when only Usuários is ticked.
        exec("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (2, 13), (2, 59), (2, 63), (2, 1000), (2, 1102), (2, 1004)");
    }

    // Matches the whole caption at any depth and takes the first hit, so the caption should be
    // unique in the tree. Gives null when there is none.
    static QTreeWidgetItem* no(TArvoreDireitosWidget* arvore, const QString& legenda)
    {
        const auto achados = arvore->findItems(legenda, Qt::MatchExactly | Qt::MatchRecursive);
        return achados.isEmpty() ? nullptr : achados.first();
    }

    // Reads the table rather than the widget, so a check on it proves that the save reached the
    // database. A user without rows gives an empty set.
    QSet<int> direitos(int usuario) const
    {
        QSet<int> d;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT CODLIB FROM TABUSUDIREITOS WHERE CODUSU = %1").arg(usuario));
        while (q.next())
            d.insert(q.value(0).toInt());
        return d;
    }

    // Writes a PNG only when the environment variable names a folder. The result of save() is
    // ignored, so a failed picture does not fail a test.
    static void retrata(QWidget* w, const QString& nome)
    {
        const QString pasta = qEnvironmentVariable("CORVANE_SCREENSHOTS");
        if (!pasta.isEmpty())
            w->grab().save(pasta + "/" + nome + ".png");
    }
};

TEST_F(UsuariosTelaTest, AdministradorGravaDireitosPelaArvoreDoMenu)
{
    entra(1, "ADMIN", true, 10);
    TFrmMenu menu;
    menu.Acao("actUsuarios")->trigger();
    ASSERT_NE(FrmUsuario, nullptr);
    TFrmUsuario* tela = FrmUsuario;
    QApplication::processEvents();
    EXPECT_EQ(tela->windowTitle(), "Cadastro de Usuários");
    // An administrator gets all four tabs; the next test expects a single one for the same form.
    EXPECT_EQ(tela->pgcUsuario->count(), 4);

    // one root per top-level menu, in order, carrying the menus' codes
    QStringList raizes;
    for (int i = 0; i < tela->tvMenus->topLevelItemCount(); ++i)
        raizes << tela->tvMenus->topLevelItem(i)->text(0);
    EXPECT_EQ(raizes, QStringList({"Cadastros", "Lançamentos", "Consultas", "Relatórios", "Úteis", "Sobre"}));
    const TArvoreDireitos& arvore = tela->tvMenus->Arvore();
    EXPECT_EQ(arvore.No(arvore.Localiza(13)).Legenda, "Usuários");
    EXPECT_EQ(arvore.No(arvore.Localiza(3)).Legenda, "Cidades"); // an item with its own caption: its action's code
    EXPECT_GE(arvore.Localiza(1101), 0);

    // Moving the query is what makes the screen change user. SetUp gives user 3 no rights, so
    // Usuários starts unticked.
    ASSERT_TRUE(tela->qryUsuario->locate("CODUSU", 3));
    QApplication::processEvents();
    QTreeWidgetItem* usuarios = no(tela->tvMenus, "Usuários");
    ASSERT_NE(usuarios, nullptr);
    EXPECT_EQ(usuarios->checkState(0), Qt::Unchecked);
    tela->tvMenus->setCurrentItem(usuarios);
    // The key goes to the current item, so setCurrentItem must come first. This exercises the
    // tree's own ticking, which a direct setCheckState would bypass.
    QTest::keyClick(tela->tvMenus, Qt::Key_Space);
    EXPECT_EQ(usuarios->checkState(0), Qt::Checked);
    EXPECT_EQ(no(tela->tvMenus, "Operacional")->checkState(0), Qt::Checked);
    tela->btnSalvaDireitos->click();
    // One key press saves three codes: 13 for the item itself, plus 1000 and 1102, because ticking
    // an item also ticks what lies above it.
    EXPECT_EQ(direitos(3), (QSet<int>{1000, 1102, 13}));
    ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).last().texto, "Acessos gravados com sucesso!");

    tela->resize(1100, 760);
    retrata(tela, "TFrmUsuario");
    tela->pgcUsuario->setCurrentWidget(tela->tsEmail);
    retrata(tela, "TFrmUsuario-email");
    tela->close();
}

TEST_F(UsuariosTelaTest, QuemNaoEAdministradorVeSoOsSeusDadosEOEmail)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    // Checked before the trigger, since a disabled action ignores it and the form pointer would
    // tell nothing about the cause.
    ASSERT_TRUE(menu.Acao("actUsuarios")->isEnabled());
    menu.Acao("actUsuarios")->trigger();
    ASSERT_NE(FrmUsuario, nullptr);
    TFrmUsuario* tela = FrmUsuario;
    QApplication::processEvents();
    ASSERT_EQ(tela->pgcUsuario->count(), 1);
    EXPECT_EQ(tela->pgcUsuario->widget(0), tela->tsEmail);
    EXPECT_FALSE(tela->chkAdministrador->isVisible());

    // another user's account is neither shown nor editable
    exec("INSERT INTO TABUSUEMAIL (CODUSU, EMAIL, USUARIO) VALUES (3, 'ninguem@x.br', 'ninguem')");
    // User 3 has an e-mail stored by now, so an empty box means the screen holds it back, not that
    // there is no data.
    ASSERT_TRUE(tela->qryUsuario->locate("CODUSU", 3));
    QApplication::processEvents();
    EXPECT_FALSE(tela->tsEmail->isEnabled());
    EXPECT_TRUE(tela->edtEmail->text().isEmpty());
    // Going back to the user's own row unlocks the tab, so the lock follows the current row and is
    // not set once at opening.
    ASSERT_TRUE(tela->qryUsuario->locate("CODUSU", 2));
    QApplication::processEvents();
    EXPECT_TRUE(tela->tsEmail->isEnabled());
    tela->close();
}

TEST_F(UsuariosTelaTest, GruposEConfiguracoesAbremPeloMenu)
{
    entra(2, "RESTRITO", false, 10);
    TFrmMenu menu;
    menu.Acao("actOpenGrupoUsuario")->trigger();
    ASSERT_NE(frmCadGruposUsuarios, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(frmCadGruposUsuarios->windowTitle(), "Grupos de usuários");
    EXPECT_EQ(frmCadGruposUsuarios->GrupoAtual(), 1);
    EXPECT_GT(frmCadGruposUsuarios->tvMenus->topLevelItemCount(), 0);
    retrata(frmCadGruposUsuarios, "TfrmCadGruposUsuarios");
    frmCadGruposUsuarios->close();

    menu.Acao("actConfiguracoes")->trigger();
    ASSERT_NE(FrmConfigura, nullptr);
    QApplication::processEvents();
    TFrmConfigura* config = FrmConfigura;
    // Numeros finds an edit box by option name, the same text that TABCONFIGURACAO keeps in
    // CONNOME.
    EXPECT_EQ(config->Numeros.value("DIASVISCLIENTEQUENTE")->text(), "15");
    retrata(config, "TFrmConfigura");
    // an empty synchronisation box stops the save
    config->Numeros.value("DIASSINC")->clear();
    // Drops earlier messages so that the count of one warning below belongs to this save alone.
    mensagens.clear();
    config->btnSalvar->click();
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).first().texto.startsWith("O campo de alerta de sincronização"));
    // A refused save writes no DIASSINC row and leaves the form open for correction.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGURACAO WHERE CONNOME = 'DIASSINC'").toInt(), 0);
    EXPECT_TRUE(config->isVisible());
    config->close();
}
