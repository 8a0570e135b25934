// The stock program's users screen on real widgets: the rights tree built from the main window's
// menu and its marks by the space bar, "Gravar Direitos" with a failure injected, the purchasing
// switches, a user typed in, and what a user who is not an administrator sees.

#include "stock/data/ProdutosFixture.h"

#include "ArvoreDireitosWidget.h"
#include "DBNavegador.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "dmUsuariosEstoque.h"
#include "fCadUsuario.h"
#include "fPrincEstoque.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Adds a main window to the data fixture, because the users screen builds its rights tree from
// that window's menu. Tests open the screen themselves with abre, and the helpers read marks from
// the tree and rights from the database, so the two can be compared.
class UsuarioTelaTest : public ProdutosTest {
protected:
    void SetUp() override
    {
        ProdutosTest::SetUp();
        if (HasFatalFailure())
            return;
        // The group is needed by the test that types in a user and picks GERAL, and the existing
        // users are put in it as well.
        exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'GERAL')");
        exec("UPDATE TABUSUARIO SET CODGRPUSU = 1");
        exec("INSERT INTO TABESTUSUDIREITOS (CODUSU, CODLIB) VALUES (2, 19)");
        principal = std::make_unique<TfrmPrincEstoque>();
    }
    void TearDown() override
    {
        // The screen goes before the main window whose menu it was given, and both go before the
        // base is torn down. tela is null if the test never called abre.
        delete tela;
        principal.reset();
        ProdutosTest::TearDown();
    }
    // Kept out of SetUp so that a test can change the logged-in user first, as the one without
    // administrator rights does.
    void abre()
    {
        tela = new TfrmCadUsuario(nullptr, principal->MainMenu1);
        tela->show();
        QApplication::processEvents();
    }
    // The caption is searched at all depths and must be unique, otherwise the key could land on
    // another item. The space bar toggles, so calling this twice with one caption marks and
    // unmarks it.
    void espaco(const QString& legenda)
    {
        const QList<QTreeWidgetItem*> itens = tela->tvMenus->findItems(legenda, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(itens.size(), 1) << legenda.toStdString();
        tela->tvMenus->setCurrentItem(itens[0]);
        QTest::keyClick(tela->tvMenus, Qt::Key_Space);
    }
    // Captions of the marked nodes in the order of the tree, which is the order the expected lists
    // use.
    QStringList marcados() const
    {
        QStringList m;
        const TArvoreDireitos& a = tela->tvMenus->Arvore();
        for (int i = 0; i < a.count(); ++i)
            if (a.Marcado(i))
                m << a.No(i).Legenda;
        return m;
    }
    // Finds direct children only. Pai is the index of the parent node and is negative for a root,
    // so it is tested before it is used as an index.
    QStringList filhos(const QString& legenda) const
    {
        const TArvoreDireitos& a = tela->tvMenus->Arvore();
        QStringList f;
        for (int i = 0; i < a.count(); ++i)
            if (a.No(i).Pai >= 0 && a.No(a.No(i).Pai).Legenda == legenda)
                f << a.No(i).Legenda;
        return f;
    }
    // The events are processed so that the tree and switches have followed the new record before
    // the test reads them.
    void vaiPara(int usuario)
    {
        ASSERT_TRUE(tela->qryUsuario->locate("CODUSU", usuario));
        QApplication::processEvents();
    }
    // Reads the stored rights rather than the screen, and as a set, since the order of the rows
    // does not matter.
    QSet<int> direitos(int usuario)
    {
        QSet<int> d;
        for (const QVariantList& l :
             rowsSql(db(), QStringLiteral("SELECT CODLIB FROM TABESTUSUDIREITOS WHERE CODUSU = %1").arg(usuario)))
            d.insert(l.value(0).toInt());
        return d;
    }
    QStringList textos() const
    {
        QStringList t;
        for (const Mensagem& m : mensagens.records())
            t << m.texto;
        return t;
    }
    std::unique_ptr<TfrmPrincEstoque> principal;
    TfrmCadUsuario* tela = nullptr;
};

TEST_F(UsuarioTelaTest, TheTreeOfTheMenuAndItsMarks)
{
    abre();
    const TArvoreDireitos& a = tela->tvMenus->Arvore();
    QStringList raizes;
    QList<int> codigos;
    for (int i = 0; i < a.count(); ++i)
        if (a.No(i).Pai < 0) {
            raizes << a.No(i).Legenda;
            codigos << a.No(i).Direito;
        }
    EXPECT_EQ(raizes, (QStringList{"Cadastros", "Movimentos", "Consultas"})) << "Úteis and Sair are left out";
    EXPECT_EQ(codigos, (QList<int>{1000, 10002, 10003}));
    EXPECT_EQ(filhos("Equipamentos"), (QStringList{"Marcas", "Modelos", "Modelos/Versões", "Tipos de Equipamentos"}));

    struct Caso {
        const char* nome;
        QStringList teclas;
        QStringList marcados; // in the order of the tree
    };
    // The expected list is taken from the tree itself: the root and its direct children.
    // Grandchildren such as Marcas are not in it and must stay unmarked.
    const QStringList cadastros = QStringList{"Cadastros"} + filhos("Cadastros");
    // The fourth case shows the rule for ancestors. Fornecedores marks Cadastros, Marcas then
    // marks Equipamentos, and the second Marcas leaves Equipamentos with no marked child, so it is
    // unmarked. Cadastros still has Fornecedores and stays.
    const Caso casos[] = {
        {"a root marks its direct children only", {"Cadastros"}, cadastros},
        {"a register marks its ancestors", {"Marcas"}, {"Cadastros", "Equipamentos", "Marcas"}},
        {"the last child unmarked unmarks every ancestor", {"Marcas", "Marcas"}, {}},
        {"an ancestor with another marked child stays", {"Fornecedores", "Marcas", "Marcas"}, {"Cadastros", "Fornecedores"}},
        {"two children, one unmarked", {"Marcas", "Modelos", "Marcas"}, {"Cadastros", "Equipamentos", "Modelos"}},
        {"a root and back", {"Movimentos", "Movimentos"}, {}},
    };
    for (const Caso& c : casos) {
        // Starts each case from an empty tree, so marks from the case before cannot change the
        // result.
        tela->tvMenus->Carrega({});
        for (const QString& t : c.teclas)
            espaco(t);
        EXPECT_EQ(marcados(), c.marcados) << c.nome;
    }
}

TEST_F(UsuarioTelaTest, GravarDireitosIsOneTransaction)
{
    abre();
    tela->pgcUsuario->setCurrentWidget(tela->tsAcessos);
    vaiPara(2);
    // User 2 starts with three marks. Adding Fornecedores makes four, which matches the four codes
    // expected in the table after saving.
    EXPECT_EQ(marcados(), (QStringList{"Cadastros", "Produtos", "Usuários"}));
    espaco("Fornecedores");
    QTest::mouseClick(tela->btnGravarDireitos, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"Acessos gravados com sucesso!"});
    EXPECT_EQ(direitos(2), (QSet<int>{1000, 1, 8, 19}));

    // the second insert fails: nothing of the rewrite stays, the tree shows what is stored
    int insercoes = 0;
    // The hook sees the SQL of the statements and throws at the second INSERT. By then part of the
    // new set has been written, so the old rights survive only if the whole rewrite is rolled
    // back.
    tela->dmUsuariosEstoque->setStatementHook([&](const QString& sql, const QVariantList&) {
        if (sql.startsWith("INSERT") && ++insercoes == 2)
            throw std::runtime_error("falha injetada");
    });
    mensagens.clear();
    espaco("Movimentos");
    QTest::mouseClick(tela->btnGravarDireitos, Qt::LeftButton);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1) << textos().join("|").toStdString();
    EXPECT_FALSE(textos().contains("Acessos gravados com sucesso!"));
    EXPECT_EQ(direitos(2), (QSet<int>{1000, 1, 8, 19}));
    // The mark set by the space bar is gone again, so after a failed save the tree does not show a
    // right the user lacks.
    EXPECT_FALSE(marcados().contains("Movimentos"));
}

TEST_F(UsuarioTelaTest, AUserTypedInAndHisSwitches)
{
    abre();
    QToolButton* inserir = tela->navUsuario->botao(TDBNavegador::nbInsert);
    QTest::mouseClick(inserir, Qt::LeftButton);
    ASSERT_EQ(tela->qryUsuario->state(), DatasetState::Insert);
    // Typed in lower case and stored in capitals, which is why the queries below look for PEDRO.
    QTest::keyClicks(tela->edtNomeUsu, "pedro");
    QTest::keyClicks(tela->edtNomeCompleto, "pedro da silva");
    tela->cbGrupo->setCurrentIndex(tela->cbGrupo->findText("GERAL"));
    QTest::keyClicks(tela->edtSenha, "s3nha");
    QTest::keyClicks(tela->EdtConfirmaSenha, "s3nha");
    QTest::mouseClick(tela->navUsuario->botao(TDBNavegador::nbPost), Qt::LeftButton);
    EXPECT_EQ(tela->qryUsuario->state(), DatasetState::Browse) << textos().join("|").toStdString();
    const QVariantList linha = firstRowText(db(), "SELECT NOMECOMPUSU, SENHA, ATIVO FROM TABUSUARIO WHERE NOMEUSU = 'PEDRO'");
    ASSERT_EQ(linha.size(), 3);
    EXPECT_EQ(linha[0].toString(), "PEDRO DA SILVA");
    // The stored value is checked through VerificaPassword instead of being compared with the
    // typed text.
    EXPECT_TRUE(TdmConexoes::VerificaPassword("s3nha", linha[1].toString()));
    EXPECT_EQ(linha[2].toString(), "S");
    EXPECT_TRUE(tela->edtSenha->text().isEmpty());

    tela->pgcUsuario->setCurrentWidget(tela->tsRecursos);
    // Looked up by object name, so the null check must be fatal before the pointer is used.
    QCheckBox* criaOC = tela->findChild<QCheckBox*>("chkCriaOCdaSC");
    ASSERT_NE(criaOC, nullptr);
    EXPECT_EQ(criaOC->text(), "Permite gerar Ordem de Compra à partir da Solicitação de Compras");
    EXPECT_FALSE(criaOC->isChecked());
    // Ticking the box alone is not the save: the row is expected after the click on
    // btnGravarRecursos.
    criaOC->setChecked(true);
    mensagens.clear();
    QTest::mouseClick(tela->btnGravarRecursos, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"Recursos gravados com sucesso"});
    // The new user's code is not known here, so the join finds his row by name. A switch that is
    // on is stored as -1.
    EXPECT_EQ(scalar("SELECT CONFIGVAL FROM TABCONFIGUSU U JOIN TABUSUARIO S ON S.CODUSU = U.CODUSU "
                     "WHERE S.NOMEUSU = 'PEDRO' AND U.CONFIGNOME = 'ESTCRIAOCDASC'")
                  .toString(),
              "-1");
    // User 1 does not have the switch, so moving to him must clear the box that was ticked for
    // PEDRO.
    vaiPara(1);
    EXPECT_FALSE(criaOC->isChecked()) << "another user's switches are shown";
}

TEST_F(UsuarioTelaTest, AUserWhoIsNotAnAdministratorSeesOnlyTheSwitches)
{
    // The login is changed before the screen opens, so its tabs are built for user 2.
    entra(2, false);
    abre();
    QStringList abas;
    for (int i = 0; i < tela->pgcUsuario->count(); ++i)
        abas << tela->pgcUsuario->tabText(i);
    EXPECT_EQ(abas, QStringList{"Recursos"});
    EXPECT_FALSE(tela->chkAdministrador->isVisible());
    // his rows only
    vaiPara(3);
    // User 2 tries to change user 3. The edit itself is allowed and the refusal comes on posting,
    // so the stored name is read back to show that the X was not saved.
    QTest::keyClicks(tela->edtNomeCompleto, "X");
    QTest::mouseClick(tela->navUsuario->botao(TDBNavegador::nbPost), Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"Somente um administrador pode alterar outros usuários."});
    EXPECT_EQ(scalar("SELECT NOMECOMPUSU FROM TABUSUARIO WHERE CODUSU = 3").toString(), "CONSULTA");
}

} // namespace
