#pragma once

#include "ReportLayout.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace corvane::db {
class Dataset;
}

namespace corvane::report {

// A report: its layout (a file of reports/, or given), the datasets it is bound to and the values of
// its parameters. One engine paginates and paints every report: pages hold whole bands, a group
// may start on a new page, and "{#page}"/"{#pages}" are known when a page is painted.
class Report : public QObject {
    Q_OBJECT
public:
    // The layout of reports/<layoutName>.json.
    explicit Report(const QString& layoutName, QObject* parent = nullptr);
    explicit Report(ReportLayout layout, QObject* parent = nullptr);

    const ReportLayout& layout() const { return m_layout; }

    // Datasets by the names the layout uses (not owned; they must be open when the report runs).
    void setDataset(const QString& name, db::Dataset* dataset);
    db::Dataset* dataset(const QString& name) const;

    // Parameters start with the layout's defaults.
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const;
    void resetParameters();

    // The paper, orientation and margins of the layout (the engine applies the margins itself).
    QPageLayout pageLayout() const;

    // Paints every page onto a device whose page layout is already set; gives the page count.
    int render(QPagedPaintDevice& device);
    // Writes a PDF file; gives the page count. Throws ReportError when the file cannot be written.
    int renderPdf(const QString& path);
    // Prints on a printer (also the preview's): sets its page layout and document name.
    int print(QPrinter& printer);

    // Shows the report the way the program does (the preview window in programs with windows).
    void execute();
    using Viewer = std::function<void(Report&)>;
    // Sets how execute() shows a report; returns the previous one. Without one, execute() throws.
    static Viewer setViewer(Viewer viewer);

private:
    ReportLayout m_layout;
    QHash<QString, QPointer<db::Dataset>> m_datasets;
    QVariantMap m_parameters;
};

} // namespace corvane::report
