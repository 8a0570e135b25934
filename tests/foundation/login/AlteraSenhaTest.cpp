/*
 * Fills in the password change dialog the way a user would and checks the messages, the stored
 * digest and whether the dialog closes. One parameterised test runs the table of cases, each
 * giving the typed texts, the answer to the question and the expected outcome; a separate test
 * covers the close button. The user is taken from gCodUsuario, which has to be set before the
 * dialog is opened. Closed dialogs are deleted later, so liberaFechados must run before checking
 * that they are gone.
 */
#include "LoginFixture.h"

#include "AlteraSenha.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

struct CasoSenha {
    const char* nome;
    const char* atual;
    const char* nova;
    const char* confirmacao;
    bool confirma; // answer to "Confirma alteração de senha?"
    // The texts in the order they are expected, with the question itself among them.
    QStringList mensagens;
    bool alterada;
};

// The lists also fix the order of the checks: a wrong current password or a mismatched
// confirmation ends the attempt before the question is asked, and declining the question leaves it
// as the last message.
const CasoSenha kCasos[] = {
    {"WrongCurrentPasswordChangesNothing", "errada", "nova123", "nova123", true, {"Senha atual não confere"}, false},
    {"MismatchedConfirmationIsRefused", "segredo", "nova123", "nova124", true, {"Novas senhas não conferem"}, false},
    {"DeclinedConfirmationChangesNothing", "segredo", "nova123", "nova123", false, {"Confirma alteração de senha?"}, false},
    {"NewPasswordIsStoredAsADigest", "segredo", "nova123", "nova123", true,
     {"Confirma alteração de senha?", "Senha alterada com sucesso"}, true},
    {"EmptyNewPasswordIsAccepted", "segredo", "", "", true,
     {"Confirma alteração de senha?", "Senha alterada com sucesso"}, true},
};

// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const CasoSenha& c, std::ostream* os)
{
    *os << c.nome;
}

class AlteraSenhaCasos : public LoginTest, public ::testing::WithParamInterface<CasoSenha> {};

TEST_P(AlteraSenhaCasos, AlterarSenha)
{
    const CasoSenha& c = GetParam();
    gCodUsuario = 1;
    const QString antes = scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 1").toString();
    // The answer is set in advance, because the question comes up during the click on the button.
    mensagens.answer(c.confirma);

    // The guarded pointer turns null when the dialog is deleted, so it can still be asked
    // afterwards.
    QPointer<TFrmAlteraSenha> form = MostraAlteraSenha(nullptr);
    ASSERT_EQ(form.data(), FrmAlteraSenha);
    EXPECT_EQ(form->windowTitle(), "Alteração de Senha de Usuário");
    EXPECT_EQ(form->findChild<QLabel*>("lbUsuario")->text(), "Usuário: ANA");
    QTest::keyClicks(form->findChild<QLineEdit*>("EdtSenha"), QString::fromUtf8(c.atual));
    QTest::keyClicks(form->findChild<QLineEdit*>("edtNovaSenha"), QString::fromUtf8(c.nova));
    QTest::keyClicks(form->findChild<QLineEdit*>("edtConfNovaSenha"), QString::fromUtf8(c.confirmacao));
    QTest::mouseClick(form->findChild<QPushButton*>("btnPesquisa"), Qt::LeftButton);
    liberaFechados();

    EXPECT_EQ(textos(), c.mensagens);
    const QString depois = scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 1").toString();
    if (c.alterada) {
        EXPECT_TRUE(TdmConexoes::VerificaPassword(QString::fromUtf8(c.nova), depois));
        // The old password must stop working, not merely the new one start.
        EXPECT_FALSE(TdmConexoes::VerificaPassword(Senha, depois));
        EXPECT_NE(depois, QString::fromUtf8(c.nova));
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(FrmAlteraSenha, nullptr);
    } else {
        EXPECT_EQ(depois, antes);
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        // A refused change leaves the dialog open. It is closed here because MostraAlteraSenha
        // returns a dialog that is already open, and the next case needs a fresh one.
        form->close();
        liberaFechados();
    }
    // the other users keep their passwords
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUARIO WHERE SENHA = '" + antes + "'").toInt(), c.alterada ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(AlteraSenha, AlteraSenhaCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(LoginTest, AlteraSenhaFecharFreesTheDialog)
{
    gCodUsuario = 2;
    QPointer<TFrmAlteraSenha> form = MostraAlteraSenha(nullptr);
    EXPECT_EQ(MostraAlteraSenha(nullptr), form.data()); // one dialog at a time
    EXPECT_EQ(form->findChild<QLabel*>("lbUsuario")->text(), "Usuário: BRUNO");
    QTest::mouseClick(form->findChild<QPushButton*>("AdvSmoothButton1"), Qt::LeftButton);
    liberaFechados();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(FrmAlteraSenha, nullptr);
    EXPECT_TRUE(mensagens.records().isEmpty());
}

} // namespace
