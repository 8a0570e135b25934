/*
 * Builds the support-call window in code and sends what the user typed through a TEnvioSuporte.
 * The constructor creates the fields, fills the recipient list from the configuration and wires
 * the buttons. Sending copies the widgets into a ChamadoSuporte, follows the sender's status and
 * progress signals on the label and the bar, and hands back the sender's result. The window
 * registers itself in a global pointer and deletes itself on close, so it has to be created with
 * new.
 */
#include "EnvioBaseTellarin.h"

#include "EnvioSuporte.h"
#include "FuncoesQuery.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmEnvioBaseTellarin* FrmEnvioBaseTellarin = nullptr;

namespace {
// Without the connection module this yields a default QSqlDatabase, which is invalid, instead of
// dereferencing a null pointer.
QSqlDatabase conexao() { return dmConexoes ? dmConexoes->MyConnection1() : QSqlDatabase(); }
} // namespace

TFrmEnvioBaseTellarin::TFrmEnvioBaseTellarin(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmEnvioBaseTellarin"));
    setWindowTitle(QStringLiteral("Abrir Chamado ao Suporte - Tellarin"));
    setWindowFlag(Qt::Window, true);
    // Closing destroys the form, and the destructor then clears the global, so callers must not
    // keep their own raw pointer past a close.
    setAttribute(Qt::WA_DeleteOnClose);
    FrmEnvioBaseTellarin = this;

    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    // The pointer is taken by reference, so the call fills the member itself. Rows appear in call
    // order, which is also the order in which Tab visits them.
    auto linha = [&](QLineEdit*& edit, const char* nome, const char* rotulo) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(nome));
        campos->addRow(QString::fromUtf8(rotulo), edit);
    };
    linha(Edit1, "Edit1", "Contato da Empresa :");
    linha(Edit2, "Edit2", "Telefones :");
    linha(Edit3, "Edit3", "Email :");
    linha(Edit4, "Edit4", "MSN / Skype :");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    campos->addRow(QStringLiteral("Enviar para :"), ComboBox1);
    auto memo = [&](QPlainTextEdit*& edit, const char* nome, const char* rotulo) {
        edit = new QPlainTextEdit(this);
        edit->setObjectName(QString::fromLatin1(nome));
        // Tab moves on to the next field instead of putting a tab character into the text.
        edit->setTabChangesFocus(true);
        campos->addRow(QString::fromUtf8(rotulo), edit);
    };
    memo(MemoProblemaOcorrido, "MemoProblemaOcorrido", "Problema Ocorrido :");
    memo(MemoReproduzirProblema, "MemoReproduzirProblema", "Como Reproduzir o Problema :");
    memo(MemoDetalhes, "MemoDetalhes", "Outros Detalhes :");
    layout->addLayout(campos);

    cbenviabd = new QCheckBox(QStringLiteral("Enviar Base de Dados do Sistema"), this);
    cbenviabd->setObjectName(QStringLiteral("cbenviabd"));
    cbenviabd->setChecked(true);
    layout->addWidget(cbenviabd);
    Progresso = new QProgressBar(this);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setRange(0, 100);
    Progresso->setValue(0);
    layout->addWidget(Progresso);
    stStatus = new QLabel(QStringLiteral("Status"), this);
    stStatus->setObjectName(QStringLiteral("stStatus"));
    layout->addWidget(stStatus);

    auto* botoes = new QHBoxLayout;
    Label15 = new QPushButton(QStringLiteral("Ajuda"), this);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setFlat(true);
    SpeedButton1 = new QPushButton(QStringLiteral("Enviar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    BtnCancelaNF = new QPushButton(QStringLiteral("Sair"), this);
    BtnCancelaNF->setObjectName(QStringLiteral("BtnCancelaNF"));
    botoes->addWidget(Label15);
    botoes->addStretch();
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(BtnCancelaNF);
    layout->addLayout(botoes);

    ComboBox1->addItems(TEnvioSuporte(ArquivoIni(), conexao()).EnderecosSuporte());
    // With no configured address the index is -1, and currentText() then gives an empty recipient
    // when the call is sent.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BtnCancelaNF, &QPushButton::clicked, this, &QWidget::close);
    connect(Label15, &QPushButton::clicked, this, [] { AbreAjuda(QStringLiteral("suport.html")); });
}

TFrmEnvioBaseTellarin::~TFrmEnvioBaseTellarin()
{
    // A second form would have replaced the pointer, so only the form it still points to may clear
    // it.
    if (FrmEnvioBaseTellarin == this)
        FrmEnvioBaseTellarin = nullptr;
}

void TFrmEnvioBaseTellarin::habilita(bool sim)
{
    SpeedButton1->setEnabled(sim);
    BtnCancelaNF->setEnabled(sim);
    cbenviabd->setEnabled(sim);
}

bool TFrmEnvioBaseTellarin::SpeedButton1Click()
{
    ChamadoSuporte c;
    c.Contato = Edit1->text();
    c.Telefones = Edit2->text();
    c.Email = Edit3->text();
    c.Mensageiro = Edit4->text();
    c.Destinatario = ComboBox1->currentText();
    c.Problema = MemoProblemaOcorrido->toPlainText();
    c.Reproduzir = MemoReproduzirProblema->toPlainText();
    c.Detalhes = MemoDetalhes->toPlainText();
    c.EnviaBanco = cbenviabd->isChecked();

    // The sender lives on the stack for this one call; its destruction on return also drops both
    // connections below.
    TEnvioSuporte envio(ArquivoIni(), conexao());
    connect(&envio, &TEnvioSuporte::Status, this, [this](const QString& texto) { stStatus->setText(texto); });
    connect(&envio, &TEnvioSuporte::Progresso, this, [this](qint64 posicao, qint64 maximo) {
        // 0..0 is a busy bar; bytes counted in KB so that large files fit an int
        Progresso->setRange(0, int(maximo / 1024));
        // Position and maximum are divided alike, so their proportion holds: 2621440 of 5242880
        // bytes is shown as 2560 of 5120.
        Progresso->setValue(int(posicao / 1024));
    });
    // The send and exit buttons and the database option stay locked while Envia runs, so neither a
    // second send nor an exit can start from them.
    habilita(false);
    const bool ok = envio.Envia(c);
    habilita(true);
    // After a failure the bar returns to 0..100, since the sender may have left it busy or scaled
    // in KB. After a success the last status and progress stay visible.
    if (!ok) {
        Progresso->setRange(0, 100);
        Progresso->setValue(0);
        stStatus->setText(QStringLiteral("Status"));
    }
    return ok;
}
