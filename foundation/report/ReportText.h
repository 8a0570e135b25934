#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace corvane::db {
class Dataset;
class Field;
} // namespace corvane::db

namespace corvane::report {

// What a band's texts read: its dataset and row, and the rows its aggregates run over.
struct ReportScope {
    const db::Dataset* dataset = nullptr;
    int pos = -1;   // the row (visible position); -1 for none
    int first = 0;  // aggregates: the rows first..last of `dataset`
    int last = -1;
    int row = 0;    // the row's number inside its innermost group, from 1
};

// The datasets and parameters of one rendering.
struct ReportData {
    QHash<QString, db::Dataset*> datasets; // by lower-case name
    QVariantMap parameters;
    QDateTime now;

    db::Dataset* dataset(const QString& name) const { return datasets.value(name.toLower()); }
    QVariant parameter(const QString& name) const;
};

// A text template, read once and expanded per row:
//   {FIELD} {FIELD|mask}         a field of the band's row, as displayed or under a mask
//   {dataset.FIELD}              a field of another dataset's current row
//   {@Param} {@Param|mask}       a parameter
//   {#page} {#pages}             "Página {#page} de {#pages}"
//   {#count} {#sum:FIELD|mask}   the rows of the group (summary: of the report) and a field's total
//   {#row}                       the row's number inside its group
//   {#now|mask}                  the date and time of printing
//   {{ and }}                    the braces themselves
// Masks: number and date masks of DisplayFormat ("R$ ###,###,##0.00", "dd/mm/yyyy"), or the names
// cpf, cnpj, fone, celular and cep for stored digits.
class ReportText {
public:
    static ReportText parse(const QString& text, const QString& origin = QString());

    // The text of a row; page numbers stay as marks that pageText fills in.
    QString expand(const ReportData& data, const ReportScope& scope) const;
    bool hasPageMarks() const { return m_pageMarks; }
    // The raw value of a template that is one field or parameter ("{LOGOTIPO}", "{@Grafico}").
    QVariant value(const ReportData& data, const ReportScope& scope) const;
    static QString pageText(QString expanded, int page, int pages);

private:
    enum class Kind { Literal, Field, Param, Page, Pages, Count, Sum, Row, Now };
    struct Segment {
        Kind kind = Kind::Literal;
        QString text;    // literal, or the field or parameter name
        QString dataset; // field of another dataset
        QString mask;
        mutable const db::Dataset* resolvedIn = nullptr;
        mutable db::Field* field = nullptr;
    };
    std::vector<Segment> m_segments;
    bool m_pageMarks = false;
    QString m_origin;

    // The value of a field or parameter segment; `field` receives the field read, if one.
    static QVariant valueOf(const Segment& s, const ReportData& data, const ReportScope& scope,
                            db::Field** field);
    QString fieldText(const Segment& s, const ReportData& data, const ReportScope& scope) const;

    friend class ReportCondition;
};

// A condition: terms joined by " and "; a term is "[!]operand" (set: see isTruthy) or
// "operand = value", "operand <> value" (numbers compared as numbers); an operand is
// FIELD, dataset.FIELD or @Param; a value may be quoted with ' or ".
class ReportCondition {
public:
    static ReportCondition parse(const QString& text, const QString& origin = QString());
    bool empty() const { return m_terms.empty(); }
    bool holds(const ReportData& data, const ReportScope& scope) const;

private:
    struct Term {
        ReportText operand; // one field or parameter segment
        enum class Op { Truthy, Falsy, Equal, NotEqual } op = Op::Truthy;
        QString value;
    };
    std::vector<Term> m_terms;
};

// A value as the report shows it under a mask (empty mask: plain text).
QString formatValue(const QVariant& value, const QString& mask);

// Whether a value counts as set: non-zero numbers, true, and texts other than "", "N", "F",
// "FALSE" and "0" (so the flags "S"/"N" read as yes and no).
bool isTruthy(const QVariant& value);

} // namespace corvane::report
