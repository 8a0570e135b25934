#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <stdexcept>
#include <vector>

namespace corvane::report {

// A layout that cannot be read or a report that cannot be rendered.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

enum class ItemKind { Text, Line, Box, Image };

// One thing printed in a band. Positions and sizes in millimetres from the band's top left corner.
struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QRectF rect;
    QString text;        // text: a template (ReportText.h)
    QString source;      // image: a field name, "dataset.FIELD" or "@Param"
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;   // text breaks into lines inside its width
    bool grow = false;   // the band grows to show every line of the text
    QFont font;
    QColor color = Qt::black;
    QColor fill;         // box background; invalid for none
    double penWidth = 0.2; // lines and box frames, millimetres; 0 draws no frame
    QString visibleIf;   // a condition (ReportText.h); empty for always
};

enum class BandKind { Title, PageHeader, PageFooter, GroupHeader, GroupFooter, Detail, SubDetail, Summary };

struct ReportBand {
    BandKind kind = BandKind::Detail;
    QString group;          // group header or footer: the group's name
    QString dataset;        // sub-detail: the dataset it runs over, a detail of the main one
    double height = 0;      // millimetres
    std::vector<ReportItem> items;
    QString visibleIf;
    std::vector<QColor> alternate; // detail backgrounds taken in turn from each group's first row
};

struct ReportGroup {
    QString name;
    QString key;             // a template: a new group starts where its text changes
    bool newPage = false;    // the group starts on a new page (unless the page has no row yet)
    bool repeatHeader = false; // its header is printed again at the top of a page it continues on
};

// A band report: page set-up, its datasets by name, groups (outermost first), bands and parameters
// with their default values.
struct ReportLayout {
    QString name;
    QString title;           // the document title (PDF, print job, preview caption)
    QString author;
    QString creator;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    QFont font;
    QString dataset;         // the dataset the detail bands run over; empty for a single pass
    std::vector<ReportGroup> groups;
    std::vector<ReportBand> bands;
    QVariantMap parameters;
    bool previewMaximized = false;

    int groupIndex(const QString& name) const; // -1 when unknown

    // Reads a layout from its JSON text; `origin` names it in errors.
    static ReportLayout fromJson(const QByteArray& json, const QString& origin = QString());
    // The layout "<name>.json" of the reports folder built into the program.
    static ReportLayout load(const QString& name);
};

} // namespace corvane::report
