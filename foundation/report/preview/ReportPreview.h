#pragma once

#include <QPrintPreviewDialog>
#include <functional>

namespace corvane::report {

class Report;

// The preview window of a report (zoom, pages, the printer's dialog), painting through the engine,
// with "Salvar PDF" (action `actSalvarPdf`) on its tool bar. It owns its printer and deletes itself
// when closed.
QPrintPreviewDialog* criaPreview(Report& report, QWidget* parent = nullptr);

// Shows the preview modally.
void mostraPreview(Report& report, QWidget* parent = nullptr);

// Makes Report::execute() show the preview window; programs with windows call it at start-up.
void instalaPreview();

// How "Salvar PDF" asks for the file (a save dialog; tests set their own); an empty name cancels.
using EscolheArquivoPdf = std::function<QString(QWidget* parent, const QString& sugestao)>;
EscolheArquivoPdf DefineEscolhaArquivoPdf(EscolheArquivoPdf escolha);

} // namespace corvane::report
