#pragma once

#include "FuncoesQuery.h"

#include <functional>

class QLabel;
class QTableView;
class QWidget;

namespace corvane::db {
class Field;
}

// The query routines that work on widgets: required-field labels and grid export.

// Label red (255, 0, 0) when the field's Tag is 1 or 2, else black. A missing field paints black.
void DestacaRotuloObrigatorio(const corvane::db::Dataset& DataSet, const QString& Campo, QLabel* Rotulo);
// Every label of the form whose buddy edits a field of the dataset: the buddy's property "campo"
// names the field, or else its object name does. Labels of other buddies are left alone.
inline constexpr const char* PropriedadeCampo = "campo";
void DestacaRotulosObrigatorios(const corvane::db::Dataset& DataSet, QWidget* Form);
// Paints red (255, 0, 0) or black every label of the area whose buddy edits a field of the dataset,
// as Obrigatorio says of that field.
void DestacaRotulosDosCampos(const corvane::db::Dataset& DataSet, QWidget* Area,
                             const std::function<bool(const corvane::db::Field&)>& Obrigatorio);

// Writes the grid's rows (its visible columns, in the order shown, under their captions) to
// "ConsultaExportada" in PastaTemp(): 0 a workbook ".xlsx", 1 a text ".txt" in columns padded with
// blanks, without separators or delimiters, 2 an HTML table ".html"; then opens it. Each export
// replaces the previous one. Gives the file's path; other kinds export nothing and give empty.
// Throws std::runtime_error when the file cannot be written.
QString ExportaConsulta(QTableView* Grid, int Tipo);

