/*
 * Lays out a report as bands placed on pages and then paints those pages on a paged device.
 * render() runs the steps in a fixed order, since each reads members the one before filled:
 * compile() parses the layout's texts and conditions, paginate() walks the rows and fills m_pages,
 * paint() draws them. Positions are kept in millimetres and become pixels only for measuring text
 * and for painting. Field values are read while paginating, so painting needs no dataset cursor
 * and adds just the page numbers.
 */
#include "ReportRenderer.h"

#include "Dataset.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace corvane::report {

namespace {
// Slack in millimetres, so that rounding in the summed heights does not push a band that exactly
// fills the page onto the next one.
constexpr double kEps = 1e-6;
}

// The layout is kept by reference, and compiled bands and items point into it, so it must outlive
// the renderer and stay unchanged while rendering.
ReportRenderer::ReportRenderer(const ReportLayout& layout, ReportData data)
    : m_layout(layout)
    , m_data(std::move(data))
{
}

ReportRenderer::~ReportRenderer() = default;

int ReportRenderer::render(QPagedPaintDevice& device)
{
    if (!m_layout.dataset.isEmpty()) {
        m_main = m_data.dataset(m_layout.dataset);
        if (!m_main)
            throw ReportError(QStringLiteral("Report %1: dataset \"%2\" not given").arg(m_layout.name, m_layout.dataset));
        if (!m_main->active())
            throw ReportError(QStringLiteral("Report %1: dataset \"%2\" is closed").arg(m_layout.name, m_layout.dataset));
    }
    // Must come before the check below, because bandsOf() searches the bands compiled here.
    compile(device);
    // Sub-details move the main cursor, which would post a pending edit.
    if (m_main && m_main->editing() && !bandsOf(BandKind::SubDetail).empty())
        throw ReportError(QStringLiteral("Report %1: dataset \"%2\" is being edited").arg(m_layout.name, m_layout.dataset));
    // Record numbers count from 1, so a saved value of 0 means there is no row to return to. Only
    // subDetails() moves this cursor; it is put back on success and on failure alike.
    const int saved = m_main ? m_main->recNo() : 0;
    try {
        paginate();
    } catch (...) {
        if (m_main && m_main->recNo() != saved && saved > 0)
            m_main->setRecNo(saved);
        throw;
    }
    if (m_main && m_main->recNo() != saved && saved > 0)
        m_main->setRecNo(saved);
    paint(device);
    return int(m_pages.size());
}

void ReportRenderer::compile(QPagedPaintDevice& device)
{
    // Pixels per millimetre from dots per inch: 1200 dpi gives about 47.24. The vertical
    // resolution serves both axes.
    m_pxPerMm = device.logicalDpiY() / 25.4;
    const QPageLayout paper(m_layout.pageSize, m_layout.orientation, QMarginsF());
    m_paper = paper.fullRect(QPageLayout::Millimeter).size();
    m_bands.clear();
    m_bands.reserve(m_layout.bands.size());
    int n = 0;
    for (const ReportBand& b : m_layout.bands) {
        const QString origin = QStringLiteral("report %1, band %2").arg(m_layout.name).arg(++n);
        // Placed bands keep pointers to these entries, so m_bands must not change between
        // paginate() and the end of paint().
        Band band{&b, ReportCondition::parse(b.visibleIf, origin), {}};
        for (const ReportItem& it : b.items) {
            // An image source is a bare name, and the added braces make it a placeholder: LOGO is
            // parsed as {LOGO}. An image item with an empty source therefore fails here, as an
            // empty placeholder.
            Item item{&it, ReportText::parse(it.text, origin),
                      it.kind == ItemKind::Image ? ReportText::parse(u'{' + it.source + u'}', origin) : ReportText(),
                      ReportCondition::parse(it.visibleIf, origin), nullptr};
            // Measured against the output device, so that line breaks and heights match its
            // resolution. A null metrics pointer tells evaluate() that the item does not grow.
            if (it.grow)
                item.metrics = std::make_unique<QFontMetricsF>(it.font, &device);
            band.items.push_back(std::move(item));
        }
        m_bands.push_back(std::move(band));
    }
    m_groupKeys.clear();
    for (const ReportGroup& g : m_layout.groups)
        m_groupKeys.push_back(ReportText::parse(g.key, QStringLiteral("report %1, group %2").arg(m_layout.name, g.name)));
}

ReportScope ReportRenderer::scopeFor(int pos, int first, int last, int row) const
{
    return ReportScope{m_main, pos, first, last, row};
}

// An empty group means no filter. The bands come in layout order, which is also the order they
// print in.
std::vector<const ReportRenderer::Band*> ReportRenderer::bandsOf(BandKind kind, const QString& group) const
{
    std::vector<const Band*> out;
    for (const Band& b : m_bands)
        if (b.band->kind == kind && (group.isEmpty() || b.band->group.compare(group, Qt::CaseInsensitive) == 0))
            out.push_back(&b);
    return out;
}

// Works out what a band shows and how tall it gets, without placing it. The band's own condition
// is not tested here; callers do that first.
ReportRenderer::Placed ReportRenderer::evaluate(const Band& band, const ReportScope& scope) const
{
    Placed p{&band, 0, band.band->height, {}, {}};
    p.contents.resize(band.items.size());
    for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& item = band.items[i];
        Content& c = p.contents[i];
        c.visible = item.condition.empty() || item.condition.holds(m_data, scope);
        if (!c.visible)
            continue;
        if (item.item->kind == ItemKind::Text) {
            c.text = item.text.expand(m_data, scope);
            if (item.metrics) {
                // The width limits the wrapping while the height is practically open, so the text
                // reports the room it really needs.
                const QRectF room(0, 0, item.item->rect.width() * m_pxPerMm, 1e7);
                const double needed =
                    item.metrics->boundingRect(room, int(item.item->align | Qt::TextWordWrap), c.text).height() /
                    m_pxPerMm;
                // A band 8 mm high with a 5 mm item whose text needs 12 mm becomes 8 + 12 - 5 = 15
                // mm. The neediest item decides, and a band never shrinks below its layout height.
                p.height = qMax(p.height, band.band->height + needed - item.item->rect.height());
            }
        } else if (item.item->kind == ItemKind::Image) {
            c.image = item.source.value(m_data, scope);
        }
    }
    const auto& alternate = band.band->alternate;
    // Row 1 takes the first colour, and with two colours row 3 takes it again. Detail rows are
    // numbered within their innermost group, so the pattern restarts with each group.
    if (!alternate.empty())
        p.background = alternate[size_t(qMax(0, scope.row - 1)) % alternate.size()];
    return p;
}

void ReportRenderer::place(const Band& band, const ReportScope& scope)
{
    if (!band.condition.empty() && !band.condition.holds(m_data, scope))
        return;
    // Evaluated before the break test, because the height depends on the text of this very row.
    Placed p = evaluate(band, scope);
    // startPage() calls place() again for the headers. That cannot recurse further, as
    // breaksBefore() gives false while headers are being placed.
    if (breaksBefore(p.height)) {
        finishPage();
        startPage();
    }
    p.y = m_y;
    m_y += p.height;
    m_pages.back().bands.push_back(std::move(p));
    // Page headers and footers read their fields from this scope. It is set after a possible
    // break, so the page being closed does not take its footer from the band that moved on.
    m_lastScope = scope;
    const BandKind kind = band.band->kind;
    m_pageHasRows = m_pageHasRows || kind == BandKind::Detail || kind == BandKind::SubDetail ||
                    kind == BandKind::GroupHeader || kind == BandKind::GroupFooter;
    m_pageHasDetail = m_pageHasDetail || kind == BandKind::Detail || kind == BandKind::SubDetail;
}

bool ReportRenderer::breaksBefore(double height) const
{
    // With a body from 20 to 270 mm and m_y at 260, a 10 mm band stays and an 11 mm one moves on.
    // Directly below the headers nothing breaks, since a new page would offer no more room.
    if (m_y + height <= m_bodyBottom + kEps || m_y <= m_bodyTop + kEps)
        return false;
    // What is taller than an empty page goes below the headers already there, clipped at the end.
    return height <= m_bodyBottom - m_bodyTop + kEps || m_pageHasDetail;
}

void ReportRenderer::placeAll(BandKind kind, const ReportScope& scope, const QString& group)
{
    for (const Band* b : bandsOf(kind, group))
        place(*b, scope);
}

// Adds up what placeAll() would use with the same arguments, including growth and hidden bands, so
// that a caller can look ahead before placing.
double ReportRenderer::heightOf(BandKind kind, const ReportScope& scope, const QString& group) const
{
    double h = 0;
    for (const Band* b : bandsOf(kind, group))
        if (b->condition.empty() || b->condition.holds(m_data, scope))
            h += evaluate(*b, scope).height;
    return h;
}

void ReportRenderer::startPage()
{
    m_pages.emplace_back();
    // Footers reserve their layout height even if their condition hides them later, because the
    // scope they will print with is not known yet. Paper of 297 mm, a bottom margin of 10 and
    // footers of 12 leave a body ending at 275.
    double footer = 0;
    for (const Band* b : bandsOf(BandKind::PageFooter))
        footer += b->band->height;
    m_bodyBottom = m_paper.height() - m_layout.margins.bottom() - footer;
    m_y = m_layout.margins.top();
    m_bodyTop = m_paper.height(); // nothing breaks while the page's headers are placed
    // Placing the headers overwrites m_lastScope. The copy brings it back, so that repeated group
    // headers do not change what the footer refers to.
    const ReportScope scope = m_lastScope;
    placeAll(BandKind::PageHeader, scope);
    // Only groups whose header has already printed are repeated, outermost first. Each stands on
    // its group's first row with the whole group as range, so counts and sums match the first
    // printing.
    for (size_t l = 0; l < m_layout.groups.size(); ++l)
        if (m_layout.groups[l].repeatHeader && m_openGroup[l] >= 0)
            placeAll(BandKind::GroupHeader, scopeFor(m_openGroup[l], m_openGroup[l], m_groupEnd[l], 1),
                     m_layout.groups[l].name);
    m_lastScope = scope;
    // The body starts below the headers, repeated ones included. The flags are cleared for the
    // same reason: a page holding only headers counts as empty.
    m_bodyTop = m_y;
    m_pageHasRows = false;
    m_pageHasDetail = false;
}

void ReportRenderer::finishPage()
{
    // Footers start at the body's end, however little the page holds, and are added directly,
    // because place() would test them for a page break.
    double y = m_bodyBottom;
    for (const Band* b : bandsOf(BandKind::PageFooter)) {
        if (!b->condition.empty() && !b->condition.holds(m_data, m_lastScope))
            continue;
        Placed p = evaluate(*b, m_lastScope);
        p.height = b->band->height; // footers keep their place
        p.y = y;
        y += p.height;
        m_pages.back().bands.push_back(std::move(p));
    }
}

void ReportRenderer::groupHeaders(int level, const ReportScope& scope)
{
    placeAll(BandKind::GroupHeader, scope, m_layout.groups[size_t(level)].name);
    // Marked as open only after placing. If the header itself causes a break, startPage() must not
    // print it as a repeat as well.
    m_openGroup[size_t(level)] = scope.first;
}

void ReportRenderer::subDetails(int pos)
{
    const auto subs = bandsOf(BandKind::SubDetail);
    if (subs.empty())
        return;
    if (m_main->recNo() != pos + 1)
        m_main->setRecNo(pos + 1); // its details re-open for this row
    // Each band runs through its whole dataset before the next band starts, so rows of two
    // sub-detail bands do not interleave.
    for (const Band* b : subs) {
        db::Dataset* ds = m_data.dataset(b->band->dataset);
        if (!ds)
            throw ReportError(QStringLiteral("Report %1: dataset \"%2\" not given").arg(m_layout.name, b->band->dataset));
        // Counted after the main cursor has moved, as the rows may depend on it. A closed dataset
        // simply prints no rows.
        const int n = ds->active() ? ds->recordCount() : 0;
        for (int j = 0; j < n; ++j)
            place(*b, ReportScope{ds, j, 0, n - 1, j + 1});
    }
}

// Group bounds are found before any group band is placed, because a header may show the count or
// sum of rows that come after it.
void ReportRenderer::paginate()
{
    const size_t groups = m_layout.groups.size();
    const int rows = m_main ? m_main->recordCount() : 0;
    m_pages.clear();
    m_openGroup.assign(groups, -1);
    m_groupEnd.assign(groups, -1);
    // Without rows the position is -1 and the range 0 to -1, so fields come out empty and counts
    // and sums are zero. Title and summary still print.
    const ReportScope all = scopeFor(rows > 0 ? 0 : -1, 0, rows - 1, 1);
    m_lastScope = all;
    startPage();
    placeAll(BandKind::Title, all);

    if (!m_main) {
        placeAll(BandKind::Detail, all);
    } else if (rows > 0) {
        // The outermost group each row starts (groups = none), and where each group ends.
        std::vector<size_t> starts(size_t(rows), groups);
        std::vector<QString> previous(groups), current(groups);
        for (int i = 0; i < rows; ++i) {
            const ReportScope at = scopeFor(i, i, i, 1);
            for (size_t l = 0; l < groups; ++l)
                current[l] = m_groupKeys[l].expand(m_data, at);
            if (i == 0) {
                starts[0] = 0;
            } else {
                // The outermost differing key decides, and all inner groups restart with it even
                // if their own keys are equal. Keys (A,1), (A,2), (B,2) give starts 0, 1, 0.
                for (size_t l = 0; l < groups; ++l)
                    if (current[l] != previous[l]) {
                        starts[size_t(i)] = l;
                        break;
                    }
            }
            std::swap(previous, current);
        }
        std::vector<std::vector<int>> endOf(groups, std::vector<int>(size_t(rows)));
        for (size_t l = 0; l < groups; ++l) {
            int next = rows;
            // Going backwards, next is the first row of the following group. Starts 0, 1, 0 give
            // the ends 1, 1, 2 for the outer level and 0, 1, 2 for the inner one.
            for (int i = rows - 1; i >= 0; --i) {
                endOf[l][size_t(i)] = next - 1;
                if (starts[size_t(i)] <= l)
                    next = i;
            }
        }

        std::vector<int> first(groups, 0);
        // The footer stands on the group's last row, with the number of its rows as row number.
        // The group is closed only afterwards, so a break caused by the footer still repeats the
        // header.
        const auto footers = [&](size_t l, int last) {
            placeAll(BandKind::GroupFooter, scopeFor(last, first[l], last, last - first[l] + 1), m_layout.groups[l].name);
            m_openGroup[l] = -1;
        };
        for (int i = 0; i < rows; ++i) {
            const size_t b = starts[size_t(i)];
            if (i > 0)
                for (size_t l = groups; l-- > b;)
                    footers(l, i - 1);
            if (b < groups) {
                bool newPage = false;
                for (size_t l = b; l < groups; ++l) {
                    first[l] = i;
                    // Until its header prints, a starting group must not be repeated by a page
                    // break below.
                    m_openGroup[l] = -1;
                    m_groupEnd[l] = endOf[l][size_t(i)];
                    newPage = newPage || m_layout.groups[l].newPage;
                }
                m_lastScope = scopeFor(i, i, m_groupEnd[b], 1);
                // Without rows on the page the break is skipped, so the first group can follow the
                // title instead of leaving it alone on a page.
                if (newPage && m_pageHasRows) {
                    finishPage();
                    startPage();
                }
                // A group's headers stay with its first row.
                double need = heightOf(BandKind::Detail, scopeFor(i, i, m_groupEnd[groups - 1], 1));
                for (size_t l = b; l < groups; ++l)
                    need += heightOf(BandKind::GroupHeader, scopeFor(i, i, m_groupEnd[l], 1), m_layout.groups[l].name);
                // Headers of 8 and 6 mm and a first row of 5 mm need 19 mm together; with 15 mm
                // left, all of them move to the next page. Sub-detail rows are not part of this
                // sum.
                if (breaksBefore(need)) {
                    finishPage();
                    startPage();
                }
                for (size_t l = b; l < groups; ++l)
                    groupHeaders(int(l), scopeFor(i, i, m_groupEnd[l], 1));
            }
            // Detail rows count and sum over the innermost group, or over the whole report when
            // there are no groups.
            const int from = groups ? first[groups - 1] : 0;
            const int to = groups ? m_groupEnd[groups - 1] : rows - 1;
            placeAll(BandKind::Detail, scopeFor(i, from, to, i - from + 1));
            subDetails(i);
        }
        // No later row closes the groups still open after the last one, so all of them are closed
        // here, innermost first.
        for (size_t l = groups; l-- > 0;)
            footers(l, rows - 1);
    }
    placeAll(BandKind::Summary, scopeFor(rows > 0 ? rows - 1 : -1, 0, rows - 1, rows));
    finishPage();
}

// Takes images, pixmaps and encoded bytes. Other types and undecodable bytes give a null image,
// which paintPlaced() leaves out.
QImage ReportRenderer::imageOf(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QImage:
        return value.value<QImage>();
    case QMetaType::QPixmap:
        return value.value<QPixmap>().toImage();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return {};
        auto it = m_decoded.find(bytes); // a logo on every page is decoded once
        // The key is the content itself, so equal bytes from different rows share one image. A
        // failed decoding is stored too and not tried again.
        if (it == m_decoded.end())
            it = m_decoded.insert(bytes, QImage::fromData(bytes));
        return *it;
    }
    default:
        return {};
    }
}

void ReportRenderer::paintPlaced(QPainter& painter, const Placed& placed, int page, int pages) const
{
    const double px = m_pxPerMm;
    const double left = m_layout.margins.left();
    const auto toPx = [px](const QRectF& mm) {
        return QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px);
    };
    if (placed.background.isValid())
        painter.fillRect(toPx(QRectF(left, placed.y, m_paper.width() - left - m_layout.margins.right(), placed.height)),
                         placed.background);
    // Growing items share the growth of the whole band, not just their own. If a band went from 8
    // to 15 mm, a growing box of 5 mm becomes 12 mm and still encloses the text.
    const double grown = placed.height - placed.band->band->height;
    for (size_t i = 0; i < placed.band->items.size(); ++i) {
        const Content& c = placed.contents[i];
        if (!c.visible)
            continue;
        const ReportItem& item = *placed.band->items[i].item;
        QRectF r = item.rect.translated(left, placed.y);
        if (item.grow)
            r.setHeight(r.height() + grown);
        const QRectF rp = toPx(r);
        switch (item.kind) {
        case ItemKind::Text: {
            painter.setFont(item.font);
            painter.setPen(item.color);
            const int flags = int(item.align) | (item.wrap ? int(Qt::TextWordWrap) : 0);
            painter.drawText(rp, flags,
                             placed.band->items[i].text.hasPageMarks() ? ReportText::pageText(c.text, page, pages)
                                                                       : c.text);
            break;
        }
        case ItemKind::Line:
            // The lower limit matters because Qt draws a pen of width zero one pixel wide at any
            // resolution. For a box, width zero means no border instead.
            painter.setPen(QPen(item.color, qMax(item.penWidth, 0.05) * px));
            painter.drawLine(rp.topLeft(), rp.bottomRight());
            break;
        case ItemKind::Box:
            painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth * px) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(rp);
            break;
        case ItemKind::Image: {
            const QImage image = imageOf(c.image);
            if (image.isNull())
                break;
            // Keeps the proportions and centres the result: a 200 x 100 image in a 40 x 40 area is
            // drawn 40 x 20, with 10 free above and below.
            const QSizeF fitted = QSizeF(image.size()).scaled(rp.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(rp.center());
            painter.drawImage(target, image);
            break;
        }
        }
    }
}

void ReportRenderer::paint(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("Report %1: the output cannot be written").arg(m_layout.name));
    painter.setRenderHint(QPainter::Antialiasing);
    const int pages = int(m_pages.size());
    for (int p = 0; p < pages; ++p) {
        // The first page exists once the painter has begun, so only later pages are requested.
        if (p > 0 && !device.newPage())
            throw ReportError(QStringLiteral("Report %1: a new page cannot be started").arg(m_layout.name));
        for (const Placed& placed : m_pages[size_t(p)].bands)
            paintPlaced(painter, placed, p + 1, pages);
    }
    // Ending the painter finishes the output, so a failure at this point must reach the caller
    // too.
    if (!painter.end())
        throw ReportError(QStringLiteral("Report %1: the output cannot be finished").arg(m_layout.name));
}

} // namespace corvane::report
