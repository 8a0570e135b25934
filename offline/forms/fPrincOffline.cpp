/*
 * Lets the administrator register the laptops that may synchronise, store the connection settings
 * and produce or e-mail the control file. The main window reads the terminals through
 * TerminaisOffline on the fConexoes connection, while settings and control file go through
 * fOffline. TfrmConfiguraTerminal adds a terminal when given code 0 and edits an existing one
 * otherwise; once it is accepted, the main window reads the list again. The constructor obtains a
 * session number that closeEvent hands back.
 */
#include "fPrincOffline.h"

#include "FuncoesMensagem.h"
#include "fConsultas.h"
#include "Statement.h"
#include "uDMConexoes.h"
#include "uDmOffline.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the three groups, wires the buttons and only then loads the terminals. TdmOffline is a
// QObject and can't be copied, so the window works on the caller's object, which must outlive it.
TfrmPrincOffline::TfrmPrincOffline(TdmConexoes& conexoes, TdmOffline& offline, const QString& pasta, QWidget* parent)
    : QWidget(parent), fConexoes(conexoes), fOffline(offline), fPasta(pasta)
{
    setObjectName(QStringLiteral("TfrmPrincOffline"));
    setWindowTitle(QStringLiteral("Configuração do Módulo Offline"));
    auto* l = new QVBoxLayout(this);

    auto* gTerm = new QGroupBox(QStringLiteral("Terminais Habilitados"), this);
    auto* lt = new QVBoxLayout(gTerm);
    // The six columns follow the order in which TerminaisOffline::Lista returns its values;
    // AtualizaTerminais copies them by index, so a change to one side needs the other.
    grdTerminais = new QTableWidget(0, 6, gTerm);
    grdTerminais->setObjectName(QStringLiteral("grdTerminais"));
    grdTerminais->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Serial HD"), QStringLiteral("Responsável"),
                                             QStringLiteral("E-mail"), QStringLiteral("Bloqueado"), QStringLiteral("Última Sinc.")});
    grdTerminais->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTerminais->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTerminais->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTerminais->horizontalHeader()->setStretchLastSection(true);
    grdTerminais->setToolTip(QStringLiteral("Clique em Adicionar terminal para inserir um novo computador"));
    lt->addWidget(grdTerminais);
    auto* bt = new QHBoxLayout;
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar terminal"), gTerm);
    btnEditar = new QPushButton(QStringLiteral("Editar selecionado"), gTerm);
    btnConsultar = new QPushButton(QStringLiteral("Consultar terminais"), gTerm);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnEditar->setObjectName(QStringLiteral("btnEditar"));
    btnConsultar->setObjectName(QStringLiteral("btnConsultar"));
    bt->addWidget(btnAdicionar);
    bt->addWidget(btnEditar);
    bt->addWidget(btnConsultar);
    bt->addStretch();
    lt->addLayout(bt);
    l->addWidget(gTerm);

    auto* gResumo = new QGroupBox(QStringLiteral("Resumo Geral"), this);
    auto* lr = new QVBoxLayout(gResumo);
    auto* resumo = new QLabel(QStringLiteral(
        "Insira os terminais que poderão sincronizar suas informações com o seu servidor de dados, bem como ter uma "
        "cópia do banco de dados em seu computador local para ser utilizado quando não estiver conectado ao servidor "
        "central.\r\n\r\nCaso um terminal deva deixar de ser utilizado, defina-o como bloqueado para que as informações "
        "não sejam mais acessadas pelo mesmo.\r\n\r\nA Tellarin não se responsabiliza pelo uso de forma errada deste "
        "recurso."), gResumo);
    resumo->setWordWrap(true);
    lr->addWidget(resumo);
    l->addWidget(gResumo);

    auto* gCfg = new QGroupBox(QStringLiteral("Configurações de conexão com o servidor de banco de dados"), this);
    auto* lc = new QFormLayout(gCfg);
    edtHost = new QLineEdit(fOffline.ConfigOffline().SincServidor(), gCfg);
    edtHost->setObjectName(QStringLiteral("edtHost"));
    // Port 0 counts as not set and leaves the box empty instead of showing "0"; a stored 3307
    // shows as "3307".
    edtPorta = new QLineEdit(fOffline.ConfigOffline().SincPorta() ? QString::number(fOffline.ConfigOffline().SincPorta())
                                                                  : QString(), gCfg);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    // the passwords are kept as digests: an empty box keeps the stored one
    edtSenha = new QLineEdit(gCfg);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenhaTotal = new QLineEdit(gCfg);
    edtSenhaTotal->setObjectName(QStringLiteral("edtSenhaTotal"));
    edtSenhaTotal->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {edtSenha, edtSenhaTotal})
        e->setPlaceholderText(QStringLiteral("(inalterada)"));
    lc->addRow(QStringLiteral("Host"), edtHost);
    lc->addRow(QStringLiteral("Porta"), edtPorta);
    auto* notaPorta = new QLabel(QStringLiteral("A porta de conexão refere-se a porta do banco de dados MySQL que por "
                                                "padrão é 3307."), gCfg);
    notaPorta->setWordWrap(true);
    lc->addRow(notaPorta);
    lc->addRow(QStringLiteral("Senha de segurança"), edtSenha);
    auto* notaSenha = new QLabel(QStringLiteral(
        "A senha de segurança previne que usuários não pertencentes a empresa acessem o banco de dados, podendo "
        "utilizar suas informações de forma inadequada. Ela será utilizada pelo sistema e não precisará ser fornecida "
        "por ninguém."), gCfg);
    notaSenha->setWordWrap(true);
    lc->addRow(notaSenha);
    lc->addRow(QStringLiteral("Senha para sincronização TOTAL"), edtSenhaTotal);
    auto* bc = new QHBoxLayout;
    btnGravar = new QPushButton(QStringLiteral("Gravar configurações"), gCfg);
    btnGerar = new QPushButton(QStringLiteral("Gerar arquivo de controle"), gCfg);
    btnEnviar = new QPushButton(QStringLiteral("Enviar arquivo de controle"), gCfg);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    bc->addWidget(btnGravar);
    bc->addWidget(btnGerar);
    bc->addWidget(btnEnviar);
    lc->addRow(bc);
    l->addWidget(gCfg);

    connect(btnAdicionar, &QPushButton::clicked, this, [this] { AdicionarTerminal(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { EditarSelecionado(); });
    connect(btnConsultar, &QPushButton::clicked, this, [this] { ConsultarTerminais(); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { GravarConfiguracoes(); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { GerarArquivoControle(); });
    connect(btnEnviar, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        QAction* todos = menu.addAction(QStringLiteral("Enviar arquivo para todos os terminais"));
        QAction* um = menu.addAction(QStringLiteral("Enviar arquivo apenas para o terminal selecionado"));
        // Blocks until a choice is made and returns null when the menu is dismissed, in which case
        // neither branch below runs.
        QAction* escolha = menu.exec(QCursor::pos());
        // Code 0 means every terminal that isn't blocked. TerminalAtual also gives 0 when no row
        // is current, so the second choice demands a code above 1; otherwise "only the selected
        // one" with nothing selected would send to everybody.
        if (escolha == todos)
            EnviarArquivoControle(0);
        else if (escolha == um && TerminalAtual() > 1)
            EnviarArquivoControle(TerminalAtual());
    });
    // Needs the grid built above, and selects the first row when there is one.
    AtualizaTerminais();
    // The number returned for 0 is kept so that closeEvent can pass the same one back.
    fSessao = fConexoes.CriaEncerraSessao(QStringLiteral("Ostrelle"), 0);
    resize(760, 680);
}

TfrmPrincOffline::~TfrmPrincOffline() = default;

void TfrmPrincOffline::closeEvent(QCloseEvent* e)
{
    // A closed widget can be shown and closed again, so the number is zeroed after use; a second
    // close event then doesn't hand it back twice.
    if (fSessao) {
        fConexoes.CriaEncerraSessao(QStringLiteral("Ostrelle"), fSessao);
        fSessao = 0;
    }
    QWidget::closeEvent(e);
}

// Reads the whole list again and replaces each cell. The table owns its items, and setItem deletes
// the one it replaces, so repeated calls don't pile them up.
void TfrmPrincOffline::AtualizaTerminais()
{
    const auto linhas = TerminaisOffline::Lista(fConexoes.MyConnection1());
    grdTerminais->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem;
            // Column 4 is the blocked flag, shown as a check box without text: "S" is checked and
            // any other value unchecked.
            if (c == 4)
                item->setCheckState(linhas[r][c].toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
            else
                item->setText(linhas[r][c].toString());
            grdTerminais->setItem(r, c, item);
        }
    // Picks the first row only when none is current, so a refresh after an edit doesn't move the
    // selection back to the top.
    if (!linhas.isEmpty() && grdTerminais->currentRow() < 0)
        grdTerminais->setCurrentCell(0, 0);
}

// The code is read back from the text of column 0, so that column has to stay the terminal's code.
// The result is 0 when no row is current or the cell has no item, and callers treat it as "no
// terminal".
int TfrmPrincOffline::TerminalAtual() const
{
    const int r = grdTerminais->currentRow();
    return r >= 0 && grdTerminais->item(r, 0) ? grdTerminais->item(r, 0)->text().toInt() : 0;
}

// Opens the terminal dialog modally, with 0 for a new terminal. Only an accepted dialog has saved
// its data, so a cancelled one leaves the grid as it is.
void TfrmPrincOffline::abreTerminal(int codigo)
{
    TfrmConfiguraTerminal d(fConexoes, codigo, this);
    if (d.exec() == QDialog::Accepted)
        AtualizaTerminais();
}

void TfrmPrincOffline::AdicionarTerminal() { abreTerminal(0); }

void TfrmPrincOffline::EditarSelecionado()
{
    // The list holds codes above 1, so this fails when no row is current. Without it the 0 from
    // TerminalAtual would open the dialog for a new terminal instead of an edit.
    if (TerminalAtual() > 1)
        abreTerminal(TerminalAtual());
}

void TfrmPrincOffline::ConsultarTerminais()
{
    // Lives on the stack for the length of exec, so each opening starts with fresh filters.
    TfrmConsultas d(fConexoes.MyConnection1(), this);
    d.exec();
}

void TfrmPrincOffline::GravarConfiguracoes()
{
    if (!Confirma(QStringLiteral("Confirma configurações?")))
        return;
    try {
        // The port goes over as typed text, because the check for a whole number is made by the
        // called method. Its refusal arrives as the exception below, and the boxes then keep their
        // contents to be corrected.
        fOffline.GravarConfiguracoes(edtHost->text(), edtPorta->text(), edtSenha->text(), edtSenhaTotal->text());
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
        return;
    }
    // Reached only after a successful save. Emptying the boxes returns them to "unchanged", so the
    // next save keeps the digests just stored.
    edtSenha->clear();
    edtSenhaTotal->clear();
    Informa(QStringLiteral("Configurações gravadas com sucesso."));
}

void TfrmPrincOffline::GerarArquivoControle()
{
    // The file is made from the stored settings, not from the boxes on screen, so edits have to be
    // saved first to appear in it.
    ArquivoSaida = fOffline.GerarArquivoControle(fPasta);
    Informa(QStringLiteral("Arquivo ") + ArquivoSaida + QStringLiteral(" criado com sucesso"));
}

void TfrmPrincOffline::EnviarArquivoControle(int CodTerm)
{
    // Generated again before each sending, so the attachment reflects the settings stored at that
    // moment. Answering no skips only the e-mail; the file stays in fPasta.
    ArquivoSaida = fOffline.GerarArquivoControle(fPasta);
    if (Confirma(QStringLiteral("Arquivo de controle criado com sucesso! Deseja enviar agora?")))
        fOffline.EnviaArquivoControle(ArquivoSaida, CodTerm);
}

// ---- TfrmConfiguraTerminal

TfrmConfiguraTerminal::TfrmConfiguraTerminal(TdmConexoes& conexoes, int codigo, QWidget* parent)
    : QDialog(parent), fConexoes(conexoes), fCodigo(codigo)
{
    setObjectName(QStringLiteral("TfrmConfiguraTerminal"));
    setWindowTitle(QStringLiteral("Informações sobre o terminal"));
    auto* l = new QFormLayout(this);
    edtNumero = new QLineEdit(this);
    // The code is assigned on registration, so it is shown but can't be typed.
    edtNumero->setReadOnly(true);
    edtResponsavel = new QLineEdit(this);
    edtSerial = new QLineEdit(this);
    edtEmail = new QLineEdit(this);
    edtSenha = new QLineEdit(this);
    edtSenha->setEchoMode(QLineEdit::Password);
    chkBloquear = new QCheckBox(QStringLiteral("Bloquear terminal"), this);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    edtResponsavel->setObjectName(QStringLiteral("edtResponsavel"));
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    chkBloquear->setObjectName(QStringLiteral("chkBloquear"));
    // Turns the name and the serial to capitals while typing; e-mail and password keep their case.
    // textEdited fires for user edits only, so the setText inside doesn't call the handler again.
    // setText moves the cursor to the end, hence the saved position: typing "b" between "A" and
    // "C" gives "ABC" with the cursor still after the B.
    for (QLineEdit* e : {edtResponsavel, edtSerial})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    l->addRow(QStringLiteral("Número"), edtNumero);
    l->addRow(QStringLiteral("Nome do responsável"), edtResponsavel);
    l->addRow(QStringLiteral("Serial HD"), edtSerial);
    l->addRow(QStringLiteral("E-mail do responsável"), edtEmail);
    l->addRow(QStringLiteral("Senha de sincronização"), edtSenha);
    l->addRow(chkBloquear);
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnGravar);
    b->addWidget(btnCancelar);
    l->addRow(b);
    setMinimumWidth(420);
    connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    // Code 0 leaves the form blank for a new terminal. For an existing one the fields are filled
    // by position, so the indexes below must follow the order of the SELECT. The password isn't
    // read, and its box starts empty.
    if (codigo > 0) {
        const auto r = corvane::db::rowsSql(fConexoes.MyConnection1(), QStringLiteral(
            "SELECT CODTERM, RESPTERM, SERIALHD, EMAILTERM, BLOQTERM FROM TABTERMINAL WHERE CODTERM = :C"), {{"C", codigo}});
        if (!r.isEmpty()) {
            edtNumero->setText(r[0][0].toString());
            edtResponsavel->setText(r[0][1].toString());
            edtSerial->setText(r[0][2].toString());
            edtEmail->setText(r[0][3].toString());
            chkBloquear->setChecked(r[0][4].toString() == QLatin1String("S"));
        }
    }
}

void TfrmConfiguraTerminal::btnGravarClick()
{
    if (edtSerial->text().trimmed().isEmpty())
        return Aviso(QStringLiteral("Serial da HD não informado"));
    if (edtResponsavel->text().trimmed().isEmpty())
        return Aviso(QStringLiteral("Nome do responsável pelo terminal não preenchido"));
    if (edtEmail->text().trimmed().isEmpty())
        return Aviso(QStringLiteral("E-mail do responsável pelo terminal não preenchido"));
    // A new terminal needs a password, whereas on an edit an empty box is allowed and keeps the
    // stored digest.
    if (fCodigo == 0 && edtSenha->text().trimmed().isEmpty())
        return Aviso(QStringLiteral("Senha de sincronização não preenchida"));
    const TDadosTerminal dados{edtSerial->text(), edtResponsavel->text(), edtSenha->text(), edtEmail->text()};
    try {
        if (fCodigo == 0) {
            // Assigning the new code at once matters if the Atualiza below throws: the dialog
            // stays open, and the next click takes the update branch instead of registering the
            // same serial again.
            fCodigo = TerminaisOffline::Registra(fConexoes.MyConnection1(), dados);
            // Registra has no parameter for the blocked flag, so a terminal created as blocked
            // needs a second call. Its password is passed empty, which keeps the digest Registra
            // has just stored.
            if (chkBloquear->isChecked())
                TerminaisOffline::Atualiza(fConexoes.MyConnection1(), fCodigo, {dados.Serial, dados.Responsavel, {}, dados.Email},
                                           true);
        } else {
            TerminaisOffline::Atualiza(fConexoes.MyConnection1(), fCodigo, dados, chkBloquear->isChecked());
        }
    } catch (const RIZAVADOVuveduduz& e) {
        // Returns without accept, so the dialog stays open with what was typed and the user can
        // correct it, for example a serial that is already registered.
        return Aviso(e.Message());
    }
    edtNumero->setText(QString::number(fCodigo));
    // Ends exec with Accepted, the result on which abreTerminal reloads the grid.
    accept();
}

void TfrmConfiguraTerminal::btnCancelarClick()
{
    // Answering no returns to the form with its contents intact; reject ends exec without a reload
    // of the grid.
    if (Confirma(QStringLiteral("Deseja descartar as alterações?")))
        reject();
}
