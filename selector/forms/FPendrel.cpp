#include "FPendrel.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "IniFile.h"

#include <QComboBox>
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

TfrmPendrel* frmPendrel = nullptr;

namespace {
const QString kSecao = QStringLiteral("CONEXAO");
}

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
    layout->addWidget(pgcPrincipal);

    cbxBanco->installEventFilter(this);
    connect(btnTestar, &QPushButton::clicked, this, [this] { btnTestarClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    inicia();
}

TfrmPendrel::~TfrmPendrel()
{
    if (QSqlDatabase::contains(m_conexao)) {
        QSqlDatabase::database(m_conexao, false).close();
        QSqlDatabase::removeDatabase(m_conexao);
    }
    if (frmPendrel == this)
        frmPendrel = nullptr;
}

bool TfrmPendrel::BancoDoSistema(const QString& nome)
{
    static const QStringList sistema = {QStringLiteral("information_schema"), QStringLiteral("performance_schema"),
                                        QStringLiteral("mysql"), QStringLiteral("sys"), QStringLiteral("test")};
    return sistema.contains(nome);
}

bool TfrmPendrel::Conecta(const QString& host, const QString& porta, bool mostraErros)
{
    QSqlDatabase db = QSqlDatabase::contains(m_conexao) ? QSqlDatabase::database(m_conexao, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_conexao);
    db.close();
    bool numero = false;
    const int p = porta.trimmed().toInt(&numero);
    QString erro;
    if (!numero || p <= 0 || p > 65535) {
        erro = QStringLiteral("Porta inválida: \"%1\"").arg(porta);
    } else {
        // the account is the installation's setting; no default database is needed to list them
        const ConfiguracaoIni ini(m_ini);
        db.setHostName(host.trimmed());
        db.setPort(p);
        db.setUserName(ini.Usuario());
        db.setPassword(ini.Senha());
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
    cbxBanco->clear();
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    if (!q.exec(QStringLiteral("SHOW DATABASES")))
        return;
    while (q.next()) {
        const QString nome = q.value(0).toString();
        if (!BancoDoSistema(nome))
            cbxBanco->addItem(nome);
    }
    cbxBanco->setCurrentIndex(-1);
}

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
        cbxBanco->setCurrentIndex(cbxBanco->findText(ini.readString(kSecao, QStringLiteral("DATABASE")), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

bool TfrmPendrel::btnTestarClick()
{
    if (!Conecta(edtHost->text(), edtPorta->text(), true))
        return false;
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
    ini.writeString(kSecao, QStringLiteral("HOST"), edtHost->text().trimmed());
    ini.writeString(kSecao, QStringLiteral("PORTA"), edtPorta->text().trimmed());
    ini.writeString(kSecao, QStringLiteral("DATABASE"), cbxBanco->currentText());
    if (!ini.save()) {
        Aviso(QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_ini));
        return false;
    }
    return true;
}
