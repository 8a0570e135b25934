/*
 * Lets the program run unattended from a command line: it reads the capture options, fills in and
 * submits the login dialog, saves a window as PNG and writes messages to stderr instead of showing
 * them. PreencheLogin only queues its work, which runs once an event loop is turning, such as that
 * of the login dialog.
 */
#include "CapturaTela.h"

#include "Login.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

LinhaCaptura LeLinhaCaptura(const QStringList& argumentos, const QString& telaPadrao)
{
    QCommandLineParser linha;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Log in from the environment, save a screen as PNG and end."),
                                        QStringLiteral("file"));
    const QCommandLineOption tela(QStringLiteral("tela"),
                                  QStringLiteral("The screen to save: a window class (default %1).").arg(telaPadrao),
                                  QStringLiteral("class"), telaPadrao);
    const QCommandLineOption telas(QStringLiteral("telas"), QStringLiteral("Lists the screens --tela knows."));
    linha.addOption(screenshot);
    linha.addOption(tela);
    linha.addOption(telas);
    // process() ends the program itself on an unknown option or a missing value, so the return is
    // reached only with a well-formed line.
    linha.process(argumentos);
    return {linha.isSet(telas), linha.isSet(screenshot), linha.value(screenshot), linha.value(tela)};
}

void PreencheLogin(TFrmLogin* login, const QString& usuario, const QString& senha, int empresa)
{
    // The values are captured by copy because the caller's arguments may be gone when the timer
    // fires. With login as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, login, [login, usuario, senha, empresa] {
        login->EdtUsuario->setText(usuario);
        login->EdtSenha->setText(senha);
        try {
            // Setting the text does not move the focus, so the exit handler is called by hand,
            // before cmbEmpresa is searched.
            login->EdtSenhaExit();
        } catch (const std::exception& e) {
            MostraErroProcesso(QStringLiteral("TFrmLogin"), QStringLiteral("EdtSenhaExit"), QString::fromUtf8(e.what()));
        }
        // Zero or a negative number keeps the current company. A code not in the list makes
        // findData return -1, which clears the selection.
        if (empresa > 0)
            login->cmbEmpresa->setCurrentIndex(login->cmbEmpresa->findData(empresa));
        login->btLoginClick();
        // A dialog still visible after the click was not accepted; rejecting it avoids waiting for
        // input that nobody will type.
        if (login->isVisible())
            login->reject();
    });
}

bool SalvaImagemJanela(QWidget* janela, const QString& arquivo)
{
    return janela && janela->grab().save(arquivo, "PNG");
}

bool MensagensConsole::exibe(const Mensagem& mensagem)
{
    QString texto = mensagem.titulo.isEmpty() ? mensagem.texto : mensagem.titulo + QStringLiteral(": ") + mensagem.texto;
    if (!mensagem.memo.isEmpty())
        texto += QLatin1Char('\n') + mensagem.memo;
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    return false;
}

QString SenhaDoAmbiente()
{
    QString senha;
    const QString arquivo = qEnvironmentVariable("CORVANE_LOGIN_SENHA_ARQUIVO");
    // The file takes precedence, and only its first line is used, without a carriage return. If it
    // cannot be read, the password stays empty and the other variable is not tried.
    if (!arquivo.isEmpty()) {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly))
            senha = QString::fromUtf8(f.readAll()).section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
        else
            std::fprintf(stderr, "Corvane: cannot read %s\n", qPrintable(arquivo));
    } else {
        senha = qEnvironmentVariable("CORVANE_LOGIN_SENHA");
    }
    // Removed on both paths so that child processes do not inherit it. A later call can therefore
    // get a password only from the file.
    qunsetenv("CORVANE_LOGIN_SENHA");
    return senha;
}
