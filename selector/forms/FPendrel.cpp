/*
 * Lets the user enter a MySQL host and port, pick a database and store the choice in the ini file
 * named by m_ini. Startup, filling the list, testing, saving and the administrator check go
 * through Conecta, and they share the one Qt connection registered under m_conexao. Conecta opens
 * it without a default database, which is enough for ListaBancos; MostraLancador then reopens it
 * on the chosen database to check the account and read the server path. btnSalvarConfigClick opens
 * nothing itself, so it depends on the connection that a successful MostraLancador left behind.
 */
#include "FPendrel.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "GeradorSequencial.h"
#include "IniFile.h"
#include "Query.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QShortcut>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

// Points at the form constructed last; the destructor sets it back to null.
TfrmPendrel* frmPendrel = nullptr;

namespace {
const QString kSecao = QStringLiteral("CONEXAO");
// The CONNOME value that identifies the server path's row in TABCONFIGURACAO, used alike for
// reading, updating and inserting.
const QString kCaminhoServidor = QString::fromUtf8(Configuracoes::CAMINHOSERVERCORVANE.Nome);
} // namespace

// The UUID in m_conexao gives each form its own entry in Qt's global connection registry;
// addDatabase with a name already in use would replace the other connection. Nothing is registered
// here yet: the first Conecta with no entry does that.
TfrmPendrel::TfrmPendrel(const QString& arquivoIni, QWidget* parent)
    : QWidget(parent)
    , m_ini(arquivoIni)
    , m_conexao(QStringLiteral("conTeste-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("frmPendrel"));
    setWindowTitle(QStringLiteral("Selecionar conexão com Corvane"));
    frmPendrel = this;

    auto* layout = new QVBoxLayout(this);
    pgcPrincipal = new QTabWidget(this);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    auto* pagina = new QWidget(pgcPrincipal);
    auto* campos = new QFormLayout(pagina);
    edtHost = new QLineEdit(pagina);
    edtHost->setObjectName(QStringLiteral("edtHost"));
    edtPorta = new QLineEdit(pagina);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    cbxBanco = new QComboBox(pagina);
    cbxBanco->setObjectName(QStringLiteral("cbxBanco"));
    campos->addRow(QStringLiteral("Host"), edtHost);
    campos->addRow(QStringLiteral("Porta"), edtPorta);
    campos->addRow(QStringLiteral("Banco de Dados"), cbxBanco);
    auto* botoes = new QHBoxLayout;
    btnTestar = new QPushButton(QStringLiteral("Testar"), pagina);
    btnTestar->setObjectName(QStringLiteral("btnTestar"));
    btnSalvar = new QPushButton(QStringLiteral("Salvar Conexão"), pagina);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    botoes->addWidget(btnTestar);
    botoes->addWidget(btnSalvar);
    campos->addRow(botoes);
    pgcPrincipal->addTab(pagina, QStringLiteral("Conexões com o Banco de Dados"));

    tsLancador = new QWidget(pgcPrincipal);
    tsLancador->setObjectName(QStringLiteral("tsLancador"));
    auto* lancador = new QVBoxLayout(tsLancador);
    lancador->addWidget(new QLabel(QStringLiteral("Caminho do Corvane no servidor"), tsLancador));
    lancador->addWidget(new QLabel(QStringLiteral("Exemplo: \\\\SERVIDOR\\Corvane"), tsLancador));
    edtCaminhoServidor = new QLineEdit(tsLancador);
    edtCaminhoServidor->setObjectName(QStringLiteral("edtCaminhoServidor"));
    lancador->addWidget(edtCaminhoServidor);
    lancador->addWidget(new QLabel(QStringLiteral("Caminho do Corvane na rede externa (mesmo exemplo acima)"), tsLancador));
    edtCaminhoRedeExt = new QLineEdit(tsLancador);
    edtCaminhoRedeExt->setObjectName(QStringLiteral("edtCaminhoRedeExt"));
    lancador->addWidget(edtCaminhoRedeExt);
    chkRedeExt = new QCheckBox(QStringLiteral("Este computador se conecta através de rede externa"), tsLancador);
    chkRedeExt->setObjectName(QStringLiteral("chkRedeExt"));
    lancador->addWidget(chkRedeExt);
    btnSalvarConfig = new QPushButton(QStringLiteral("Salvar Confguração"), tsLancador);
    btnSalvarConfig->setObjectName(QStringLiteral("btnSalvarConfig"));
    lancador->addWidget(btnSalvarConfig);
    lancador->addStretch();
    pgcPrincipal->addTab(tsLancador, QStringLiteral("Configuração do Lançador"));
    // Index 1 is the launcher page, added second. Its visibility is also state:
    // btnSalvarConfigClick refuses to run while the tab is hidden, so inserting a tab before it
    // would break both uses of the index.
    pgcPrincipal->setTabVisible(1, false);
    layout->addWidget(pgcPrincipal);

    // the launcher page opens only for an administrator
    auto* atalho = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
    connect(atalho, &QShortcut::activated, this, &TfrmPendrel::pedeAdministrador);
    connect(btnSalvarConfig, &QPushButton::clicked, this, [this] { btnSalvarConfigClick(); });
    // Connected before inicia runs, so the selection made there already updates the launcher page.
    connect(cbxBanco, &QComboBox::currentIndexChanged, this, &TfrmPendrel::habilitaLancador);

    cbxBanco->installEventFilter(this);
    connect(btnTestar, &QPushButton::clicked, this, [this] { btnTestarClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    // Comes last because it fills the edits and the list created above.
    inicia();
}

TfrmPendrel::~TfrmPendrel()
{
    // The connection exists only if Conecta ran. The handle used for closing is a temporary that
    // is gone before removeDatabase, as Qt requires that no handle is still in use when a
    // connection is removed.
    if (QSqlDatabase::contains(m_conexao)) {
        QSqlDatabase::database(m_conexao, false).close();
        QSqlDatabase::removeDatabase(m_conexao);
    }
    // A form constructed later may have taken over the pointer, which must then stay as it is.
    if (frmPendrel == this)
        frmPendrel = nullptr;
}

bool TfrmPendrel::BancoDoSistema(const QString& nome)
{
    // The comparison is exact and case-sensitive: "mysql" is held back, while a database named
    // "mysql2" is offered.
    static const QStringList sistema = {QStringLiteral("information_schema"), QStringLiteral("performance_schema"),
                                        QStringLiteral("mysql"), QStringLiteral("sys"), QStringLiteral("test")};
    return sistema.contains(nome);
}

bool TfrmPendrel::Conecta(const QString& host, const QString& porta, bool mostraErros)
{
    // Reuses the registered connection when there is one. The false argument fetches the handle
    // without opening it, since the settings below must be in place first.
    QSqlDatabase db = QSqlDatabase::contains(m_conexao) ? QSqlDatabase::database(m_conexao, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_conexao);
    // Host, port, account and database name take effect only on the next open, so a connection
    // left open by an earlier call is closed first. This also means that a failed call leaves no
    // connection open.
    db.close();
    bool numero = false;
    const int p = porta.trimmed().toInt(&numero);
    QString erro;
    // Text that is no number fails through numero, and the range check keeps 1 to 65535: " 3306 "
    // passes after trimming, "0", "65536" and "abc" do not. The server is not contacted for a
    // refused port.
    if (!numero || p <= 0 || p > 65535) {
        erro = QStringLiteral("Porta inválida: \"%1\"").arg(porta);
    } else {
        // the account is the installation's setting; no default database is needed to list them
        const ConfiguracaoIni ini(m_ini);
        db.setHostName(host.trimmed());
        db.setPort(p);
        db.setUserName(ini.Usuario());
        db.setPassword(ini.Senha());
        // Clears the name MostraLancador may have set on this same connection, so a later call
        // does not depend on that database.
        db.setDatabaseName({});
        if (!db.open())
            erro = db.lastError().text();
    }
    if (erro.isEmpty())
        return true;
    if (mostraErros)
        Aviso(QStringLiteral("Erro de conexão com o servidor MySQL\rDescrição: \r") + erro);
    return false;
}

bool TfrmPendrel::eventFilter(QObject* objeto, QEvent* evento)
{
    // entering the list fills it once from the edits' server
    if (objeto == cbxBanco && evento->type() == QEvent::FocusIn && cbxBanco->count() == 0
        && Conecta(edtHost->text(), edtPorta->text(), false))
        ListaBancos();
    return QWidget::eventFilter(objeto, evento);
}

void TfrmPendrel::ListaBancos()
{
    // Clearing first means a failed query leaves an empty list rather than the names of another
    // server.
    cbxBanco->clear();
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    if (!q.exec(QStringLiteral("SHOW DATABASES")))
        return;
    while (q.next()) {
        const QString nome = q.value(0).toString();
        if (!BancoDoSistema(nome))
            cbxBanco->addItem(nome);
    }
    // A combo box selects the first item added to it when it was empty. Dropping that selection
    // keeps a database the user did not choose from being saved.
    cbxBanco->setCurrentIndex(-1);
}

// Loads the stored connection and tries it without messages, so an unreachable server does not
// hold up the start with a warning. With no HOST stored, the edits stay blank and nothing is
// contacted.
void TfrmPendrel::inicia()
{
    pgcPrincipal->setCurrentIndex(0);
    const corvane::platform::IniFile ini(m_ini);
    const QString host = ini.readString(kSecao, QStringLiteral("HOST"));
    if (host.isEmpty())
        return;
    edtHost->setText(host);
    edtPorta->setText(ini.readString(kSecao, QStringLiteral("PORTA")));
    if (Conecta(host, edtPorta->text(), false)) {
        ListaBancos();
        // Must follow ListaBancos, which resets the selection. The match is on the whole name and
        // its case; a stored database the server no longer lists gives -1, that is, no selection.
        cbxBanco->setCurrentIndex(cbxBanco->findText(ini.readString(kSecao, QStringLiteral("DATABASE")), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    habilitaLancador();
}

void TfrmPendrel::habilitaLancador()
{
    // An index of -1 yields an empty text, so the page is usable only while a database is chosen.
    tsLancador->setEnabled(!cbxBanco->currentText().isEmpty());
}

void TfrmPendrel::pedeAdministrador()
{
    // The account is checked in a table of the chosen database, so without a choice there is
    // nothing to ask for.
    if (cbxBanco->currentText().isEmpty())
        return;
    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Administrador"));
    auto* campos = new QFormLayout(&dialogo);
    auto* usuario = new QLineEdit(&dialogo);
    usuario->setObjectName(QStringLiteral("edtUsuarioAdm"));
    auto* senha = new QLineEdit(&dialogo);
    senha->setObjectName(QStringLiteral("edtSenhaAdm"));
    senha->setEchoMode(QLineEdit::Password);
    campos->addRow(QStringLiteral("Usuário"), usuario);
    campos->addRow(QStringLiteral("Senha"), senha);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    campos->addRow(botoes);
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Cancelling or closing the dialog leaves the launcher page as it was. The edits belong to the
    // dialog on the stack, so their texts are read before it goes out of scope.
    if (dialogo.exec() == QDialog::Accepted)
        MostraLancador(usuario->text(), senha->text());
}

bool TfrmPendrel::MostraLancador(const QString& usuario, const QString& senha)
{
    const QString banco = cbxBanco->currentText();
    // This first connection brings in host, port and account and reports its own errors; the
    // database name is added afterwards.
    if (banco.isEmpty() || !Conecta(edtHost->text(), edtPorta->text(), true))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    // The database name counts only when opening, hence the close and second open. On success the
    // connection stays open on this database for btnSalvarConfigClick.
    db.close();
    db.setDatabaseName(banco);
    if (!db.open()) {
        Aviso(QStringLiteral("Erro de conexão com o servidor MySQL\rDescrição: \r") + db.lastError().text());
        return false;
    }
    try {
        const auto linha = corvane::db::SqlCommand(db, QStringLiteral("SELECT SENHA FROM TABUSUARIO WHERE NOMEUSU = :USU "
                                                                      "AND ADMINISTRADOR = 1 AND ATIVO = 'S'"))
                               .bind(QStringLiteral("USU"), usuario.trimmed())
                               .firstRow();
        // An unknown name, an inactive user, a user who is no administrator and a wrong password
        // all end in the same warning. The name is trimmed before the lookup, the password is
        // compared as typed.
        if (!linha || !TdmConexoes::VerificaPassword(senha, linha->at(0).toString())) {
            Aviso(QStringLiteral("Usuário ou senha de administrador inválidos."));
            return false;
        }
        // With several rows of this name the one with the lowest SEQ counts, the same row
        // btnSalvarConfigClick updates: of SEQ 4 and 9, both use 4.
        edtCaminhoServidor->setText(
            corvane::db::scalarSql(db, QStringLiteral("SELECT CONVAL FROM TABCONFIGURACAO WHERE CONNOME = :NOME ORDER BY SEQ LIMIT 1"),
                                   {{QStringLiteral("NOME"), kCaminhoServidor}})
                .toString());
    } catch (const std::exception& e) {
        Aviso(QString::fromUtf8(e.what()));
        return false;
    }
    // These two values belong to the workstation and come from its ini, unlike the path above,
    // which is kept in the database.
    const corvane::platform::IniFile ini(m_ini);
    edtCaminhoRedeExt->setText(ini.readString(kSecao, QStringLiteral("CAMREDEEXT")));
    chkRedeExt->setChecked(ini.readBool(kSecao, QStringLiteral("REDEEXT"), false));
    // Reached only after the account check and the reads succeeded; an earlier return leaves the
    // tab's visibility unchanged.
    pgcPrincipal->setTabVisible(1, true);
    pgcPrincipal->setCurrentWidget(tsLancador);
    return true;
}

bool TfrmPendrel::btnSalvarConfigClick()
{
    // A hidden tab means MostraLancador has not succeeded in this form, so there is no checked
    // account to save for.
    if (!pgcPrincipal->isTabVisible(1))
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    try {
        const QVariant seq = corvane::db::scalarSql(
            db, QStringLiteral("SELECT SEQ FROM TABCONFIGURACAO WHERE CONNOME = :NOME ORDER BY SEQ LIMIT 1"),
            {{QStringLiteral("NOME"), kCaminhoServidor}});
        // An invalid variant means that no row has this name yet, which selects the insert branch.
        if (seq.isValid()) {
            corvane::db::execSql(db, QStringLiteral("UPDATE TABCONFIGURACAO SET CONVAL = :VAL WHERE SEQ = :SEQ"),
                                 {{QStringLiteral("VAL"), edtCaminhoServidor->text()}, {QStringLiteral("SEQ"), seq}});
        } else {
            // the row gets its key, and no user: the installation-wide value
            corvane::db::Query ins(db);
            // The condition matches no row: the query only supplies the fields for the row
            // appended below.
            ins.setSql(QStringLiteral("SELECT SEQ, CONNOME, CONVAL, CONUSU FROM TABCONFIGURACAO WHERE 1 = 0"));
            ins.setUpdateTable(QStringLiteral("TABCONFIGURACAO"));
            auto gerador = std::make_shared<GeradorSequencial>(db);
            // The lambda shares ownership of the generator, which therefore lives as long as the
            // query holds the callback.
            ins.setKeyGenerator(QStringLiteral("SEQ"), [gerador, db](int tentativa) -> std::optional<qint64> {
                // The list starts with 1 and gains the CODTERM of each terminal: terminals 2 and 5
                // give 1, 2, 5. It is read again on each call, and the last argument of Proxima
                // turns true from the second attempt on.
                QList<int> faixas{1};
                for (const QVariantList& r : corvane::db::rowsSql(db, QStringLiteral("SELECT CODTERM FROM TABTERMINAL")))
                    faixas << r[0].toInt();
                return gerador->Proxima(QStringLiteral("TABCONFIGURACAO"), QStringLiteral("SEQ"), faixas, {}, tentativa > 1);
            });
            ins.open();
            ins.append();
            ins.field(QStringLiteral("CONNOME")).setValue(kCaminhoServidor);
            ins.field(QStringLiteral("CONVAL")).setValue(edtCaminhoServidor->text());
            ins.post();
        }
    } catch (const std::exception& e) {
        Aviso(QString::fromUtf8(e.what()));
        return false;
    }
    // The ini is touched only after the database step; an exception there returns with the file
    // unchanged.
    corvane::platform::IniFile ini(m_ini);
    ini.writeBool(kSecao, QStringLiteral("REDEEXT"), chkRedeExt->isChecked());
    ini.writeString(kSecao, QStringLiteral("CAMREDEEXT"), edtCaminhoRedeExt->text());
    if (!ini.save()) {
        Aviso(QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_ini));
        return false;
    }
    return true;
}

bool TfrmPendrel::btnTestarClick()
{
    if (!Conecta(edtHost->text(), edtPorta->text(), true))
        return false;
    // A filled list is left alone, because ListaBancos would discard the user's selection.
    if (cbxBanco->count() == 0)
        ListaBancos();
    Informa(QStringLiteral("Conexão realizada com sucesso"));
    return true;
}

bool TfrmPendrel::btnSalvarClick()
{
    if (!Confirma(QStringLiteral("Salvar configurações?")))
        return false;
    // only values that connect are saved
    if (!Conecta(edtHost->text(), edtPorta->text(), true))
        return false;
    corvane::platform::IniFile ini(m_ini);
    // Trimmed just as Conecta trims them, so the file holds the values that connected.
    ini.writeString(kSecao, QStringLiteral("HOST"), edtHost->text().trimmed());
    ini.writeString(kSecao, QStringLiteral("PORTA"), edtPorta->text().trimmed());
    ini.writeString(kSecao, QStringLiteral("DATABASE"), cbxBanco->currentText());
    if (!ini.save()) {
        Aviso(QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_ini));
        return false;
    }
    return true;
}
