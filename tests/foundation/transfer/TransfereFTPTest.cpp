/*
 * Runs TransfereFTP against an FTP peer and checks the stored files, the error reports and the
 * progress window. SetUp starts from a running peer with the picture folders in place and an ini
 * file holding the right login; the function reads that ini on each call, so a test can change the
 * login between calls. Results are checked in the peer's folder and in the messages captured by
 * ScriptedMessages. The window tests rely on the global pointer FrmAguardeProgresso, which is null
 * when no progress window exists.
 */
#include "AguardeProgresso.h"
#include "ConfiguracaoIni.h"
#include "FuncoesQueryFotos.h"
#include "support/Peers.h"
#include "support/ScriptedMessages.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace transfer_test;
using corvane::test::ScriptedMessages;

namespace {

const QString Usuario = QStringLiteral("fotos");
const QString Senha = QStringLiteral("Pw-7781-sigilo");

class TransfereFTPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.started()) << "pyftpdlib did not start";
        peer.makeFolder("Corvane/pic/tbs");
        ASSERT_TRUE(work.isValid());
        escreveIni(Senha);
    }

    // The peer's password is fixed at construction, so calling this again with another one makes
    // the next login fail.
    void escreveIni(const QString& senha)
    {
        ConfiguracaoIni ini(ini_path());
        ini.SetServerName(peer.host());
        ini.SetServU(Usuario);
        ini.SetPwss(senha);
        ini.Grava();
    }
    QString ini_path() const { return work.filePath("Corvane.ini"); }

    // Writes the file under the fixture's folder and returns its path. Reusing a name replaces the
    // local content, which is how a test prepares a second upload.
    QString foto(const QString& nome, const QByteArray& conteudo) const
    {
        const QString caminho = work.filePath(nome);
        writeFile(caminho, conteudo);
        return caminho;
    }

    // tipo "F" addresses Corvane/pic and "M" its tbs subfolder; op "U" uploads and "D" deletes.
    // miniatura matters for deletion, where it takes the thumbnail along.
    bool transfere(const QString& arquivo, const QString& tipo, const QString& op, bool miniatura = false)
    {
        return TransfereFTP(arquivo, tipo, op, miniatura, ini_path());
    }

    FtpPeer peer{Usuario, Senha};
    QTemporaryDir work;
    ScriptedMessages mensagens;
};

TEST_F(TransfereFTPTest, UploadStoresPicturesAndThumbnailsAndASecondUploadReplaces)
{
    EXPECT_TRUE(transfere(foto("3F9A27C1.jpg", "primeira versão, bem mais longa"), "F", "U"));
    EXPECT_EQ(peer.contents("Corvane/pic/3F9A27C1.jpg"), "primeira versão, bem mais longa");

    // The second content is shorter than the first, so a transfer that overwrote without
    // truncating would leave the old tail behind.
    EXPECT_TRUE(transfere(foto("3F9A27C1.jpg", "nova"), "F", "U"));
    EXPECT_EQ(peer.contents("Corvane/pic/3F9A27C1.jpg"), "nova");

    // Same file name, other folder: the picture uploaded before must keep its content.
    EXPECT_TRUE(transfere(foto("3F9A27C1.jpg", "miniatura"), "M", "U"));
    EXPECT_EQ(peer.contents("Corvane/pic/tbs/3F9A27C1.jpg"), "miniatura");
    EXPECT_EQ(peer.contents("Corvane/pic/3F9A27C1.jpg"), "nova");
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(TransfereFTPTest, DeleteRemovesThePictureAndTheThumbnailOnlyWhenAsked)
{
    struct Case { bool miniatura; bool miniaturaFica; };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        const QString local = foto("77D0E4B2.jpg", "x");
        ASSERT_TRUE(transfere(local, "F", "U"));
        ASSERT_TRUE(transfere(local, "M", "U"));

        // only the name counts for a deletion
        EXPECT_TRUE(transfere("/outra/pasta/77D0E4B2.jpg", "F", "D", c.miniatura)) << c.miniatura;
        EXPECT_FALSE(peer.exists("Corvane/pic/77D0E4B2.jpg"));
        EXPECT_EQ(peer.exists("Corvane/pic/tbs/77D0E4B2.jpg"), c.miniaturaFica) << c.miniatura;
        // Clears the thumbnail that the first case leaves on the peer, so the second one starts
        // from the same state. Where the deletion already took it, this does nothing.
        QFile::remove(peer.path("Corvane/pic/tbs/77D0E4B2.jpg"));
    }
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(TransfereFTPTest, FailuresAreReportedAndNeverShowThePassword)
{
    const QString existente = foto("A1B2C3D4.jpg", "conteúdo");
    struct Case {
        const char* what;
        std::optional<QString> senha; // another password in the ini
        QString arquivo;
        QString operacao;
    };
    // Each row breaks one thing only. An empty senha keeps the right password, so those failures
    // come from the file name or the missing file and not from the login.
    const Case cases[] = {
        {"wrong password", QStringLiteral("errada-991"), existente, "U"},
        {"missing local file", std::nullopt, work.filePath("NAOEXISTE.jpg"), "U"},
        {"missing remote file", std::nullopt, "NAOEXISTE.jpg", "D"},
        {"name climbing up", std::nullopt, "..", "D"},
        {"name with a backslash", std::nullopt, "pic\\A1B2C3D4.jpg", "D"},
    };
    for (const Case& c : cases) {
        // Written anew for each case; otherwise the wrong password of the first would make the
        // others fail for the wrong reason.
        escreveIni(c.senha.value_or(Senha));
        mensagens.clear();
        EXPECT_FALSE(transfere(c.arquivo, "F", c.operacao)) << c.what;
        // Exactly one error per failure: the cause must not be reported again further up.
        ASSERT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1) << c.what;
        const QString texto = mensagens.ofKind(TipoMensagem::Erro).first().texto;
        EXPECT_TRUE(texto.contains("Tela: Function TransfereFTP")) << c.what;
        EXPECT_TRUE(texto.contains(QStringLiteral("(Transmissão do arquivo)"))) << c.what;
        // In the first case this looks for the wrong password that was sent, and the next check
        // for the real one. In the other cases both look for the same text.
        EXPECT_FALSE(texto.contains(c.senha.value_or(Senha))) << c.what;
        EXPECT_FALSE(texto.contains(Senha)) << c.what;
    }
    EXPECT_FALSE(peer.exists("Corvane/pic/A1B2C3D4.jpg"));
}

// What the progress window looks like while the transfer is under way.
struct Vista {
    bool existe = false;
    bool visivel = false;
    QString texto;
};

Vista vistaDuranteTransferencia(const std::function<bool()>& transferencia)
{
    Vista vista;
    // The zero timer fires when the transfer first runs an event loop, that is, while it is under
    // way. If no window exists at that moment, vista keeps its defaults: existe and visivel false,
    // texto empty.
    QTimer::singleShot(0, [&vista] {
        if (FrmAguardeProgresso) {
            vista = {true, FrmAguardeProgresso->isVisible(), FrmAguardeProgresso->lbSituacao->text()};
        }
    });
    EXPECT_TRUE(transferencia());
    return vista;
}

TEST_F(TransfereFTPTest, PicturesTravelWithAProgressWindowThumbnailsSilently)
{
    const QString local = foto("5E6F7A8B.jpg", QByteArray(64 * 1024, 'f'));
    const Vista completa = vistaDuranteTransferencia([&] { return transfere(local, "F", "U"); });
    EXPECT_TRUE(completa.existe);
    EXPECT_TRUE(completa.visivel);
    EXPECT_EQ(completa.texto, "Enviando arquivo... Aguarde...");
    // The window must be gone, and the global reset, as soon as the call returns.
    EXPECT_EQ(FrmAguardeProgresso, nullptr);

    const Vista miniatura = vistaDuranteTransferencia([&] { return transfere(local, "M", "U"); });
    // Only visibility is checked, so a window that exists but stays hidden would also pass.
    EXPECT_FALSE(miniatura.visivel);
    EXPECT_EQ(FrmAguardeProgresso, nullptr);
}

TEST_F(TransfereFTPTest, ATransferLeavesItsCallersProgressWindowAlone)
{
    // The window registers itself in FrmAguardeProgresso. The QPointer becomes null if something
    // deletes the window, so the check after the transfers can detect that without touching a
    // dangling pointer.
    QPointer<TFrmAguardeProgresso> chamador = new TFrmAguardeProgresso("Gravando fotos...", 2, 1);
    chamador->show();
    EXPECT_TRUE(transfere(foto("0C0D0E0F.jpg", "a"), "F", "U"));
    // The failing path is tried as well, since it too must leave the caller's window in place.
    EXPECT_FALSE(transfere(work.filePath("FALTA.jpg"), "F", "U"));
    ASSERT_FALSE(chamador.isNull());
    EXPECT_EQ(FrmAguardeProgresso, chamador.data());
    EXPECT_TRUE(chamador->isVisible());
    EXPECT_EQ(chamador->lbSituacao->text(), "Gravando fotos...");
    // The caller can go on counting its own steps after both transfers.
    chamador->IncrementaProgresso(2);
    delete chamador.data();
}

} // namespace
