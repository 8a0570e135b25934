/*
 * Turns JSON text into a ReportLayout, filling omitted settings with defaults and throwing
 * ReportError at the first problem it detects, so a caller gets either a finished layout or an
 * exception. Loading by name reads the text from a Qt resource and hands it to the same parser.
 * Parsing runs top-down and the order matters: the report font has to be known before items
 * inherit it, and groups must be registered before the bands that refer to them are checked.
 */
#include "ReportLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace corvane::report {

namespace {

// Parsing helpers that share the layout's origin, so an error raised deep inside an item still
// says which layout it comes from. The `where` text passed down adds the place within that layout.
struct Reader {
    QString origin;

    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Report layout %1: %2").arg(origin, what));
    }

    // Refuses keys the layout format does not know, so a misspelt property is not silently ignored.
    void onlyKeys(const QJsonObject& o, const QSet<QString>& allowed, const QString& where) const
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allowed.contains(it.key()))
                fail(QStringLiteral("unknown property \"%1\" in %2").arg(it.key(), where));
    }

    // A missing or non-string value reads as an empty string, which is no valid colour, so callers
    // test for an optional property before asking for it.
    QColor color(const QJsonValue& v, const QString& where) const
    {
        const QColor c = QColor::fromString(v.toString());
        if (!c.isValid())
            fail(QStringLiteral("invalid colour \"%1\" in %2").arg(v.toString(), where));
        return c;
    }

    // Starts from the base font and changes just the properties present, so fonts cascade from the
    // built-in default to the report and on to its items. With a 9-point report font, an item
    // giving only "bold": true stays at 9 points in the same family. A missing value returns the
    // base unchanged.
    QFont font(const QJsonValue& v, const QFont& base, const QString& where) const
    {
        QFont f = base;
        if (v.isUndefined())
            return f;
        const QJsonObject o = v.toObject();
        onlyKeys(o, {"family", "size", "bold", "italic", "underline"}, where + " font");
        if (o.contains("family"))
            f.setFamily(o["family"].toString());
        if (o.contains("size"))
            f.setPointSizeF(o["size"].toDouble());
        if (o.contains("bold"))
            f.setBold(o["bold"].toBool());
        if (o.contains("italic"))
            f.setItalic(o["italic"].toBool());
        if (o.contains("underline"))
            f.setUnderline(o["underline"].toBool());
        return f;
    }

    // Horizontal and vertical words are tracked apart and may come in either order; a later word
    // replaces an earlier one on the same axis. "right top" gives AlignRight with AlignTop, while
    // "center" alone sets the horizontal axis and leaves the vertical one in the middle.
    Qt::Alignment alignment(const QString& text, const QString& where) const
    {
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            if (word == u"left")
                h = Qt::AlignLeft;
            else if (word == u"center")
                h = Qt::AlignHCenter;
            else if (word == u"right")
                h = Qt::AlignRight;
            else if (word == u"justify")
                h = Qt::AlignJustify;
            else if (word == u"top")
                v = Qt::AlignTop;
            else if (word == u"middle")
                v = Qt::AlignVCenter;
            else if (word == u"bottom")
                v = Qt::AlignBottom;
            else
                fail(QStringLiteral("invalid alignment \"%1\" in %2").arg(word, where));
        }
        return h | v;
    }

    ReportItem item(const QJsonObject& o, const QFont& base, const QString& where) const
    {
        onlyKeys(o, {"type", "x", "y", "w", "h", "text", "source", "align", "wrap", "grow", "font", "color",
                     "fill", "pen", "visibleIf"},
                 where);
        static const QHash<QString, ItemKind> kinds{{"text", ItemKind::Text}, {"line", ItemKind::Line},
                                                    {"box", ItemKind::Box}, {"image", ItemKind::Image}};
        const QString type = o["type"].toString(QStringLiteral("text"));
        // This check must come before the lookup below: indexing a const QHash with an unknown key
        // returns a default value, here ItemKind::Text, so a wrong type would pass as text.
        if (!kinds.contains(type))
            fail(QStringLiteral("unknown item type \"%1\" in %2").arg(type, where));
        ReportItem it;
        it.kind = kinds[type];
        it.rect = QRectF(o["x"].toDouble(), o["y"].toDouble(), o["w"].toDouble(), o["h"].toDouble());
        it.text = o["text"].toString();
        it.source = o["source"].toString();
        if (it.kind == ItemKind::Image && it.source.isEmpty())
            fail(QStringLiteral("an image without a source in %1").arg(where));
        if (o.contains("align"))
            it.align = alignment(o["align"].toString(), where);
        // Growing needs line breaks, so "grow": true switches wrapping on even when "wrap" is
        // absent or false.
        it.wrap = o["wrap"].toBool() || o["grow"].toBool();
        it.grow = o["grow"].toBool();
        it.font = font(o["font"], base, where);
        // Optional values are tested for presence so that the struct's defaults survive; an absent
        // "pen" would otherwise read as 0, which draws no frame, instead of 0.2.
        if (o.contains("color"))
            it.color = color(o["color"], where);
        if (o.contains("fill"))
            it.fill = color(o["fill"], where);
        if (o.contains("pen"))
            it.penWidth = o["pen"].toDouble();
        it.visibleIf = o["visibleIf"].toString();
        return it;
    }
};

// Names match case-sensitively, so "pageheader" is not found and the caller refuses it.
const QHash<QString, BandKind>& bandKinds()
{
    static const QHash<QString, BandKind> kinds{
        {"title", BandKind::Title},           {"pageHeader", BandKind::PageHeader},
        {"pageFooter", BandKind::PageFooter}, {"groupHeader", BandKind::GroupHeader},
        {"groupFooter", BandKind::GroupFooter}, {"detail", BandKind::Detail},
        {"subDetail", BandKind::SubDetail},   {"summary", BandKind::Summary}};
    return kinds;
}

} // namespace

// Names are compared without regard to case. The position returned is also the nesting level, 0
// being the outermost group.
int ReportLayout::groupIndex(const QString& groupName) const
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name.compare(groupName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ReportLayout ReportLayout::fromJson(const QByteArray& json, const QString& origin)
{
    Reader r{origin.isEmpty() ? QStringLiteral("(text)") : origin};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        r.fail(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = doc.object();
    r.onlyKeys(root, {"name", "title", "author", "creator", "page", "font", "dataset", "parameters", "groups",
                      "bands", "preview"},
               QStringLiteral("the report"));

    ReportLayout l;
    l.name = root["name"].toString();
    l.title = root["title"].toString();
    l.author = root["author"].toString();
    l.creator = root["creator"].toString();
    l.dataset = root["dataset"].toString();
    l.parameters = root["parameters"].toObject().toVariantMap();

    const QJsonObject page = root["page"].toObject();
    r.onlyKeys(page, {"size", "orientation", "margins"}, QStringLiteral("page"));
    const QString size = page["size"].toString(QStringLiteral("A4"));
    if (size == u"A4")
        l.pageSize = QPageSize(QPageSize::A4);
    else if (size == u"Letter")
        l.pageSize = QPageSize(QPageSize::Letter);
    else if (size == u"Legal")
        l.pageSize = QPageSize(QPageSize::Legal);
    else
        r.fail(QStringLiteral("unknown page size \"%1\"").arg(size));
    const QString orientation = page["orientation"].toString(QStringLiteral("portrait"));
    if (orientation != u"portrait" && orientation != u"landscape")
        r.fail(QStringLiteral("unknown orientation \"%1\"").arg(orientation));
    l.orientation = orientation == u"landscape" ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Without this property the struct's 10 mm margins stay. When it is present all four numbers
    // are required, so a shorter list cannot silently turn the rest into 0.
    if (page.contains("margins")) {
        const QJsonArray m = page["margins"].toArray();
        if (m.size() != 4)
            r.fail(QStringLiteral("margins take four numbers: left, top, right, bottom"));
        l.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    }

    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(9);
    l.font = r.font(root["font"], base, QStringLiteral("the report"));

    const QJsonObject preview = root["preview"].toObject();
    r.onlyKeys(preview, {"maximized"}, QStringLiteral("preview"));
    l.previewMaximized = preview["maximized"].toBool();

    for (const QJsonValue& gv : root["groups"].toArray()) {
        const QJsonObject g = gv.toObject();
        r.onlyKeys(g, {"name", "key", "newPage", "repeatHeader"}, QStringLiteral("a group"));
        ReportGroup group{g["name"].toString(), g["key"].toString(), g["newPage"].toBool(),
                          g["repeatHeader"].toBool()};
        if (group.name.isEmpty() || group.key.isEmpty())
            r.fail(QStringLiteral("a group needs a name and a key"));
        // The lookup ignores case, so "Client" and "CLIENT" count as the same group. A second one
        // could never be reached by name, since the first match wins.
        if (l.groupIndex(group.name) >= 0)
            r.fail(QStringLiteral("group \"%1\" declared twice").arg(group.name));
        l.groups.push_back(group);
    }

    // Counts from 1 for the error texts: if the second entry is a detail band, it is reported as
    // "band 2 (detail)".
    int n = 0;
    for (const QJsonValue& bv : root["bands"].toArray()) {
        const QJsonObject b = bv.toObject();
        const QString kind = b["band"].toString();
        const QString where = QStringLiteral("band %1 (%2)").arg(++n).arg(kind);
        r.onlyKeys(b, {"band", "group", "dataset", "height", "items", "visibleIf", "alternate"}, where);
        if (!bandKinds().contains(kind))
            r.fail(QStringLiteral("unknown band \"%1\"").arg(kind));
        ReportBand band;
        band.kind = bandKinds()[kind];
        band.group = b["group"].toString();
        band.dataset = b["dataset"].toString();
        band.height = b["height"].toDouble();
        band.visibleIf = b["visibleIf"].toString();
        // Only these two kinds have their group name checked; an empty or unknown name gives index
        // -1 and is refused.
        if ((band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter) &&
            l.groupIndex(band.group) < 0)
            r.fail(QStringLiteral("%1 names no declared group").arg(where));
        if (band.kind == BandKind::SubDetail && band.dataset.isEmpty())
            r.fail(QStringLiteral("%1 needs a dataset").arg(where));
        // An omitted height reads as 0, so even a band whose items grow has to state one.
        if (band.height <= 0)
            r.fail(QStringLiteral("%1 needs a height").arg(where));
        for (const QJsonValue& c : b["alternate"].toArray())
            band.alternate.push_back(r.color(c, where));
        for (const QJsonValue& iv : b["items"].toArray())
            band.items.push_back(r.item(iv.toObject(), l.font, where));
        l.bands.push_back(std::move(band));
    }
    return l;
}

ReportLayout ReportLayout::load(const QString& name)
{
    // The ":/" prefix makes Qt read from the embedded resources, not the disk: "sales" opens
    // ":/reports/sales.json". The same name is then passed on as the origin for parse errors.
    QFile file(QStringLiteral(":/reports/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Report layout \"%1\" not found").arg(name));
    return fromJson(file.readAll(), name);
}

} // namespace corvane::report
