#include "ReportPreview.h"

#include "FuncoesMensagem.h"
#include "Report.h"

#include <QPointer>
#include <QPrinter>

namespace corvane::report {

QPrintPreviewDialog* criaPreview(Report& report, QWidget* parent)
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setFullPage(true);
    printer->setPageLayout(report.pageLayout());
    printer->setDocName(report.layout().title);
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("PreviewRelatorio"));
    dialog->setWindowTitle(report.layout().title.isEmpty() ? QStringLiteral("Visualiza Impressão")
                                                           : report.layout().title);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    QPointer<Report> target(&report);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [target](QPrinter* p) {
        if (!target)
            return;
        try {
            target->print(*p);
        } catch (const std::exception& e) { // nothing may leave through the event loop
            MostraErroProcesso(target->objectName(), QStringLiteral("Visualização do relatório"),
                               QString::fromUtf8(e.what()));
        }
    });
    if (report.layout().previewMaximized)
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    return dialog;
}

void mostraPreview(Report& report, QWidget* parent)
{
    criaPreview(report, parent)->exec();
}

void instalaPreview()
{
    Report::setViewer([](Report& report) { mostraPreview(report); });
}

} // namespace corvane::report
