/*
 * Runs the stock program in one function: instance check, connection module, login, main window,
 * event loop and teardown. The global dmConexoes is created before the login and deleted after the
 * windows that use it. Early exits delete it too, once it exists.
 */
#include "InicializacaoEstoque.h"

#include "fVincularSCOC.h"

#include "CanalEncerramento.h"
#include "CheckPrevious.h"
#include "FuncoesMensagem.h"
#include "Login.h"
#include "fPrincEstoque.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

int ExecutaEstoque(const OpcoesInicioEstoque& opcoes)
{
    // This return comes before the guard below exists, so a second copy does not release the
    // instance held by the first.
    if (opcoes.verificaInstancia && CheckPreviousInstance(1))
        return 0;
    struct Libera {
        ~Libera() { LiberaInstancia(); }
    } libera;
    qApp->setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("Corvane_Estoque"));

    // one connection module for the whole run
    dmConexoes = new TdmConexoes(qApp, false, opcoes.conexao);
    const auto encerra = [] {
        delete dmConexoes;
        dmConexoes = nullptr;
    };
    if (dmConexoes->FalhaNaCriacao()) {
        encerra();
        return 1;
    }

    // Declared outside the block so that the login dialog is destroyed before the connections are
    // closed.
    int resultado = QDialog::Rejected;
    {
        TFrmLogin login;
        login.setNomeModulo(QStringLiteral("Módulo Estoque"));
        login.setValidarEmpresa(false);
        login.setArquivoIniVersao(opcoes.conexao.arquivoIni);
        if (opcoes.aoCriarLogin)
            opcoes.aoCriarLogin(&login);
        resultado = login.exec();
    }
    if (resultado != QDialog::Accepted) {
        dmConexoes->EncerrarConexoes();
        encerra();
        return 0;
    }

    std::unique_ptr<TfrmPrincEstoque> janela;
    try {
        janela = std::make_unique<TfrmPrincEstoque>();
        // Owned by the main window and deleted with it, whereupon the QPointer turns null.
        frmVincularSCOC = new TfrmVincularSCOC(janela.get()); // hidden until a link asks for it
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("Corvane_Estoque"), QStringLiteral("Criação da janela principal"),
                           QString::fromUtf8(e.what()));
        encerra();
        return 1;
    }

    std::unique_ptr<corvane::platform::CanalEncerramento> canal;
    if (opcoes.escutaEncerramento) {
        canal = std::make_unique<corvane::platform::CanalEncerramento>(QStringLiteral("Corvane_Estoque"));
        if (canal->escuta()) {
            // the updater's request ends the run without the question
            QObject::connect(canal.get(), &corvane::platform::CanalEncerramento::encerramentoPedido, janela.get(),
                             [j = janela.get()] { j->EncerraSemPerguntar(); });
        } else {
            qWarning("Corvane_Estoque: quit channel: %s", qPrintable(canal->errorString()));
        }
    }

    // Fechado is emitted inside closeEvent; the queued connection lets that event finish before
    // the loop is told to exit.
    QObject::connect(janela.get(), &TfrmPrincEstoque::Fechado, janela.get(), [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    const bool fechaSozinho = qApp->quitOnLastWindowClosed();
    // With this off, closing a window does not end the loop by itself; Fechado does. The former
    // setting is put back after exec().
    qApp->setQuitOnLastWindowClosed(false);
    janela->showMaximized();
    if (opcoes.aoMostrarJanela)
        QTimer::singleShot(0, janela.get(), [hook = opcoes.aoMostrarJanela, j = janela.get()] { hook(j); });
    const int codigo = qApp->exec();
    qApp->setQuitOnLastWindowClosed(fechaSozinho);
    // The channel goes first because its handler calls the window, and the window goes before the
    // connection module it uses.
    canal.reset();
    janela.reset();
    encerra();
    return codigo;
}
