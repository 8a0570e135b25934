#pragma once

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>

namespace corvane::db {

class Dataset;

// A column of a dataset: its definition, the properties a data module gives it, and access to its
// value in the dataset's current record (or in the edit buffer while editing).
class Field {
public:
    // Gives the text shown for the field; `display` is false when the text is for editing.
    using GetText = std::function<QString(const Field& field, bool display)>;

    Field(Dataset* dataset, const QString& name, QMetaType::Type type = QMetaType::QString, int size = 0);

    Dataset& dataset() const { return *m_dataset; }
    const QString& name() const { return m_name; }
    QMetaType::Type type() const { return m_type; }
    int size() const { return m_size; }
    int index() const { return m_index; }      // position in the dataset's records; -1 when unbound
    bool isNumeric() const;
    // An exact DECIMAL column: its values are kept as the server's text ("1234.50") and
    // decimals() is its scale. Fields defined in code become one with setDecimals().
    bool isDecimal() const { return m_decimals >= 0; }
    int decimals() const { return m_decimals; }
    Field& setDecimals(int scale);
    bool isDateOrTime() const;

    // Properties kept across re-opening.
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    Field& setDisplayLabel(const QString& label) { m_label = label; return *this; }
    int tag() const { return m_tag; }
    Field& setTag(int tag) { m_tag = tag; return *this; }
    bool required() const { return m_required; }
    Field& setRequired(bool on) { m_required = on; return *this; }
    bool readOnly() const { return m_readOnly; }
    Field& setReadOnly(bool on) { m_readOnly = on; return *this; }
    bool visible() const { return m_visible; }
    Field& setVisible(bool on) { m_visible = on; return *this; }
    // Written by generated insert/update statements.
    bool inUpdate() const { return m_inUpdate; }
    Field& setInUpdate(bool on) { m_inUpdate = on; return *this; }
    const QVariant& defaultValue() const { return m_default; }
    Field& setDefaultValue(const QVariant& v) { m_default = v; return *this; }
    // Numbers: a FormatFloat mask ("R$ ###,###,##0.00"); dates: "dd/mm/yyyy hh:nn".
    const QString& displayFormat() const { return m_displayFormat; }
    Field& setDisplayFormat(const QString& f) { m_displayFormat = f; return *this; }
    const QString& editMask() const { return m_editMask; }
    Field& setEditMask(const QString& m) { m_editMask = m; return *this; }
    Field& setGetText(GetText hook) { m_getText = std::move(hook); return *this; }
    bool hasGetText() const { return bool(m_getText); }

    // Value in the current record.
    QVariant value() const;
    bool isNull() const;
    QVariant asVariant() const { return value(); }
    QString asString() const;
    int asInt() const;
    qlonglong asLongLong() const;
    double asDouble() const;
    // The exact value of a DECIMAL field (0 when null); other numbers through their shortest text.
    Decimal asDecimal() const;
    bool asBool() const; // numbers non-zero, "S"/"T"/"TRUE"/"1" as true
    QDate asDate() const;
    QDateTime asDateTime() const;

    // The text shown in grids and editors: the get-text hook, else the display format.
    QString displayText() const;
    QString text() const; // for editing: the hook with display false, else asString()

    // Only in Edit or Insert state.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    // A DECIMAL field stores the value rounded half up to its scale, as text; numbers and typed
    // text ("1.234,50") given to setValue are read the same way, never through a double.
    void setDecimal(const Decimal& value) { setValue(QVariant::fromValue(value)); }

    // The value as this field's type would read it from the server (small integers as numbers).
    static QVariant normalized(const QVariant& v);
    // Two values of a column alike: nulls only with nulls, DECIMAL text against its number.
    static bool sameValue(const QVariant& a, const QVariant& b);

private:
    friend class Dataset;
    QVariant decimalValue(const QVariant& v) const;
    Dataset* m_dataset;
    QString m_name;
    QMetaType::Type m_type;
    int m_size;
    int m_decimals = -1;
    int m_index = -1;
    QString m_label;
    int m_tag = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_inUpdate = true;
    QVariant m_default;
    QString m_displayFormat;
    QString m_editMask;
    GetText m_getText;
};

} // namespace corvane::db
