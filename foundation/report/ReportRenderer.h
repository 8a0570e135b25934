#pragma once

#include "ReportLayout.h"
#include "ReportText.h"

#include <QFontMetricsF>
#include <QImage>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace corvane::report {

// Lays a report out into pages of whole bands, then paints them. Two steps, so that the page count
// is known when the first page is painted.
class ReportRenderer {
public:
    ReportRenderer(const ReportLayout& layout, ReportData data);
    ~ReportRenderer();

    // Paints on a device whose paper is the layout's; gives the page count.
    int render(QPagedPaintDevice& device);

private:
    struct Item {
        const ReportItem* item;
        ReportText text;
        ReportText source;
        ReportCondition condition;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    struct Band {
        const ReportBand* band;
        ReportCondition condition;
        std::vector<Item> items;
    };
    struct Content {
        bool visible = true;
        QString text;
        QVariant image;
    };
    struct Placed {
        const Band* band;
        double y = 0;
        double height = 0;
        QColor background;
        std::vector<Content> contents;
    };
    struct Page {
        std::vector<Placed> bands;
    };

    void compile(QPagedPaintDevice& device);
    void paginate();
    void paint(QPagedPaintDevice& device);

    std::vector<const Band*> bandsOf(BandKind kind, const QString& group = QString()) const;
    Placed evaluate(const Band& band, const ReportScope& scope) const;
    void place(const Band& band, const ReportScope& scope);
    // Whether something this tall starts a new page.
    bool breaksBefore(double height) const;
    void placeAll(BandKind kind, const ReportScope& scope, const QString& group = QString());
    double heightOf(BandKind kind, const ReportScope& scope, const QString& group = QString()) const;
    void startPage();
    void finishPage();
    void groupHeaders(int level, const ReportScope& scope);
    void subDetails(int pos);
    ReportScope scopeFor(int pos, int first, int last, int row) const;
    void paintPlaced(QPainter& painter, const Placed& placed, int page, int pages) const;
    QImage imageOf(const QVariant& value) const;

    const ReportLayout& m_layout;
    ReportData m_data;
    db::Dataset* m_main = nullptr;
    std::vector<Band> m_bands;
    std::vector<ReportText> m_groupKeys;
    std::vector<Page> m_pages;
    QSizeF m_paper;       // millimetres
    double m_bodyTop = 0; // where the page's rows start, below its headers
    double m_bodyBottom = 0;
    double m_y = 0;
    double m_pxPerMm = 1;
    ReportScope m_lastScope;
    std::vector<int> m_openGroup; // first row of each open group whose header printed; -1 when none
    std::vector<int> m_groupEnd;  // last row of each open group
    bool m_pageHasRows = false;   // a row, group header or footer is on the page
    bool m_pageHasDetail = false; // a row is on the page
    mutable QHash<QByteArray, QImage> m_decoded;
};

} // namespace corvane::report
