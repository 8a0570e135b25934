#include "Inicializacao.h"

#include "CheckPrevious.h"
#include "Menu.h"
#include "Login.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

const QString kTitulo = QStringLiteral("Corvane - Sistema de apoio a vendas");

void encerraConexoes()
{
    delete dmConexoes; // clears the global
    dmConexoes = nullptr;
}

} // namespace

int ExecutaCorvane(const OpcoesInicio& opcoes)
{
    if (opcoes.verificaInstancia && CheckPreviousInstance(1))
        return 0;
    struct Libera {
        ~Libera() { LiberaInstancia(); }
    } libera;

    DefineTituloAplicacao(kTitulo);

    dmConexoes = new TdmConexoes(qApp, false, opcoes.conexao);
    if (dmConexoes->FalhaNaCriacao()) {
        // reported by the module; nothing else starts
        encerraConexoes();
        return 1;
    }

    // the customer data module dmPrincipal takes its place here

    int resultado = QDialog::Rejected;
    {
        auto FrmLogin = std::make_unique<TFrmLogin>();
        FrmLogin->setValidarEmpresa(true);
        FrmLogin->setArquivoIniVersao(opcoes.conexao.arquivoIni);
        if (opcoes.aoCriarLogin)
            opcoes.aoCriarLogin(FrmLogin.get());
        resultado = FrmLogin->exec();
    }
    if (resultado != QDialog::Accepted) {
        dmConexoes->EncerrarConexoes();
        encerraConexoes();
        return 0;
    }

    try {
        FrmMenu = new TFrmMenu;
        FrmMenu->ArquivoIniVersao = opcoes.conexao.arquivoIni;
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("Corvane"), QStringLiteral("Criação do menu principal"),
                           QString::fromUtf8(e.what()));
        encerraConexoes();
        return 1;
    }
    // the protocols and agenda data modules (dmProtocolos, dmAgenda) take their places here

    QObject::connect(FrmMenu, &TFrmMenu::Fechado, FrmMenu, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const bool fechaSozinho = qApp->quitOnLastWindowClosed();
    qApp->setQuitOnLastWindowClosed(false); // the main form's close ends the program, not the last window
    FrmMenu->showMaximized();
    if (opcoes.aoMostrarMenu)
        QTimer::singleShot(0, FrmMenu, [hook = opcoes.aoMostrarMenu] { hook(FrmMenu); });
    const int codigo = qApp->exec();
    qApp->setQuitOnLastWindowClosed(fechaSozinho);

    delete FrmMenu; // clears the global
    FrmMenu = nullptr;
    encerraConexoes();
    return codigo;
}

void PreencheLogin(TFrmLogin* login, const QString& usuario, const QString& senha, int empresa)
{
    QTimer::singleShot(0, login, [login, usuario, senha, empresa] {
        login->EdtUsuario->setText(usuario);
        login->EdtSenha->setText(senha);
        try {
            login->EdtSenhaExit();
        } catch (const std::exception& e) {
            MostraErroProcesso(QStringLiteral("TFrmLogin"), QStringLiteral("EdtSenhaExit"), QString::fromUtf8(e.what()));
        }
        if (empresa > 0)
            login->cmbEmpresa->setCurrentIndex(login->cmbEmpresa->findData(empresa));
        login->btLoginClick();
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
