/*
 * Shows a report in a print preview dialog whose pages are painted by Report::print, and saves it
 * through Report::renderPdf when the user asks for a PDF. criaPreview wires the dialog,
 * mostraPreview runs it modally, and instalaPreview hands that to Report as its viewer. The
 * function that asks for the PDF name is state shared by the whole process, exchanged through
 * DefineEscolhaArquivoPdf. Exceptions from painting or saving are turned into an error message.
 */
#include "ReportPreview.h"

#include "FuncoesMensagem.h"
#include "Report.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPrinter>
#include <QToolBar>

namespace corvane::report {

namespace {

// The static is built on first use, so a replacement can be set at any moment; an empty function
// makes "Salvar PDF" do nothing.
EscolheArquivoPdf& escolhaPdf()
{
    static EscolheArquivoPdf escolha = [](QWidget* parent, const QString& sugestao) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar PDF"), sugestao,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return escolha;
}

// Reports' failures inside the window never leave through the event loop.
void relataFalha(const Report& report, const QString& processo, const std::exception& e)
{
    MostraErroProcesso(report.objectName(), processo, QString::fromUtf8(e.what()));
}

} // namespace

EscolheArquivoPdf DefineEscolhaArquivoPdf(EscolheArquivoPdf escolha)
{
    // The previous chooser goes back to the caller, who can restore it later.
    EscolheArquivoPdf anterior = std::move(escolhaPdf());
    escolhaPdf() = std::move(escolha);
    return anterior;
}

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
    // The dialog does not own a printer passed to it. `destroyed` comes from the QObject
    // destructor, after the preview parts have finished with the printer.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    // The report may go before the window does; both handlers then return without touching it.
    QPointer<Report> target(&report);
    // Qt asks for painting again when the page setup changes, so print can run several times for
    // one window.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [target](QPrinter* p) {
        if (!target)
            return;
        try {
            target->print(*p);
        } catch (const std::exception& e) {
            relataFalha(*target, QStringLiteral("Visualização do relatório"), e);
        }
    });
    auto* salvar = new QAction(QStringLiteral("Salvar PDF"), dialog);
    salvar->setObjectName(QStringLiteral("actSalvarPdf"));
    QObject::connect(salvar, &QAction::triggered, dialog, [target, dialog] {
        if (!target || !escolhaPdf())
            return;
        const QString nome = target->layout().title.isEmpty() ? target->objectName() : target->layout().title;
        const QString arquivo = escolhaPdf()(dialog, QDir::home().filePath(nome + QStringLiteral(".pdf")));
        if (arquivo.isEmpty())
            return;
        try {
            target->renderPdf(arquivo);
        } catch (const std::exception& e) {
            relataFalha(*target, QStringLiteral("Gravação do relatório em PDF"), e);
        }
    });
    if (auto* barra = dialog->findChild<QToolBar*>())
        barra->addAction(salvar);
    else
        dialog->addAction(salvar);
    if (report.layout().previewMaximized)
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    return dialog;
}

void mostraPreview(Report& report, QWidget* parent)
{
    // exec deletes the dialog on closing, so the pointer is not kept.
    criaPreview(report, parent)->exec();
}

void instalaPreview()
{
    Report::setViewer([](Report& report) { mostraPreview(report); });
}

} // namespace corvane::report
