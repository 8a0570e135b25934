#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <stdexcept>

// The system's exception for business rules: a message and an integer error code. Screens show its
// message as a warning; any other exception goes to the error report.
class RIZAVADOVuveduduz : public std::runtime_error {
public:
    explicit RIZAVADOVuveduduz(const QString& Msg, int ErrCode = 0);
    static RIZAVADOVuveduduz CreateErrCode(const QString& Msg, int ErrCode) { return RIZAVADOVuveduduz(Msg, ErrCode); }

    int ErrorCode() const { return FErrorCode; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    int FErrorCode;
};

enum class TipoMensagem { Confirmacao, Aviso, Informacao, Erro, Memo };

// One message as the user would see it: the window caption, the text and, for the memo alert, the
// list shown below the text.
struct Mensagem {
    TipoMensagem tipo = TipoMensagem::Informacao;
    QString titulo;
    QString texto;
    QString memo;
    bool padraoNao = false; // confirmation: No is the default button
};

// Where every message goes: dialogs in the programs, the log in the service, a script in tests.
class Mensagens {
public:
    virtual ~Mensagens() = default;
    // Shows the message; for a confirmation, true when the answer was Yes.
    virtual bool exibe(const Mensagem& mensagem) = 0;
    // True where error reports are written to the log instead of being shown.
    virtual bool somenteLog() const { return false; }
};

// The service's: every message becomes a "MonLog.txt" line; questions are answered No.
class MensagensServico : public Mensagens {
public:
    bool exibe(const Mensagem& mensagem) override;
    bool somenteLog() const override { return true; }
};

// The implementation in use (the service's until another is set; programs with windows set the dialogs).
Mensagens& mensagensAtuais();
// Sets the implementation (not owned; nullptr goes back to dialogs) and returns the previous one.
Mensagens* DefineMensagens(Mensagens* mensagens);

// Yes/No question captioned "Confirmação"; Yes is the default button unless PadraoNao.
bool Confirma(const QString& Texto, bool PadraoNao = false);
void Aviso(const QString& Texto);
void Informa(const QString& Texto);
// Texto, a carriage return, "Exceção: " and the exception's message.
void ErroExcecao(const QString& Texto, const std::exception& E);
// The error report naming screen, process and message; with SomenteLog (and always in the service)
// a "MonLog.txt" line instead. Never throws: a log that cannot be written goes to standard error.
void MostraErroProcesso(const QString& Tela, const QString& Processo, const QString& Mensagem,
                        bool SomenteLog = false);
void MostraMemoMensagem(const QString& Titulo, const QString& Memo);

// The texts of the error report and of its log form.
QString TextoErroProcesso(const QString& Tela, const QString& Processo, const QString& Mensagem);
QString TextoLogErroProcesso(const QString& Tela, const QString& Processo, const QString& Mensagem);

// Path of "MonLog.txt" (in the program folder unless set otherwise, as tests do).
QString CaminhoLog();
void DefineCaminhoLog(const QString& caminho);
// One log line: "[dd/MM/yyyy HH:mm:ss]" followed directly by the text, with its line end.
QString LinhaLog(const QDateTime& quando, const QString& Texto);
// Appends a line to "MonLog.txt" (UTF-8, one write). Throws std::system_error when it cannot.
void GravaLog(const QString& Texto);
