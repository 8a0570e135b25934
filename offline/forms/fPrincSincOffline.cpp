/*
 * Lets the user pick a total or a normal synchronisation, confirm it and follow its progress.
 * btnIniciarClick builds a TdmConexoes and a TdmOffline for that one run and links them to the
 * progress bar, the status line and a password prompt through callbacks. fSincronizando is the
 * shared state: while it is set, four controls are disabled, a second start returns at once and
 * closing is refused. The proxy settings sit in one TProxyConfig owned by the window;
 * TfrmConfiguraProxy changes it by reference and the window reads it again afterwards.
 */
#include "fPrincSincOffline.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "InternetSettings.h"
#include "fDialogoSenha.h"
#include "uDmOffline.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

QString TfrmPrincSincOffline::Titulo() { return QStringLiteral("Corvane - Sincronizador do Módulo Offline"); }

QString TfrmPrincSincOffline::MensagemEmAndamento()
{
    return QStringLiteral("Sincronização em andamento. Aguarde até o final do processo para finalizar o programa");
}

// fProxy is built in the initialiser list, from the program folder and the key file given by the
// ini, so it already exists when chkProxy reads it on the last line.
TfrmPrincSincOffline::TfrmPrincSincOffline(const ParametrosConexao& parametros, const QString& pasta, QWidget* parent)
    : QWidget(parent)
    , fParametros(parametros)
    , fPasta(pasta)
    , fProxy(std::make_unique<TProxyConfig>(pasta, ConfiguracaoIni(parametros.arquivoIni).arquivoChave()))
{
    setObjectName(QStringLiteral("TfrmPrincSincOffline"));
    setWindowTitle(Titulo());
    auto* l = new QVBoxLayout(this);
    lbTitulo = new QLabel(Titulo(), this);
    // The title scales the default font instead of fixing a size: 10 points become 13.
    QFont f = lbTitulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    lbTitulo->setFont(f);
    lbTexto = new QLabel(QStringLiteral(
        "Este programa fará a sincronização entre o seu banco de dados e o banco de dados do servidor, trazendo a você "
        "as informações mais atuais, bem como atualizando o servidor com suas informações.\r\n\r\nRecomenda-se que "
        "nenhuma das aplicações relacionadas ao Corvane esteja em execução no momento da sincronização.\r\n\r\n"
        "Selecione o método de sincronização desejado e pressione o botão \"Iniciar Sincronização\" para realizar o "
        "processo."), this);
    lbTexto->setWordWrap(true);
    rbTotal = new QRadioButton(QStringLiteral("Total: limpa seu banco de dados local e faz o download de todas as "
                                              "informações do banco de dados do servidor"), this);
    rbTotal->setObjectName(QStringLiteral("rbTotal"));
    rbNormal = new QRadioButton(QStringLiteral("Normal: faz o download e envia as informações desde a data da última "
                                               "sincronização"), this);
    rbNormal->setObjectName(QStringLiteral("rbNormal"));
    // Both radio buttons have this window as parent, so Qt keeps them exclusive and
    // btnIniciarClick needs to read only rbTotal.
    rbNormal->setChecked(true);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setValue(0);
    lbStatus = new QLabel(QStringLiteral("Status"), this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    chkProxy = new QCheckBox(QStringLiteral("Conectar-se através de proxy"), this);
    chkProxy->setObjectName(QStringLiteral("chkProxy"));
    chkProxy->setEnabled(false);
    chkProxy->hide();
    lbConfigurar = new QLabel(QStringLiteral("<a href=\"#\">configurar</a>"), this);
    lbConfigurar->hide();
    connect(lbConfigurar, &QLabel::linkActivated, this, [this] { ConfigurarProxy(); });
    btnIniciar = new QPushButton(QStringLiteral("Iniciar Sincronização"), this);
    btnIniciar->setObjectName(QStringLiteral("btnIniciar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    connect(btnIniciar, &QPushButton::clicked, this, [this] { btnIniciarClick(); });
    // Goes through QWidget::close so that closeEvent can still refuse it.
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

    l->addWidget(lbTitulo);
    l->addWidget(lbTexto);
    l->addWidget(rbTotal);
    l->addWidget(rbNormal);
    auto* proxy = new QHBoxLayout;
    proxy->addWidget(chkProxy);
    proxy->addWidget(lbConfigurar);
    proxy->addStretch();
    l->addLayout(proxy);
    l->addWidget(pbProgresso);
    l->addWidget(lbStatus);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnIniciar);
    botoes->addWidget(btnSair);
    l->addLayout(botoes);
    // a fixed border: wide enough for the options on one line, tall enough for the wrapped text
    constexpr int largura = 760;
    // Has to follow the last row added: lbTexto wraps, so the height depends on the width and on
    // the rows already in the layout.
    setFixedSize(largura, l->heightForWidth(largura));
    chkProxy->setChecked(fProxy->Ativo());
}

// Defined here because the header only forward-declares TProxyConfig, and the unique_ptr needs the
// complete type to delete it.
TfrmPrincSincOffline::~TfrmPrincSincOffline() = default;

// Sets the flag and the controls together, so that what the user can press matches what closeEvent
// and btnIniciarClick allow.
void TfrmPrincSincOffline::setSincronizando(bool v)
{
    fSincronizando = v;
    for (QWidget* w : {static_cast<QWidget*>(btnIniciar), static_cast<QWidget*>(btnSair),
                       static_cast<QWidget*>(rbTotal), static_cast<QWidget*>(rbNormal)})
        w->setEnabled(!v);
}

// Proxy() hands out a reference that can be changed from outside, so the box is read again
// whenever the window is shown.
void TfrmPrincSincOffline::showEvent(QShowEvent* e)
{
    chkProxy->setChecked(fProxy->Ativo());
    QWidget::showEvent(e);
}

// Ignoring the event keeps the window open during a run, which matters because the callbacks of
// the running TdmOffline write to this window's widgets.
void TfrmPrincSincOffline::closeEvent(QCloseEvent* e)
{
    if (fSincronizando) {
        Aviso(MensagemEmAndamento());
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Both modules are destroyed when this method returns, so the whole run has to take place inside
// SincronizarDados. The method is public, hence the test of the flag besides the disabled button.
void TfrmPrincSincOffline::btnIniciarClick()
{
    if (fSincronizando)
        return;
    // fresh connections and a fresh terminal code for every run
    auto conexoes = std::make_unique<TdmConexoes>(this, false, fParametros);
    // exit only asks the event loop to end with code 1, so the return is needed to stop here. The
    // flag has not been set yet and needs no undoing.
    if (conexoes->FalhaNaCriacao()) {
        QApplication::exit(1);
        return;
    }
    auto offline = std::make_unique<TdmOffline>(conexoes.get(), this);
    offline->DefineBancoServidor(fBancoServidor);
    // The maximum goes first because QProgressBar ignores a value outside its range: with an old
    // maximum of 100, step 150 of 200 would be lost.
    offline->fBarraProgresso = [this](int p, int m) {
        pbProgresso->setMaximum(m);
        pbProgresso->setValue(p);
    };
    offline->fLabelSituacao = [this](const QString& t) { lbStatus->setText(t); };
    // A cancelled dialog gives an empty string, so the receiver sees it as an empty password.
    offline->fSolicitaSenha = [this](const QString& pedido) {
        TfrmDialogoSenha d(this, true, pedido, false);
        return d.exec() == QDialog::Accepted ? d.edtSenha->text() : QString();
    };
    if (fBackup)
        offline->DefineBackup(fParametros.arquivoIni, QDir(fPasta).filePath(QStringLiteral("backup")));
    setSincronizando(true);
    // Runs on every way out from here, a declined question or an exception included. offline goes
    // first because it was built on the raw pointer to conexoes; the controls come back only after
    // both are gone.
    const auto fim = qScopeGuard([&] {
        offline.reset();
        conexoes.reset();
        setSincronizando(false);
    });
    const bool total = rbTotal->isChecked();
    const QString comum = QStringLiteral("Finalize todos os programas abertos antes de prosseguir. A navegação em sites "
                                         "ou downloads de arquivos podem comprometer a velocidade do processo.") +
                          QStringLiteral("\r") + QStringLiteral("\r") + QStringLiteral("Deseja prosseguir?");
    const QString pergunta = total ? QStringLiteral("ATENÇÃO! Este processo excluirá TODAS as informações de seu banco de "
                                                    "dados e fará o download de TODAS as informações do servidor, isso "
                                                    "pode tornar o processo demorado. \r") + comum
                                   : comum;
    // Declining leaves through the guard above, which restores the controls before any data has
    // been synchronised.
    if (!Confirma(pergunta))
        return;
    offline->SincronizarDados(total ? TTipoSincronizacao::Total : TTipoSincronizacao::Parcial);
}

// The box is read again after a save and after a cancel alike, so it follows fProxy and not the
// dialog's result.
void TfrmPrincSincOffline::ConfigurarProxy()
{
    TfrmConfiguraProxy d(*fProxy, this);
    d.exec();
    chkProxy->setChecked(fProxy->Ativo());
}

// ---- TfrmConfiguraProxy

TfrmConfiguraProxy::TfrmConfiguraProxy(TProxyConfig& proxy, QWidget* parent)
    : QDialog(parent), fProxy(proxy)
{
    setObjectName(QStringLiteral("TfrmConfiguraProxy"));
    setWindowTitle(QStringLiteral("Configurações de proxy"));
    auto* l = new QFormLayout(this);
    edtHost = new QLineEdit(this);
    edtPorta = new QLineEdit(this);
    edtUsuario = new QLineEdit(this);
    edtSenha = new QLineEdit(this);
    edtSenha->setEchoMode(QLineEdit::Password);
    chkAtivo = new QCheckBox(QStringLiteral("Utilizar configurações de proxy"), this);
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    l->addRow(QStringLiteral("Host"), edtHost);
    l->addRow(QStringLiteral("Porta"), edtPorta);
    l->addRow(QStringLiteral("Usuário"), edtUsuario);
    l->addRow(QStringLiteral("Senha"), edtSenha);
    l->addRow(chkAtivo);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSalvar);
    b->addWidget(btnCancelar);
    l->addRow(b);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Answering no to the question writes nothing but still closes the dialog through accept(); only a
// bad port keeps it open, with the typed values intact.
void TfrmConfiguraProxy::btnSalvarClick()
{
    if (Confirma(QStringLiteral("Gravar configurações de proxy?"))) {
        bool ok = false;
        // Blanks around the number are dropped, so " 8080 " gives 8080. An empty field also leaves
        // ok false but is let through, and the port is then set to 0; "80a" is refused.
        const int porta = edtPorta->text().trimmed().toInt(&ok);
        if (!ok && !edtPorta->text().trimmed().isEmpty()) {
            // nothing is written when the port is not a whole number
            Aviso(TdmOffline::MensagemPortaInvalida(edtPorta->text()));
            return;
        }
        fProxy.SetUsuario(edtUsuario->text());
        fProxy.SetSenha(edtSenha->text());
        fProxy.SetHost(edtHost->text());
        fProxy.SetPorta(porta);
        fProxy.SetAtivo(chkAtivo->isChecked());
    }
    accept();
}
