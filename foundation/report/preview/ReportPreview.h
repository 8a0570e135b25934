#pragma once

#include <QPrintPreviewDialog>

namespace corvane::report {

class Report;

// The preview window of a report (zoom, pages, the printer's dialog), painting through the engine.
// It owns its printer and deletes itself when closed.
QPrintPreviewDialog* criaPreview(Report& report, QWidget* parent = nullptr);

// Shows the preview modally.
void mostraPreview(Report& report, QWidget* parent = nullptr);

// Makes Report::execute() show the preview window; programs with windows call it at start-up.
void instalaPreview();

} // namespace corvane::report
