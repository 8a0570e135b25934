/*
 * Gives a test its own database on a running MariaDB server and drops it afterwards. The
 * constructor creates it over an administrator socket connection, loads the schema through a child
 * process and then opens the application's TCP connection. Both connections stay registered in Qt
 * under names derived from the database's, and the other methods look them up there, so an
 * instance belongs to the thread that made it. Setup errors throw, errors in later statements mark
 * the running test as failed, and a failed drop only warns.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>
#include <pwd.h>
#include <unistd.h>

namespace corvane::test {

namespace {
QAtomicInt g_counter;

// Throws because FAIL() needs a function returning void and so cannot stand in a constructor;
// DatabaseTest::SetUp turns the exception into a fatal failure.
[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The server's administrator account is the OS user that started it, over the socket.
QString adminUser()
{
    // getpwuid gives null for a uid without an account entry; "root" is used then.
    const passwd* pw = ::getpwuid(::geteuid());
    return QString::fromLocal8Bit(pw ? pw->pw_name : "root");
}

QString env(const char* name, const QString& fallback = {})
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}
} // namespace

TestServer TestServer::fromEnvironment()
{
    TestServer s;
    s.dir = env("CORVANE_TEST_DB_DIR");
    // Text that is not a number becomes 0, which the check below refuses just like a missing port.
    s.port = env("CORVANE_TEST_DB_PORT", "0").toInt();
    s.user = env("CORVANE_TEST_DB_USER", "tellarin");
    s.password = env("CORVANE_TEST_DB_PASSWORD", "k7m4p9");
    if (s.dir.isEmpty() || s.port == 0)
        fail("no test server: run ./test.sh, or start one with scripts/db start --dir D --port P and "
             "export CORVANE_TEST_DB_DIR and CORVANE_TEST_DB_PORT");
    return s;
}

// Starts from the first server's settings, so user and password are shared and the first server's
// variables must be set as well.
TestServer TestServer::secondFromEnvironment()
{
    TestServer s = fromEnvironment();
    s.dir = env("CORVANE_TEST_DB2_DIR");
    s.port = env("CORVANE_TEST_DB2_PORT", "0").toInt();
    if (s.dir.isEmpty() || s.port == 0)
        fail("no second test server: run ./test.sh, or start one more with scripts/db start and export "
             "CORVANE_TEST_DB2_DIR and CORVANE_TEST_DB2_PORT");
    return s;
}

TestDatabase::TestDatabase(bool withDemo)
    : TestDatabase(TestServer::fromEnvironment(), withDemo)
{
}

TestDatabase::TestDatabase(const TestServer& server, bool withDemo)
    : m_server(server)
{
    // Only uniqueness within the process matters, so relaxed ordering is enough: the first name
    // ends in _0, the next in _1.
    const int n = g_counter.fetchAndAddRelaxed(1);
    // pid, start time and a counter: unique on a server shared by several runs, even when a pid
    // comes round again
    m_name = QStringLiteral("ct_%1_%2_%3")
                 .arg(::getpid())
                 .arg(QString::number(QDateTime::currentMSecsSinceEpoch(), 36))
                 .arg(n);
    m_adminConnection = m_name + "_admin";
    m_connection = m_name;

    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QMYSQL", m_adminConnection);
        admin.setUserName(adminUser());
        admin.setConnectOptions("UNIX_SOCKET=" + m_server.socket());
        if (!admin.open())
            fail("cannot reach the test server's socket: " + admin.lastError().text());
        QSqlQuery q(admin);
        const QStringList statements = {
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(m_name),
            QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost', '%2'@'127.0.0.1'")
                .arg(m_name, m_server.user),
        };
        for (const QString& sql : statements)
            if (!q.exec(sql))
                fail(sql + ": " + q.lastError().text());
    }

    // The schema (and demo) as one file made by test.sh, else the ordered files of schema/.
    const QString dump = qEnvironmentVariable(withDemo ? "CORVANE_TEST_DEMO_SQL" : "CORVANE_TEST_SCHEMA_SQL");
    QProcess apply;
    if (!dump.isEmpty()) {
        apply.setStandardInputFile(dump);
        // The client accepts --no-defaults only as its first argument; it keeps option files on
        // the machine from changing the connection.
        apply.start("mariadb", {"--no-defaults", "--socket=" + m_server.socket(), "--user=" + adminUser(), m_name});
    } else {
        QStringList args{"apply", "--dir", m_server.dir, "--db", m_name};
        if (withDemo)
            args << "--demo";
        apply.start(QStringLiteral(CORVANE_SCRIPTS_DIR "/db"), args);
    }
    // The exit code means something only after a normal exit, so a crash is checked separately.
    if (!apply.waitForFinished(300000) || apply.exitStatus() != QProcess::NormalExit || apply.exitCode() != 0)
        fail("applying the schema failed: " + QString::fromLocal8Bit(apply.readAllStandardError()));

    QSqlDatabase c = connect(m_connection);
    if (!c.isOpen())
        fail("cannot open the test database: " + c.lastError().text());
}

TestDatabase::~TestDatabase()
{
    // Closing frees the driver's handle even when a dataset of the test still holds the connection.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    {
        // The block ends the handle and the query before removeDatabase below, which would
        // otherwise warn that the connection is still in use.
        QSqlDatabase admin = QSqlDatabase::database(m_adminConnection, false);
        if (admin.isOpen() || admin.open()) {
            QSqlQuery q(admin);
            const QString drop = QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name);
            if (!q.exec(drop)) {
                // Under parallel DDL the server now and then leaves a trigger backup file ("x.TRG-")
                // in the folder, and the drop stops at the folder that is not empty.
                QDir folder(m_server.dir + "/data/" + m_name);
                for (const QString& f : folder.entryList({"*.TRG-"}, QDir::Files))
                    folder.remove(f);
                // One more try after the cleanup; a second failure only warns, since a destructor
                // must not throw.
                if (!q.exec(drop))
                    qWarning("dropping %s: %s", qPrintable(m_name), qPrintable(q.lastError().text()));
            }
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(m_adminConnection);
}

QSqlDatabase TestDatabase::connect(const QString& connectionName) const
{
    // An existing name is reused because addDatabase would replace that connection; false keeps it
    // from being opened before the settings below are in place.
    QSqlDatabase c = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                            : QSqlDatabase::addDatabase("QMYSQL", connectionName);
    // The client library takes "localhost" to mean the Unix socket, so the numeric address is what
    // forces TCP.
    c.setHostName("127.0.0.1");
    c.setPort(m_server.port);
    c.setDatabaseName(m_name);
    c.setUserName(m_server.user);
    c.setPassword(m_server.password);
    // The result is not reported here; callers check isOpen(), as the constructor does.
    c.open();
    return c;
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

void TestDatabase::exec(const QString& sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

void TestDatabase::execAdmin(const QString& sql) const
{
    QSqlDatabase admin = QSqlDatabase::database(m_adminConnection, false);
    QSqlQuery q(admin);
    if (!(admin.isOpen() || admin.open()) || !q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant TestDatabase::scalar(const QString& sql) const
{
    QSqlQuery q(db());
    // A failed query and an empty result both give an invalid QVariant, but only the failure marks
    // the test.
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

void DatabaseTest::SetUp()
{
    try {
        database = std::make_unique<TestDatabase>();
    } catch (const std::exception& e) {
        // A fatal failure here makes GoogleTest skip the test body but still call TearDown, where
        // resetting the empty pointer does nothing.
        FAIL() << e.what();
    }
}

void DatabaseTest::TearDown()
{
    database.reset();
}

} // namespace corvane::test
