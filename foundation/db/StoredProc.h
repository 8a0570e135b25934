#pragma once

#include "Dataset.h"
#include "Params.h"
#include "Statement.h"

#include <QSqlDatabase>

namespace corvane::db {

// A stored procedure call. IN values travel bound (through session variables); OUT and INOUT
// values are read back into the parameters after the call. A result set the procedure returns is
// this dataset's rows (read-only).
class StoredProc : public Dataset {
    Q_OBJECT
public:
    explicit StoredProc(QObject* parent = nullptr);
    explicit StoredProc(const QSqlDatabase& db, QObject* parent = nullptr);

    void setProcName(const QString& name);
    const QString& procName() const { return m_proc; }
    Params& params() { return m_params; }
    Param& param(const QString& name) { return m_params[name]; }
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

    // Reads the parameter list and directions from the server; values set before stay.
    void prepare();
    // Calls the procedure (re-opening this dataset when it returns rows).
    void execProc();

protected:
    void doOpen() override;

private:
    QSqlDatabase m_db;
    QString m_proc;
    Params m_params;
    bool m_prepared = false;
    StatementHook m_hook;
};

} // namespace corvane::db
