#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace corvane::test {

// Where the private test server runs; test.sh exports these.
struct TestServer {
    QString dir;      // CORVANE_TEST_DB_DIR: the server's folder (socket inside)
    int port = 0;     // CORVANE_TEST_DB_PORT
    QString user;     // CORVANE_TEST_DB_USER (account of "Corvane.ini", default tellarin)
    QString password; // CORVANE_TEST_DB_PASSWORD (default k7m4p9)
    QString socket() const { return dir + "/mysqld.sock"; }
    static TestServer fromEnvironment();
    // The second server (CORVANE_TEST_DB2_DIR, CORVANE_TEST_DB2_PORT), for tests between two servers.
    static TestServer secondFromEnvironment();
};

// A fresh database with schema/ applied, dropped when the object goes. Each instance has its own
// name, so tests run in parallel on one server.
class TestDatabase {
public:
    explicit TestDatabase(bool withDemo = false);
    // The same on the given server.
    explicit TestDatabase(const TestServer& server, bool withDemo = false);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return m_name; }
    const TestServer& server() const { return m_server; }

    // A new QMYSQL connection to this database over TCP with the application's account.
    QSqlDatabase connect(const QString& connectionName) const;
    // The connection opened by the constructor.
    QSqlDatabase db() const;

    // Runs one statement on db(); fails the test on error.
    void exec(const QString& sql) const;
    // Runs one statement as the server's administrator (accounts, other databases).
    void execAdmin(const QString& sql) const;
    // The first column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString& sql) const;

private:
    TestServer m_server;
    QString m_name;
    QString m_adminConnection;
    QString m_connection;
};

// Fixture: each test gets its own database in `database`.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QSqlDatabase db() const { return database->db(); }
    void exec(const QString& sql) const { database->exec(sql); }
    QVariant scalar(const QString& sql) const { return database->scalar(sql); }

    std::unique_ptr<TestDatabase> database;
};

} // namespace corvane::test
