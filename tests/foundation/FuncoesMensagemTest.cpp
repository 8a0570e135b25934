/*
 * Checks the texts, captions and answers of the message functions, and the lines they write to the
 * log. Messages go to one current Mensagens object: ScriptedMessages records them and answers
 * questions from a script, while MensagensServico writes them to the log. DefineMensagens swaps
 * that object and returns the former one, which the test must put back. The log tests point the
 * log at a temporary file and read it again.
 */
#include "FuncoesMensagem.h"
#include "support/ScriptedMessages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using corvane::test::ScriptedMessages;

namespace {

// The log path is shared by the whole program, so TearDown clears it before the temporary folder
// disappears with the fixture.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { DefineCaminhoLog(dir.filePath("MonLog.txt")); }
    void TearDown() override { DefineCaminhoLog({}); }
    QString log() const
    {
        // A log that was never written reads as an empty text.
        QFile f(dir.filePath("MonLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

} // namespace

TEST(FuncoesMensagem, ErrorReportTextAndCaption)
{
    ScriptedMessages messages;
    MostraErroProcesso("frmClientes", "Gravar cliente", "Tabela bloqueada");
    MostraErroProcesso("", "ConectarBD", "");
    ASSERT_EQ(messages.records().size(), 2);
    EXPECT_EQ(messages.records()[0].titulo, "Error");
    EXPECT_EQ(messages.records()[0].texto,
              QStringLiteral("Foram encontrados erros durante o processo de (Gravar cliente). \rPor favor tente novamente. "
                             "Caso o erro persista, \rentre em contato com a equipe da Tellarin.\r\r(Tela: frmClientes)\r"
                             "Descrição do Erro: \r(Tabela bloqueada)"));
    // With an empty screen name the report shows bare parentheses instead of "(Tela: ...)", and an
    // empty error text leaves its parentheses too.
    EXPECT_TRUE(messages.records()[1].texto.contains("Tellarin.\r\r()\rDescrição do Erro: \r()"));
}

TEST(FuncoesMensagem, MessagesCarryTheirCaptions)
{
    ScriptedMessages messages;
    messages.answer(true);
    EXPECT_TRUE(Confirma("Deseja realmente sair?"));
    EXPECT_FALSE(Confirma("Excluir?", true)); // empty script answers No
    Aviso("cuidado");
    Informa("pronto");
    ErroExcecao("Falha ao gravar", RIZAVADOVuveduduz::CreateErrCode("Cliente sem CNPJ", 42));
    MostraMemoMensagem("Itens pendentes", "um\ndois");
    const QList<Mensagem>& r = messages.records();
    // Each call leaves one record, the two questions included, so the index below is the order of
    // the calls.
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].titulo, QStringLiteral("Confirmação"));
    // The true given to the second Confirma, which makes No the preset answer.
    EXPECT_TRUE(r[1].padraoNao);
    EXPECT_EQ(r[2].titulo, "Warning");
    EXPECT_EQ(r[3].titulo, "Information");
    EXPECT_EQ(r[4].titulo, "Error");
    // The exception's text follows after a carriage return; its code, 42, is not shown.
    EXPECT_EQ(r[4].texto, QStringLiteral("Falha ao gravar\rExceção: Cliente sem CNPJ"));
    EXPECT_EQ(r[5].titulo, "Alerta!");
    EXPECT_EQ(r[5].memo, "um\ndois");
}

TEST(FuncoesMensagem, ExceptionKeepsItsCode)
{
    try {
        throw RIZAVADOVuveduduz::CreateErrCode(QStringLiteral("Operação não permitida"), 7);
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.ErrorCode(), 7);
        EXPECT_EQ(e.Message(), QStringLiteral("Operação não permitida"));
    }
}

TEST(FuncoesMensagem, LogLineFormat)
{
    // The time is fixed so the whole line can be compared. The stamp with its brackets is 21
    // characters long, which is what mid(21) skips in the log tests.
    EXPECT_EQ(LinhaLog(QDateTime(QDate(2018, 1, 12), QTime(14, 30, 5)), QStringLiteral("[ERRO]Módulo: x")),
              QStringLiteral("[12/01/2018 14:30:05][ERRO]Módulo: x\n"));
}

TEST_F(LogTest, ErrorReportToTheLogIsOneUtf8Line)
{
    // The last argument sends the report to the log instead of the current Mensagens object.
    MostraErroProcesso("dmConexoes", "ConectarBD", "Can't connect", true);
    GravaLog(QStringLiteral("segunda linha"));
    const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\]"));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[0].mid(21), QStringLiteral("[ERRO]Módulo: dmConexoes / Processo: ConectarBD/ Mensagem: Can't connect"));
    EXPECT_EQ(lines[1].mid(21), "segunda linha");
}

TEST_F(LogTest, ServiceWritesEveryMessageToTheLogAndAnswersNo)
{
    MensagensServico service;
    Mensagens* previous = DefineMensagens(&service);
    Aviso("Aviso do monitor");
    EXPECT_FALSE(Confirma("Continuar?"));
    MostraErroProcesso("dmMonitor", "Backup", "disco cheio");
    ErroExcecao("Falha", std::runtime_error("linha 1\rlinha 2"));
    // service lives only in this test. Left in place, it would be called by later messages after
    // it is gone.
    DefineMensagens(previous);
    const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
    // Four calls, four lines: the question is logged as well, in lines[1], although it is answered
    // No without asking.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].mid(21), "Aviso do monitor");
    EXPECT_EQ(lines[2].mid(21), QStringLiteral("[ERRO]Módulo: dmMonitor / Processo: Backup/ Mensagem: disco cheio"));
    // Both carriage returns, the one before "Exceção" and the one inside the exception's text,
    // become blanks, so that one message stays one line.
    EXPECT_EQ(lines[3].mid(21), QStringLiteral("Falha Exceção: linha 1 linha 2"));
}

TEST_F(LogTest, AnUnwritableLogNeverBreaksAnErrorReport)
{
    // The folder does not exist, so the file cannot be opened. GravaLog itself throws, but the
    // functions that report through it must swallow that, or a full or locked disk would replace
    // the error being reported.
    DefineCaminhoLog(dir.filePath("no-such-folder/MonLog.txt"));
    EXPECT_THROW(GravaLog("x"), std::system_error);
    EXPECT_NO_THROW(MostraErroProcesso("t", "p", "m", true));
    MensagensServico service;
    Mensagens* previous = DefineMensagens(&service);
    EXPECT_NO_THROW(Aviso("x"));
    DefineMensagens(previous);
}
