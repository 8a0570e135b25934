/*
 * Binds a parsed layout to live datasets and parameter values and paints the result onto a paged
 * device. Each run gathers the current bindings into a fresh ReportData for a ReportRenderer, so
 * datasets and parameters have to be set before it starts. The PDF and printer routes prepare
 * their device's page layout and then go through that same step. On-screen display is left to one
 * callback shared by the whole process, which must be installed before a report is executed.
 */
#include "Report.h"

#include "Dataset.h"
#include "ReportRenderer.h"

#include <QPdfWriter>
#include <QPrinter>

namespace corvane::report {

namespace {

Report::Viewer& viewer()
{
    static Report::Viewer current;
    return current;
}

// Title, author and creating program in the PDF's metadata.
QByteArray xmpMetadata(const ReportLayout& layout)
{
    const auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    // The three values go in through one multi-argument arg() call, so a title that contains "%2"
    // is not itself substituted.
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
               "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
               "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
               "<xmp:CreatorTool>%3</xmp:CreatorTool><pdf:Producer>Qt</pdf:Producer>"
               "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
        .arg(esc(layout.title), esc(layout.author), esc(layout.creator))
        .toUtf8();
}

} // namespace

Report::Report(const QString& layoutName, QObject* parent)
    : Report(ReportLayout::load(layoutName), parent)
{
}

// The defaults are copied from m_layout because the layout argument has already been moved from;
// this relies on m_layout being declared before m_parameters.
Report::Report(ReportLayout layout, QObject* parent)
    : QObject(parent)
    , m_layout(std::move(layout))
    , m_parameters(m_layout.parameters)
{
    setObjectName(m_layout.name);
}

void Report::setDataset(const QString& name, db::Dataset* dataset)
{
    m_datasets.insert(name.toLower(), dataset);
}

db::Dataset* Report::dataset(const QString& name) const
{
    return m_datasets.value(name.toLower());
}

void Report::setParameter(const QString& name, const QVariant& value)
{
    // A linear search, because the map's own lookup is case-sensitive: with a default named
    // "Total", setting "TOTAL" overwrites that entry and keeps its spelling instead of adding a
    // second one.
    for (auto it = m_parameters.begin(); it != m_parameters.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    m_parameters.insert(name, value);
}

QVariant Report::parameter(const QString& name) const
{
    ReportData d;
    d.parameters = m_parameters;
    return d.parameter(name);
}

void Report::resetParameters()
{
    m_parameters = m_layout.parameters;
}

QPageLayout Report::pageLayout() const
{
    return QPageLayout(m_layout.pageSize, m_layout.orientation, QMarginsF(), QPageLayout::Millimeter);
}

int Report::render(QPagedPaintDevice& device)
{
    ReportData data;
    // A dataset destroyed since it was bound has become a null QPointer and is left out.
    for (auto it = m_datasets.begin(); it != m_datasets.end(); ++it)
        if (it.value())
            data.datasets.insert(it.key(), it.value());
    data.parameters = m_parameters;
    data.now = QDateTime::currentDateTime();
    ReportRenderer renderer(m_layout, std::move(data));
    return renderer.render(device);
}

int Report::renderPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(pageLayout());
    writer.setTitle(m_layout.title);
    writer.setCreator(m_layout.creator.isEmpty() ? QStringLiteral("Corvane") : m_layout.creator);
    if (!m_layout.author.isEmpty())
        writer.setDocumentXmpMetadata(xmpMetadata(m_layout));
    return render(writer);
}

int Report::print(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    printer.setDocName(m_layout.title);
    return render(printer);
}

void Report::execute()
{
    if (!viewer())
        throw ReportError(QStringLiteral("Report %1: no preview in this program").arg(m_layout.name));
    viewer()(*this);
}

Report::Viewer Report::setViewer(Viewer v)
{
    // The old callback is moved out before being overwritten, so the caller can reinstall it
    // later.
    Viewer previous = std::move(viewer());
    viewer() = std::move(v);
    return previous;
}

} // namespace corvane::report
