/*
 * Runs the login dialog. The typed name and password are looked up when the password edit loses
 * focus within the form, when typing pauses, and again at the Login button if the texts have
 * changed since. EdtSenhaExit keeps each result with the texts it was made for, and
 * qryUsuarioAfterOpen refills the company list from it. ValidaLogin turns that result and the
 * chosen company into fSessao, and btLoginClick closes the form unless the answer is Rejected. Set
 * the properties before showing the form, because the layout without companies is applied at show
 * and is not undone.
 */
#include "Login.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>

#include <stdexcept>

namespace {

// Turns every letter to upper case as it is typed.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Answers Acceptable for every text, so typing is never refused, just rewritten. The cursor is
    // held within the new text because toUpper can change the length: "ß" becomes "SS".
    State validate(QString& input, int& pos) const override
    {
        input = input.toUpper();
        pos = std::min<int>(pos, int(input.size()));
        return Acceptable;
    }
};

// Replaces one style hint, the password character, and passes every other request on, so the edit
// otherwise looks as before.
class EstiloSenha : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

const char* const kTela = "TFrmLogin";

} // namespace

// Needs a running QApplication. setStyle does not take ownership, so the shared style is parented
// to qApp; the QPointer turns null when the application deletes it, and a later call then makes a
// new one.
void MascaraSenha(QLineEdit* edit)
{
    // one style for all password edits, alive as long as the application
    static QPointer<EstiloSenha> estilo;
    if (!estilo) {
        estilo = new EstiloSenha;
        estilo->setParent(qApp);
    }
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyle(estilo);
}

TFrmLogin::TFrmLogin(QWidget* parent, TdmConexoes* conexoes)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , fConexoes(conexoes ? conexoes : dmConexoes)
    , fArquivoIni(ArquivoIni())
{
    // Checked before any widget is built, since the lookups use fConexoes without testing it
    // again.
    if (!fConexoes)
        throw std::logic_error("TFrmLogin needs the connection module");
    setObjectName("FrmLogin");
    setFixedSize(416, 322);

    lblNomeModulo = new QLabel(this);
    lblNomeModulo->setObjectName("lblNomeModulo");
    lblNomeModulo->setAlignment(Qt::AlignCenter);
    QFont negrito = lblNomeModulo->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 4);
    lblNomeModulo->setFont(negrito);
    lblNomeModulo->setGeometry(0, 40, 416, 30);

    lblUsuario = new QLabel(QStringLiteral("Usuário"), this);
    lblUsuario->setObjectName("lblUsuario");
    lblUsuario->setGeometry(70, 116, 70, 24);
    EdtUsuario = new QLineEdit(this);
    EdtUsuario->setObjectName("EdtUsuario");
    // The edit is the validator's parent and deletes it.
    EdtUsuario->setValidator(new Maiusculas(EdtUsuario));
    EdtUsuario->setGeometry(150, 116, 200, 24);

    lblSenha = new QLabel(QStringLiteral("Senha"), this);
    lblSenha->setObjectName("lblSenha");
    lblSenha->setGeometry(70, 156, 70, 24);
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName("EdtSenha");
    MascaraSenha(EdtSenha);
    EdtSenha->setGeometry(150, 156, 200, 24);
    EdtSenha->installEventFilter(this);

    lblEmpresa = new QLabel(QStringLiteral("Empresa"), this);
    lblEmpresa->setObjectName("lblEmpresa");
    lblEmpresa->setGeometry(70, 196, 70, 24);
    cmbEmpresa = new QComboBox(this);
    cmbEmpresa->setObjectName("cmbEmpresa");
    cmbEmpresa->setGeometry(150, 196, 200, 24);

    btLogin = new QPushButton(QStringLiteral("Login"), this);
    btLogin->setObjectName("btLogin");
    btLogin->setGeometry(150, 235, 95, 30);
    btLogin->setDefault(true);
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName("btFechar");
    btFechar->setGeometry(255, 235, 95, 30);

    lbVersao = new QLabel(this);
    lbVersao->setObjectName("lbVersao");
    lbVersao->setGeometry(20, 245, 110, 20);

    setTabOrder(EdtUsuario, EdtSenha);
    setTabOrder(EdtSenha, cmbEmpresa);
    setTabOrder(cmbEmpresa, btLogin);
    setTabOrder(btLogin, btFechar);

    // the companies are offered once the user is known, without leaving the password edit
    fPausa = new QTimer(this);
    fPausa->setSingleShot(true);
    fPausa->setInterval(400);
    connect(fPausa, &QTimer::timeout, this, &TFrmLogin::consultaAoPausar);
    // Each keystroke restarts the 400 ms wait, so a lookup runs once typing stops and not per
    // letter. textEdited reports the user's typing and not setText; qOverload<> picks the start()
    // that takes no interval.
    connect(EdtUsuario, &QLineEdit::textEdited, fPausa, qOverload<>(&QTimer::start));
    connect(EdtSenha, &QLineEdit::textEdited, fPausa, qOverload<>(&QTimer::start));

    connect(btLogin, &QPushButton::clicked, this, &TFrmLogin::btLoginClick);
    connect(btFechar, &QPushButton::clicked, this, &TFrmLogin::btFecharClick);

    FormCreate();
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::FormCreate()
{
    lbVersao->setText(Versao);
}

void TFrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored; it
    // must not centre the form or write the ini again.
    if (!event->spontaneous())
        FormShow();
}

void TFrmLogin::FormShow()
{
    lblNomeModulo->setText(fNomeModulo);
    AjustaLayoutLogin();
    if (const QScreen* tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
    AtualizaVersaoIni();
}

// Without company validation the two company widgets are hidden and the buttons move up into their
// row: from y 235 to 196, 39 pixels, which is also what the height loses (322 to 283). The version
// label keeps its 10 pixel offset from the buttons. fLayoutAjustado makes this happen once, since
// the form can be shown again.
void TFrmLogin::AjustaLayoutLogin()
{
    if (fValidarEmpresa || fLayoutAjustado)
        return;
    fLayoutAjustado = true;
    const int topo = cmbEmpresa->y();
    lblEmpresa->hide();
    cmbEmpresa->hide();
    btLogin->move(btLogin->x(), topo);
    btFechar->move(btFechar->x(), topo);
    lbVersao->move(lbVersao->x(), topo + 10);
    setFixedHeight(283);
}

bool TFrmLogin::AtualizaVersaoIni()
{
    try {
        ConfiguracaoIni ini(fArquivoIni);
        ini.SetVer(Versao);
        ini.Grava();
        return true;
    } catch (const std::exception& e) {
        // a read-only installation still logs in; the version stays as it was
        MostraErroProcesso(kTela, "AtualizaVersaoIni", QString::fromUtf8(e.what()), true);
        return false;
    }
}

bool TFrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the password edit alone, while the form is visible and not yet ended. The exception
    // is caught here because it must not travel through Qt's event delivery; the event itself
    // still goes on to the base class.
    if (watched == EdtSenha && event->type() == QEvent::FocusOut && !fEncerrado && isVisible()) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // leaving the edit within the form, not the window losing focus to a message or another program
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            try {
                EdtSenhaExit();
            } catch (const std::exception& e) {
                MostraErroProcesso(kTela, "EdtSenhaExit", QString::fromUtf8(e.what()));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::EdtSenhaExit()
{
    // A lookup still waiting on the timer would repeat this one.
    fPausa->stop();
    fConsultado = true;
    fUsuarioConsultado = EdtUsuario->text();
    fSenhaConsultada = EdtSenha->text();
    // Cleared first, so that a lookup that throws cannot leave the previous user as the result.
    fResultado = {};
    fResultado = UsuarioAutenticacao::Autentica(fConexoes->MyConnection1(), fUsuarioConsultado, fSenhaConsultada,
                                                fApenasAdmin);
    qryUsuarioAfterOpen();
}

void TFrmLogin::consultaAoPausar()
{
    if (fEncerrado || !isVisible() || EdtUsuario->text().isEmpty())
        return;
    // The focus change may already have looked up these same texts; asking again would repeat the
    // query for nothing.
    if (fConsultado && EdtUsuario->text() == fUsuarioConsultado && EdtSenha->text() == fSenhaConsultada)
        return;
    try {
        EdtSenhaExit();
    } catch (const std::exception& e) {
        // the Login button reports it; a pause in typing only writes the log
        MostraErroProcesso(kTela, "EdtSenhaExit", QString::fromUtf8(e.what()), true);
    }
}

void TFrmLogin::qryUsuarioAfterOpen()
{
    if (!fValidarEmpresa)
        return;
    // The choice is read before the list is rebuilt, so a company already picked stays selected if
    // the user found may use it. With no user the list becomes empty.
    const int escolhida = cmbEmpresa->currentIndex() >= 0 ? cmbEmpresa->currentData().toInt() : 0;
    abreEmpresas(fResultado ? fResultado.Usuario->CodUsu : 0);
    carregaEmpresas(escolhida, true);
}

// A codUsu of 0 or less gives an empty list without a query.
void TFrmLogin::abreEmpresas(int codUsu)
{
    fEmpresas = codUsu > 0 ? UsuarioAutenticacao::EmpresasDoUsuario(fConexoes->MyConnection1(), codUsu)
                           : QList<TEmpresaUsuario>{};
}

void TFrmLogin::carregaEmpresas(int codigo, bool primeira)
{
    cmbEmpresa->clear();
    for (const TEmpresaUsuario& e : std::as_const(fEmpresas))
        cmbEmpresa->addItem(e.NomeFantasia, e.CodEmp);
    // findData gives -1 for a company no longer in the list. Then the first entry is taken if
    // primeira is set and there is one; otherwise nothing stays selected.
    const int indice = cmbEmpresa->findData(codigo);
    cmbEmpresa->setCurrentIndex(indice >= 0 ? indice : (primeira && cmbEmpresa->count() > 0 ? 0 : -1));
}

int TFrmLogin::ValidaLogin()
{
    if (EdtUsuario->text().isEmpty()) {
        Aviso(TextoRecusa(TMotivoRecusa::NomeVazio));
        return Rejected;
    }
    // A result counts for the exact texts it was made with, so pressing Enter right after typing
    // still looks up what is shown.
    if (!fConsultado || EdtUsuario->text() != fUsuarioConsultado || EdtSenha->text() != fSenhaConsultada)
        EdtSenhaExit();
    if (!fResultado) {
        Aviso(fResultado.Mensagem());
        return Rejected;
    }
    // Refers into fResultado, so no new lookup may run before fSessao is built from it.
    const TUsuarioAutenticado& usuario = *fResultado.Usuario;

    // Without company validation the session takes over the company already set globally.
    int codEmp = gCodEmpresa;
    if (fValidarEmpresa) {
        const int escolhida = cmbEmpresa->currentIndex() >= 0 ? cmbEmpresa->currentData().toInt() : 0;
        // The companies are read again at the button. Passing false keeps a company that is no
        // longer offered from being silently replaced by the first one: codEmp becomes 0 and
        // VerificaEmpresa decides on it.
        abreEmpresas(usuario.CodUsu);
        carregaEmpresas(escolhida, false);
        codEmp = cmbEmpresa->currentIndex() >= 0 ? cmbEmpresa->currentData().toInt() : 0;
        const TMotivoRecusa motivo = UsuarioAutenticacao::VerificaEmpresa(fEmpresas, codEmp);
        if (motivo == TMotivoRecusa::SemEmpresa) {
            Aviso(TextoRecusa(motivo));
            // Stops the focus and timer lookups from here on, since the connections they need may
            // be closed next. During a user switch the connections stay open.
            fEncerrado = true;
            if (!fTrocaDeUsuario)
                fConexoes->EncerrarConexoes();
            return SemEmpresa;
        }
        if (motivo != TMotivoRecusa::Nenhum) {
            Aviso(TextoRecusa(motivo));
            return Rejected;
        }
    }

    fSessao = TSessaoUsuario::De(usuario, codEmp);
    if (!fTrocaDeUsuario)
        fSessao.Aplica();
    return Accepted;
}

void TFrmLogin::btLoginClick()
{
    int resultado = Rejected;
    try {
        resultado = ValidaLogin();
    } catch (const RIZAVADOVuveduduz& e) {
        // Shown as a plain warning with its own text; other exceptions are reported as a process
        // error. In both cases the form stays open for another try.
        Aviso(e.Message());
        return;
    } catch (const std::exception& e) {
        MostraErroProcesso(kTela, "btLoginClick", QString::fromUtf8(e.what()));
        return;
    }
    // Accepted and SemEmpresa both end the dialog, and the caller tells them apart by the result
    // of exec.
    if (resultado != Rejected)
        done(resultado);
}

void TFrmLogin::btFecharClick()
{
    reject();
}

void TFrmLogin::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(0x2e, 0x5e, 0x2a));
    fundo.setColorAt(0.35, QColor(0xe9, 0xef, 0xe4));
    fundo.setColorAt(1, QColor(0xc8, 0xd6, 0xc0));
    p.fillRect(rect(), fundo);
    p.setPen(QColor(0x2e, 0x5e, 0x2a));
    // Reduced by one pixel because drawRect puts the right and bottom lines just outside the given
    // size.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QDialog::paintEvent(event);
}
