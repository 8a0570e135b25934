/*
 * Operates the login form through its edits, combo box and buttons, and checks the result code,
 * the warnings, the global user variables and the state of the connection. A table of cases covers
 * the login button, and further tests cover the company lookup, switching users, closing, the
 * layout and the version written to the ini file. A refused login leaves the form open, while
 * success and a user without a company both close it with their own result. The lookup of
 * companies can be started by leaving the password edit, by typing in it or by the login itself.
 */
#include "LoginFixture.h"

#include "Login.h"
#include "IniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class FrmLoginTest : public LoginTest {
protected:
    // Configures the form completely before showing it, as showing already lays out the company
    // row and writes the version to the ini file. It then waits for the window to become active,
    // because the focus changes in these tests need an active window. The caller owns the returned
    // form.
    std::unique_ptr<TFrmLogin> mostra(bool validarEmpresa, bool apenasAdmin = false)
    {
        auto form = std::make_unique<TFrmLogin>(nullptr, conexoes.get());
        form->setValidarEmpresa(validarEmpresa);
        form->setApenasAdmin(apenasAdmin);
        form->setNomeModulo(QStringLiteral("Corvane"));
        form->setArquivoIniVersao(dir.filePath("Corvane.ini"));
        form->show();
        form->activateWindow();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    template <typename W> static W* controle(QWidget* form, const char* nome)
    {
        W* w = form->findChild<W*>(QLatin1String(nome));
        // The name in the message tells which control was not found.
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    // Leaves the password edit for the user edit, as a Tab would.
    static void saiDaSenha(QWidget* form)
    {
        // Typing through digita does not move the focus, so the password edit has to receive it
        // first; otherwise there would be nothing to leave.
        controle<QLineEdit>(form, "EdtSenha")->setFocus(Qt::OtherFocusReason);
        controle<QLineEdit>(form, "EdtUsuario")->setFocus(Qt::TabFocusReason);
    }

    // Replaces the text rather than adding to it, so a field can be typed a second time within a
    // test.
    static void digita(QWidget* form, const char* edit, const QString& texto)
    {
        QLineEdit* e = controle<QLineEdit>(form, edit);
        e->clear();
        QTest::keyClicks(e, texto);
    }
};

struct CasoLogin {
    const char* nome;
    bool validarEmpresa;
    bool apenasAdmin;
    const char* usuario;
    const char* senha;
    const char* usuarioDepois; // typed after leaving the password edit (nullptr: none)
    int empresa;               // chosen after the lookup: 0 as offered, -1 none, else that code
    // Rejected stands for a refused attempt with the form still open.
    int resultado;
    const char* aviso;         // the one warning, or nullptr for none
    int codUsuario;            // gCodUsuario afterwards (-1: untouched)
    int codEmpresa;            // gCodEmpresa afterwards (-7: untouched)
};

void PrintTo(const CasoLogin& c, std::ostream* os)
{
    *os << c.nome;
}

// A wrong password, an unknown name, an inactive user and a non-administrator where one is
// required all get this same text, so the message does not reveal the cause.
const char* const kInvalido = "Login inválido ou acesso não permitido";

// The expected codes follow from the fixture: ana has companies 10 and 20 and is offered 10 first,
// while bruno has just 20. Cases without company validation leave gCodEmpresa at -7 even when the
// login succeeds.
const CasoLogin kCasos[] = {
    {"LowerCaseNameIsFoundInUpperCase", true, false, "ana", "segredo", nullptr, 0, QDialog::Accepted, nullptr, 1, 10},
    {"ChosenCompanyIsKept", true, false, "ana", "segredo", nullptr, 20, QDialog::Accepted, nullptr, 1, 20},
    {"WrongPassword", true, false, "ana", "errada", nullptr, 0, QDialog::Rejected, kInvalido, -1, -7},
    {"UnknownUser", false, false, "zeca", "segredo", nullptr, 0, QDialog::Rejected, kInvalido, -1, -7},
    {"NonAdministratorUnderApenasAdmin", false, true, "ana", "segredo", nullptr, 0, QDialog::Rejected, kInvalido, -1, -7},
    {"AdministratorUnderApenasAdmin", false, true, "bruno", "segredo", nullptr, 0, QDialog::Accepted, nullptr, 2, -7},
    {"NameChangedAfterPasswordIsLookedUpAgain", true, false, "ana", "segredo", "bruno", 0, QDialog::Accepted, nullptr, 2, 20},
    {"NameChangedToAWrongOneIsRefused", true, false, "bruno", "segredo", "zeca", 0, QDialog::Rejected, kInvalido, -1, -7},
    {"InactiveUser", true, false, "dora", "segredo", nullptr, 0, QDialog::Rejected, kInvalido, -1, -7},
    {"EmptyName", true, false, "", "segredo", nullptr, 0, QDialog::Rejected, "Nome de usuário não preenchido", -1, -7},
    {"NoCompanyChosen", true, false, "ana", "segredo", nullptr, -1, QDialog::Rejected, "Empresa não selecionada", -1, -7},
    {"NoLinkedCompany", true, false, "caio", "segredo", nullptr, 0, TFrmLogin::SemEmpresa,
     "Usuário não possui empresa vinculada. Login não permitido.", -1, -7},
};

class FrmLoginCasos : public FrmLoginTest, public ::testing::WithParamInterface<CasoLogin> {};

TEST_P(FrmLoginCasos, LoginButton)
{
    const CasoLogin& c = GetParam();
    auto form = mostra(c.validarEmpresa, c.apenasAdmin);
    digita(form.get(), "EdtUsuario", QString::fromUtf8(c.usuario));
    digita(form.get(), "EdtSenha", QString::fromUtf8(c.senha));
    // Leaving the password edit is needed when the case changes the name or the company after a
    // lookup. The other cases go straight to the button, which then has to do the lookup itself.
    if (c.usuarioDepois || c.empresa != 0) {
        saiDaSenha(form.get());
        if (*c.usuario) {
            // When the right password was typed, the lookup must already have found the user, or
            // the later steps would not test a change made after it.
            ASSERT_TRUE(form->UsuarioEncontrado() || QString::fromUtf8(c.senha) != Senha);
        }
    }
    // The name is replaced after a successful lookup. With ana changed to bruno, the login must
    // end as user 2 with company 20 and not keep what was found for ana.
    if (c.usuarioDepois)
        digita(form.get(), "EdtUsuario", QString::fromUtf8(c.usuarioDepois));
    if (c.empresa != 0) {
        auto* cmb = controle<QComboBox>(form.get(), "cmbEmpresa");
        // Index -1 clears the choice; otherwise the entry is found by the company code it carries,
        // so the test does not depend on the order of the list.
        cmb->setCurrentIndex(c.empresa < 0 ? -1 : cmb->findData(c.empresa));
    }

    QTest::mouseClick(controle<QPushButton>(form.get(), "btLogin"), Qt::LeftButton);

    const QStringList esperado = c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList{};
    EXPECT_EQ(textos(), esperado);
    for (const Mensagem& m : mensagens.records()) {
        EXPECT_EQ(m.tipo, TipoMensagem::Aviso);
    }
    // Visible exactly when the login was refused, so the user can correct the entry and try again.
    EXPECT_EQ(form->isVisible(), c.resultado == QDialog::Rejected);
    // The result code is compared just for a form that has closed.
    if (c.resultado != QDialog::Rejected) {
        EXPECT_EQ(form->result(), c.resultado);
    }
    EXPECT_EQ(gCodUsuario, c.codUsuario);
    EXPECT_EQ(gCodEmpresa, c.codEmpresa);
    // A user without a company also has the connection closed; a refused login keeps it open for
    // the next attempt.
    EXPECT_EQ(conexoes->MyConnection1().isOpen(), c.resultado != TFrmLogin::SemEmpresa);
}

INSTANTIATE_TEST_SUITE_P(Login, FrmLoginCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(FrmLoginTest, SuccessSetsTheUserGlobals)
{
    // Company validation is off, so gCodEmpresa must still hold its starting value at the end.
    auto form = mostra(false);
    digita(form.get(), "EdtUsuario", "bruno");
    // The edit turns the typed letters into capitals, which is how the names are stored.
    EXPECT_EQ(controle<QLineEdit>(form.get(), "EdtUsuario")->text(), "BRUNO");
    digita(form.get(), "EdtSenha", Senha);
    QTest::mouseClick(controle<QPushButton>(form.get(), "btLogin"), Qt::LeftButton);

    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(gCodUsuario, 2);
    EXPECT_EQ(gNomeUsuario, "BRUNO");
    EXPECT_TRUE(gAdministrador);
    EXPECT_EQ(gCodEmpresa, -7);
}

TEST_F(FrmLoginTest, LeavingThePasswordOffersTheUsersCompanies)
{
    auto form = mostra(true);
    digita(form.get(), "EdtUsuario", "ana");
    digita(form.get(), "EdtSenha", Senha);
    saiDaSenha(form.get());

    auto* cmb = controle<QComboBox>(form.get(), "cmbEmpresa");
    ASSERT_EQ(cmb->count(), 2);
    // The list shows the trade names, NOME_FANTASIA, and carries the company codes as data; the
    // first entry is preselected.
    EXPECT_EQ(cmb->itemText(0), "Matriz");
    EXPECT_EQ(cmb->itemText(1), "Filial");
    EXPECT_EQ(cmb->currentData().toInt(), 10);

    // a wrong password offers nothing
    digita(form.get(), "EdtSenha", "errada");
    // Leaving the edit again repeats the lookup, and the companies from the earlier success must
    // disappear.
    saiDaSenha(form.get());
    EXPECT_EQ(cmb->count(), 0);
}

TEST_F(FrmLoginTest, CompaniesAreOfferedWhileThePasswordEditStillHasTheFocus)
{
    auto form = mostra(true);
    digita(form.get(), "EdtUsuario", "ana");
    QLineEdit* senha = controle<QLineEdit>(form.get(), "EdtSenha");
    senha->setFocus(Qt::TabFocusReason);
    digita(form.get(), "EdtSenha", Senha);
    auto* cmb = controle<QComboBox>(form.get(), "cmbEmpresa");
    // The lookup follows the typing with a delay, so the list is polled for up to ten seconds
    // instead of being read at once.
    QTRY_COMPARE_WITH_TIMEOUT(cmb->count(), 2, 10000);
    // Confirms that the list was filled without the focus leaving the edit.
    EXPECT_TRUE(senha->hasFocus());
    EXPECT_EQ(cmb->currentData().toInt(), 10);

    // the choice stays while the same user is looked up again; a wrong password offers nothing
    cmb->setCurrentIndex(1);
    digita(form.get(), "EdtSenha", Senha);
    // A repeated lookup of the same user changes nothing that could be polled for, so a fixed wait
    // gives it time to run.
    QTest::qWait(600);
    EXPECT_EQ(cmb->currentData().toInt(), 20);
    digita(form.get(), "EdtSenha", "errad");
    QTRY_COMPARE_WITH_TIMEOUT(cmb->count(), 0, 10000);
    // A failed lookup while typing stays silent; warnings belong to the login attempt.
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(FrmLoginTest, SwitchLoginLeavesTheRunVariablesAndTheConnectionsAlone)
{
    struct Caso { const char* usuario; int resultado; };
    // Both ways of closing the form are tried. For caio an ordinary login would close the
    // connection, and here it must stay open.
    for (const Caso& c : {Caso{"ana", QDialog::Accepted}, Caso{"caio", TFrmLogin::SemEmpresa}}) {
        auto form = mostra(true);
        // In this mode the outcome is reported through Sessao and the globals keep their starting
        // values, so the caller decides what to do with the new user.
        form->setTrocaDeUsuario(true);
        digita(form.get(), "EdtUsuario", c.usuario);
        digita(form.get(), "EdtSenha", Senha);
        QTest::mouseClick(controle<QPushButton>(form.get(), "btLogin"), Qt::LeftButton);
        EXPECT_EQ(form->result(), c.resultado) << c.usuario;
        EXPECT_EQ(gCodUsuario, -1) << c.usuario;
        EXPECT_EQ(gCodEmpresa, -7) << c.usuario;
        EXPECT_TRUE(conexoes->MyConnection1().isOpen()) << c.usuario;
        if (c.resultado == QDialog::Accepted) {
            EXPECT_EQ(form->Sessao().CodUsu, 1);
            EXPECT_EQ(form->Sessao().NomeUsu, "ANA");
            EXPECT_EQ(form->Sessao().CodEmp, 10);
        }
    }
}

TEST_F(FrmLoginTest, EnterInThePasswordWithoutCompanyWarnsOnceAndCloses)
{
    auto form = mostra(true);
    digita(form.get(), "EdtUsuario", "caio");
    QLineEdit* senha = controle<QLineEdit>(form.get(), "EdtSenha");
    // With the focus in the password edit, the delayed lookup, Enter and the loss of focus could
    // each lead to the missing-company warning; the test expects it once.
    senha->setFocus(Qt::TabFocusReason);
    digita(form.get(), "EdtSenha", Senha);
    QTest::keyClick(senha, Qt::Key_Return);
    // Lets events that are already queued run, so a second warning would be recorded before the
    // texts are compared.
    QCoreApplication::processEvents();

    EXPECT_EQ(form->result(), TFrmLogin::SemEmpresa);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(textos(), QStringList{"Usuário não possui empresa vinculada. Login não permitido."});
    EXPECT_FALSE(conexoes->MyConnection1().isOpen());
}

TEST_F(FrmLoginTest, FecharCancels)
{
    auto form = mostra(true);
    digita(form.get(), "EdtUsuario", "ana");
    digita(form.get(), "EdtSenha", Senha);
    // Complete and valid data is typed first, to show that closing does not log the user in or
    // give a warning.
    QTest::mouseClick(controle<QPushButton>(form.get(), "btFechar"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(gCodUsuario, -1);
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(FrmLoginTest, LayoutWithAndWithoutTheCompanyRow)
{
    auto comEmpresa = mostra(true);
    EXPECT_EQ(comEmpresa->size(), QSize(416, 322));
    EXPECT_TRUE(comEmpresa->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(controle<QComboBox>(comEmpresa.get(), "cmbEmpresa")->isVisible());
    EXPECT_EQ(controle<QLabel>(comEmpresa.get(), "lblNomeModulo")->text(), "Corvane");
    EXPECT_EQ(controle<QLabel>(comEmpresa.get(), "lbVersao")->text(), "V2.19.01");
    EXPECT_EQ(controle<QLineEdit>(comEmpresa.get(), "EdtSenha")->echoMode(), QLineEdit::Password);
    // The position of the company box is kept, because the buttons are expected to move up into
    // its place when the row is missing.
    const int topoEmpresa = controle<QComboBox>(comEmpresa.get(), "cmbEmpresa")->y();

    auto semEmpresa = mostra(false);
    // The form is 39 pixels lower without the company row, 322 against 283.
    EXPECT_EQ(semEmpresa->size(), QSize(416, 283));
    EXPECT_FALSE(controle<QComboBox>(semEmpresa.get(), "cmbEmpresa")->isVisible());
    EXPECT_FALSE(controle<QLabel>(semEmpresa.get(), "lblEmpresa")->isVisible());
    EXPECT_EQ(controle<QPushButton>(semEmpresa.get(), "btLogin")->y(), topoEmpresa);
    EXPECT_EQ(controle<QPushButton>(semEmpresa.get(), "btFechar")->y(), topoEmpresa);
    EXPECT_EQ(controle<QLabel>(semEmpresa.get(), "lbVersao")->y(), topoEmpresa + 10);
    // Checks that nothing visible is cut off by the smaller form.
    for (QWidget* w : semEmpresa->findChildren<QWidget*>()) {
        if (w->isVisible()) {
            EXPECT_TRUE(semEmpresa->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    }
}

TEST_F(FrmLoginTest, ShowingWritesTheVersionAndKeepsTheConnection)
{
    // The same path that mostra passes to the form, so this reads the file the form has just
    // written.
    const QString caminho = dir.filePath("Corvane.ini");
    auto form = mostra(true);
    const corvane::platform::IniFile ini(caminho);
    EXPECT_EQ(ini.readString("DIV", "VER"), "V2.19.01");
    // Writing the version must leave the connection section as it was, with the database name and
    // the password still readable.
    EXPECT_EQ(ini.readString("CONEXAO", "DATABASE"), database->name());
    EXPECT_EQ(ConfiguracaoIni(caminho).Senha(), database->server().password);
}

TEST_F(FrmLoginTest, UnwritableIniStillShowsTheForm)
{
    // nobody, root included, can create files under /proc
    const QString caminho = QStringLiteral("/proc/self/Corvane.ini");
    // Built directly instead of through mostra, which would set a path that can be written.
    TFrmLogin form(nullptr, conexoes.get());
    form.setArquivoIniVersao(caminho);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(QFile::exists(caminho));
    EXPECT_TRUE(mensagens.records().isEmpty());
    // The failed write is recorded in the log under the name of the routine, and the user gets no
    // message.
    EXPECT_TRUE(log().contains("AtualizaVersaoIni")) << log().toStdString();

    // The login has to work after the failed write too, so the version entry is not a condition
    // for using the program.
    QTest::keyClicks(form.findChild<QLineEdit*>("EdtUsuario"), "bruno");
    QTest::keyClicks(form.findChild<QLineEdit*>("EdtSenha"), Senha);
    QTest::mouseClick(form.findChild<QPushButton*>("btLogin"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
