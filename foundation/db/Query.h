#pragma once

#include "Dataset.h"
#include "Params.h"
#include "Statement.h"

#include <QSet>
#include <QSqlDatabase>

namespace corvane::db {

// SQL with `:NAME` parameters (always bound) and `&NAME` macros (fragments built by code), whose
// rows open into memory. Posts write back to one update table by its key fields (generated
// statements, all bound) or through the insert/update/delete statements a module gives, where
// `:NAME` is the new value of field NAME and `:OLD_NAME` its value before the change.
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    explicit Query(const QSqlDatabase& db, QObject* parent = nullptr);
    ~Query() override;

    // Closes every open query of the connection (before the connection itself closes).
    static void closeAll(const QSqlDatabase& db);

    QSqlDatabase database() const { return m_db; }
    void setDatabase(const QSqlDatabase& db) { m_db = db; }

    // Setting the text keeps the values of parameters and macros whose names stay.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    Params& params() { return m_params; }
    Param& param(const QString& name) { return m_params[name]; }
    Macros& macros() { return m_macros; }
    Macro& macro(const QString& name) { return m_macros[name]; }
    // The text with the macros expanded (parameters left as `:NAME`).
    QString expandedSql() const;

    // Runs a statement that returns no rows; gives the number of rows it touched.
    int exec();
    int rowsAffected() const { return m_rowsAffected; }

    // Write-back. Without an update table the one table all columns come from is used.
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const;
    void setKeyFields(const QString& fields); // "F1;F2"; by default the table's primary key
    void setInsertSql(const QString& sql) { m_insertSql = sql; }
    void setUpdateSql(const QString& sql) { m_updateSql = sql; }
    void setDeleteSql(const QString& sql) { m_deleteSql = sql; }

    // Sees every statement this query sends.
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

    // A detail re-opens with the master's current field values as its parameters whenever the
    // master's current record changes. With a prefix, only parameters named prefix + field follow.
    void setMaster(Dataset* master, const QString& paramPrefix = {});
    Dataset* master() const { return linkedMaster(); }

protected:
    void doOpen() override;
    void doClose() override;
    QHash<int, QVariant> writeChange(const Change& change) override;
    void runApply(const std::function<void()>& body) override;
    QStringList keyFieldNames() const override;
    void masterRecordChanged() override;

private:
    struct Bound {
        QString sql;
        QVariantList binds;
    };
    Bound bind(const QString& text) const;
    void shapeParams();
    const QSet<QString>& tableColumns() const;
    QSqlQuery run(const QString& sql, const QVariantList& binds, StatementKind kind = StatementKind::Exec) const;
    void requireRowFound(const QString& sql, const QVariantList& binds, int whereFrom) const;

    QSqlDatabase m_db;
    QString m_sql;
    Params m_params;
    Macros m_macros;
    int m_rowsAffected = 0;
    QString m_updateTable;
    QString m_sourceTable; // the one table every column came from, if so
    QStringList m_keyFields;
    QString m_insertSql, m_updateSql, m_deleteSql;
    StatementHook m_hook;
    bool m_applying = false;
    QString m_masterPrefix;
    mutable QSet<QString> m_columns; // upper-case column names of the update table
    mutable QString m_columnsOf;
    mutable QStringList m_primaryKey;
};

} // namespace corvane::db
