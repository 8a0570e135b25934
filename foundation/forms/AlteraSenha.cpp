/*
 * Lets the logged-in user replace the password. The row for gCodUsuario is read once at
 * construction; a click then passes the three typed texts to UsuarioAutenticacao for checking,
 * asks for confirmation and only after that stores the new password. AlteraSenha lets exceptions
 * through, and the click handler turns them into messages. The dialog opened by MostraAlteraSenha
 * is shared through FrmAlteraSenha, which the destructor clears.
 */
#include "AlteraSenha.h"

#include "FuncoesMensagem.h"
#include "Login.h"
#include "UsuarioAutenticacao.h"
#include "VarGlobais.h"
#include "Query.h"
#include "uDMConexoes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TFrmAlteraSenha* FrmAlteraSenha = nullptr;

TFrmAlteraSenha::TFrmAlteraSenha(QWidget* parent, TdmConexoes* conexoes)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    // Resolved before any widget is built, because qrUsuario takes its connection from here and
    // FormCreate opens that query at the end of the constructor.
    fConexoes = conexoes ? conexoes : dmConexoes;
    TdmConexoes* dm = fConexoes;
    if (!dm)
        throw std::logic_error("TFrmAlteraSenha needs the connection module");
    setObjectName("FrmAlteraSenha");
    setWindowTitle(QStringLiteral("Alteração de Senha de Usuário"));
    setAttribute(Qt::WA_DeleteOnClose);

    lbUsuario = new QLabel(this);
    lbUsuario->setObjectName("lbUsuario");
    QFont negrito = lbUsuario->font();
    negrito.setBold(true);
    lbUsuario->setFont(negrito);

    auto senha = [this](const char* nome) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(nome));
        MascaraSenha(edit);
        edit->setMinimumWidth(180);
        return edit;
    };
    EdtSenha = senha("EdtSenha");
    edtNovaSenha = senha("edtNovaSenha");
    edtConfNovaSenha = senha("edtConfNovaSenha");

    btnPesquisa = new QPushButton(QStringLiteral("Alterar Senha"), this);
    btnPesquisa->setObjectName("btnPesquisa");
    // With auto-default off on both buttons, Enter in a password field presses neither of them.
    btnPesquisa->setAutoDefault(false);
    AdvSmoothButton1 = new QPushButton(QStringLiteral("Fechar"), this);
    AdvSmoothButton1->setObjectName("AdvSmoothButton1");
    AdvSmoothButton1->setAutoDefault(false);
    connect(btnPesquisa, &QPushButton::clicked, this, &TFrmAlteraSenha::btnPesquisaClick);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &TFrmAlteraSenha::AdvSmoothButton1Click);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Senha atual"), EdtSenha);
    campos->addRow(QStringLiteral("Nova Senha"), edtNovaSenha);
    campos->addRow(QStringLiteral("Confirma Nova Senha"), edtConfNovaSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnPesquisa);
    botoes->addWidget(AdvSmoothButton1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(lbUsuario);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    setFixedSize(sizeHint());

    qrUsuario = new corvane::db::Query(dm->MyConnection1(), this);
    qrUsuario->setObjectName("qrUsuario");
    qrUsuario->setReadOnly(true);
    qrUsuario->setSql(QStringLiteral("SELECT CODUSU, NOMEUSU FROM TABUSUARIO\nWHERE CODUSU = :CODUSU"));

    // Must stay last: it uses both lbUsuario and qrUsuario.
    FormCreate();
}

TFrmAlteraSenha::~TFrmAlteraSenha()
{
    // A dialog constructed directly is not the shared one, and its destruction must leave the
    // shared pointer alone.
    if (FrmAlteraSenha == this)
        FrmAlteraSenha = nullptr;
}

void TFrmAlteraSenha::FormCreate()
{
    qrUsuario->param("CODUSU").setValue(gCodUsuario);
    qrUsuario->open();
    lbUsuario->setText(QStringLiteral("Usuário: ") + qrUsuario->field("NOMEUSU").asString());
}

QString TFrmAlteraSenha::Password(const QString& Senha)
{
    return TdmConexoes::Password(Senha);
}

bool TFrmAlteraSenha::AlteraSenha()
{
    const QSqlDatabase conexao = fConexoes->MyConnection1();
    // When the query found no row, code 0 goes to the check in place of a user code.
    const int codUsu = qrUsuario->isEmpty() ? 0 : qrUsuario->field("CODUSU").asInt();
    const TMotivoRecusa motivo = UsuarioAutenticacao::VerificaAlteracaoSenha(
        conexao, codUsu, EdtSenha->text(), edtNovaSenha->text(), edtConfNovaSenha->text());
    if (motivo != TMotivoRecusa::Nenhum) {
        Aviso(TextoRecusa(motivo));
        return false;
    }
    // Asked after the checks, so the user never confirms a change that is then refused. Declining
    // returns false with nothing stored.
    if (!Confirma(QStringLiteral("Confirma alteração de senha?")))
        return false;
    UsuarioAutenticacao::GravaSenha(conexao, codUsu, edtNovaSenha->text());
    Informa(QStringLiteral("Senha alterada com sucesso"));
    return true;
}

void TFrmAlteraSenha::btnPesquisaClick()
{
    // Stays false after a refusal, a declined confirmation or a caught exception, so the dialog
    // remains open with the typed texts for another try.
    bool alterada = false;
    try {
        alterada = AlteraSenha();
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TFrmAlteraSenha"), QStringLiteral("btnPesquisaClick"), QString::fromUtf8(e.what()));
    }
    if (alterada)
        close();
}

void TFrmAlteraSenha::AdvSmoothButton1Click()
{
    close();
}

void TFrmAlteraSenha::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The gradient spans the current height and is filled before the base class paints, so it
    // stays behind whatever that draws.
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(0xf4, 0xf7, 0xf1));
    fundo.setColorAt(1, QColor(0xc8, 0xd6, 0xc0));
    p.fillRect(rect(), fundo);
    QDialog::paintEvent(event);
}

TFrmAlteraSenha* MostraAlteraSenha(QWidget* parent)
{
    // Closing deletes the dialog and its destructor resets the pointer, so the next call builds a
    // new one with empty fields. While one is open, the call brings it forward and ignores parent.
    if (!FrmAlteraSenha)
        FrmAlteraSenha = new TFrmAlteraSenha(parent);
    FrmAlteraSenha->show();
    FrmAlteraSenha->raise();
    FrmAlteraSenha->activateWindow();
    return FrmAlteraSenha;
}
