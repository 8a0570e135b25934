#pragma once

#include <QDate>
#include <QLineEdit>

// A date typed as dd/mm/yyyy that may stay empty: its value is a null date then. The value changes
// (and is told) only as the user types; setting it shows it.
class TEditDataOpcional : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate data READ data WRITE setData NOTIFY dataAlterada USER true)
public:
    explicit TEditDataOpcional(QWidget* parent = nullptr);
    QDate data() const;
    void setData(const QDate& data);

signals:
    void dataAlterada(const QDate& data);
};
