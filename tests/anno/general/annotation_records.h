#pragma once

// Records are input: a review or template file may hold any record. The table of records over
// every registered annotation type (too few, exactly enough and too many points; numbers NaN,
// huge or negative) and the run that a record goes through once read: drawn on a real painter
// at zoom 1 and 20, hit-tested and hovered at every point, selected, dragged, flipped, turned,
// saved and read again. The table test checks its outcomes; the annotation fuzz target runs
// the same exercise on its inputs and starts from the same rows.

// Qt
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
// std
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "platform/qpainter_graphics.h"

namespace annorecords {

// The image and the cell: 1:1 at zoom 1.
inline constexpr int kWidth = 160;
inline constexpr int kHeight = 120;

// n points spread over the image, no two alike and no three on a line.
inline std::vector<QPoint> spread(int n)
{
    std::vector<QPoint> points;
    points.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        points.emplace_back(10 + (i * 37) % 140 + i / 11, 10 + (i * 23) % 100 + (i * i) % 7);
    return points;
}

// The record the type's own writer makes of these points: every layout comes from its class.
// Empty for an unregistered type and for a class that writes nothing.
inline QString recordOf(int type, const std::vector<QPoint> &points)
{
    const CAnnoTypeRegistry::Entry *entry = CAnnoTypeRegistry::Find(type);
    std::unique_ptr<CAnno> a = entry && entry->create ? entry->create() : nullptr;
    if (!a)
        return QString();
    a->CopyPoints(points);
    return a->ToString();
}

// Every numeric field after the type id changed by change(field).
inline QString mutated(const QString &record, const std::function<QString(const QString &)> &change)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QStringList fields = record.split(u'|');
    for (int i = 1; i < fields.size(); ++i) {
        if (number.match(fields[i]).hasMatch())
            fields[i] = change(fields[i]);
    }
    return fields.join(u'|');
}

struct Row {
    std::string name;
    QString record;
    int loads = -1; // 1 taken, 0 kept as written, -1 either
};

// The rows of one type, the empty ones (a bound the type lacks) left out.
inline std::vector<Row> rowsOf(int type)
{
    const CAnnoTypeRegistry::Entry *entry = CAnnoTypeRegistry::Find(type);
    std::unique_ptr<CAnno> a = entry && entry->create ? entry->create() : nullptr;
    if (!a)
        return {};
    const CAnno::PointCountRange need = a->RecordPointCounts();
    const int exact = std::max(need.least, 1);
    const QString record = recordOf(type, spread(exact));
    if (record.isEmpty())
        return {};
    const bool unbounded = need.most > 10000;
    // A record of points alone reads for most classes; the chains of vertebrae and segments
    // also want names and groups that agree with the points, which spread points do not give.
    const auto readable = [type, entry](const QString &r) {
        std::unique_ptr<CAnno> b = entry->create();
        return b->FromString(r) ? 1 : -1;
    };
    const QString most = recordOf(type, spread(unbounded ? need.least + 300 : need.most));
    const std::vector<Row> all {
        {"too few", need.least > 0 ? recordOf(type, spread(need.least - 1)) : QString(), 0},
        {"exact", record, readable(record)},
        {"most", most, readable(most)},
        {"too many", unbounded ? QString() : recordOf(type, spread(need.most + 1)), 0},
        {"NaN", mutated(record, [](const QString &f) { return f.contains(u'.') ? QStringLiteral("nan") : f; }), -1},
        {"huge", mutated(record, [](const QString &f) {
             return f.contains(u'.') ? QStringLiteral("1e300") : QString::number(std::numeric_limits<int>::max());
         }), 0},
        {"negative", mutated(record, [](const QString &f) { return f.startsWith(u'-') ? f.mid(1) : u'-' + f; }), -1},
        // Far off the image but within the bound, also once flipped and turned.
        {"near the bound",
         recordOf(type, std::vector<QPoint>(size_t(exact), QPoint(CAnno::MaxCoordinate - 1000, 1000 - CAnno::MaxCoordinate))),
         -1},
    };
    std::vector<Row> rows;
    for (const Row &row : all) {
        if (!row.record.isEmpty())
            rows.push_back(row);
    }
    return rows;
}

// The rows made of a record the program wrote (a tool's, tool_records.h): what each must give
// follows from the record and the rules every type shares (points on the image, numbers that
// fit), not from what its class says it holds.
inline std::vector<Row> rowsFromRecord(const QString &record)
{
    const CAnnoTypeRegistry::Entry *entry = CAnnoTypeRegistry::Find(record.section(u'|', 0, 0).toInt());
    std::unique_ptr<CAnno> a = entry && entry->create ? entry->create() : nullptr;
    if (!a || !a->FromString(record))
        return {};
    const std::vector<QPoint> points = a->GetPoints();
    const auto rewritten = [&entry, &record](const std::vector<QPoint> &changed) {
        std::unique_ptr<CAnno> b = entry->create();
        b->FromString(record);
        b->CopyPoints(changed);
        return b->ToString();
    };
    std::vector<QPoint> beyond = points, fewer = points, more = points;
    for (QPoint &p : beyond)
        p.rx() += CAnno::MaxCoordinate + 1000;
    if (!fewer.empty())
        fewer.pop_back();
    more.push_back(points.empty() ? QPoint(20, 20) : points.back() + QPoint(7, 3));
    std::vector<Row> rows {
        {"as the tool left it", record, 1},
        {"huge",
         mutated(record,
                 [](const QString &f) {
                     return f.contains(u'.') ? QStringLiteral("1e300")
                                             : QString::number(std::numeric_limits<int>::max());
                 }),
         0},
        {"every point beyond the bound", rewritten(beyond), 0},
        {"no points", rewritten({}), 0},
        {"NaN", mutated(record, [](const QString &f) { return f.contains(u'.') ? QStringLiteral("nan") : f; }), -1},
        {"negative", mutated(record, [](const QString &f) { return f.startsWith(u'-') ? f.mid(1) : u'-' + f; }), -1},
        {"a point fewer", rewritten(fewer), -1},
        {"a point more", rewritten(more), -1},
    };
    std::vector<Row> kept;
    for (const Row &row : rows) {
        if (!row.record.isEmpty())
            kept.push_back(row);
    }
    return kept;
}

// Records that crashed, froze or overflowed the viewer, found by hand and by the fuzzer.
inline std::vector<Row> faultRows()
{
    return {
        // A four-point ratio of two points: its placing preview read the third.
        {"4-point ratio with 2 points", QStringLiteral("504|0|46369.317723||2|60|Segoe UI|0|1|16777215|20|30|38|48|"), 0},
        // A plateau levelling plan with its circle flag and five points: its numbered handles
        // counted three circle clicks it never stored.
        {"TPLO with the circle and 5 points",
         QStringLiteral("200|1|460|-120.000000|5|0|16777215|16777215|20|30|38|48|56|44|59|62|77|58|95|76|98|72|116|"
                        "90|134|86|137|104|155|100|173|118|176|114|194|132|"),
         0},
        // Fragments with one far point: every paint cut and filled the whole unclipped box.
        {"polygon fragment reaching (20000, 20000)",
         QStringLiteral("252|1|45123.5|admin|3|60|Segoe UI|16777215|2|16777215|0.000000|30|30|100|40|20000|20000|"
                        "30.0|30.0|100.0|40.0|20000.0|20000.0|-1|-1|30.0|30.0|100.0|40.0|20000.0|20000.0|"),
         1},
        {"ellipse fragment reaching (5000, 5000)",
         QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|0.000000|30|30|5000|30|30|5000|5000|"
                        "5000|30.0|30.0|5000.0|30.0|30.0|5000.0|5000.0|5000.0|-1|-1|30.0|30.0|5000.0|30.0|30.0|"
                        "5000.0|5000.0|5000.0|"),
         1},
        {"lasso fragment reaching (5000, 5000)",
         QStringLiteral("254|1|45123.5|admin|3|60|Segoe UI|16777215|2|16777215|0.000000|30|30|100|40|5000|5000|"
                        "30.0|30.0|100.0|40.0|5000.0|5000.0|-1|-1|30.0|30.0|100.0|40.0|5000.0|5000.0|"),
         1},
        // A free-draw shutter across the whole image and far beyond: its one-pixel outline was
        // walked pixel by pixel over millions of pixels off the cell (found by the fuzzer).
        {"free-draw shutter from far to far",
         QStringLiteral("103|46369.5||2|16777215|1047576|-1047576|-1047576|1047576|"), -1},
        // A podiatry analysis near the bound with its panel in the cell: hovering a row drew
        // the dotted leader from the far angle to the panel, millions of dots at every paint
        // (found by the fuzzer).
        {"podiatry analysis far off with its panel in the cell",
         QStringLiteral("800|2|46369.648504||2|31|60|Segoe UI|0|1|16777215|0|0|1040010|-1039990|1040047|-1039966|"
                        "1040084|-1039940|1040121|-1039919|1040018|-1039896|1040055|-1039971|1040092|-1039951|"
                        "1040129|-1039929|1040026|-1039905|1040063|-1039979|1040100|-1039958|1040138|-1039935|"
                        "1040035|-1039910|1040072|-1039890|1040109|-1039968|1040146|-1039944|1040043|-1039918|"
                        "1040080|-1039897|1040117|-1039974|1040014|-1039949|1040051|-1039929|1040088|-1039907|"
                        "1040126|-1039983|1040023|-1039957|1040060|-1039936|1040097|-1039913|1040134|-1039888|"
                        "1040031|-1039968|1040068|-1039946|1040105|-1039922|80|60|"),
         1},
        // A calibration circle whose float point lies far beyond its whole-number one: the
        // handle's box overflowed the device arithmetic (found by the fuzzer).
        {"calibration circle with a float point far off",
         QStringLiteral("2147483638|0|46369.5||3|60|Segoe UI|0|1|16777215|40|40|80|40|60|70|40.5|-104757047576.0|"
                        "80.0|40.0|60.0|70.0|"),
         0},
        // A Norberg angle of 310 points and more numbers, kept as written: taken, it stayed
        // unfinished and every paint numbered each point, past a fuzzer's time limit (found by
        // the fuzzer).
        {"Norberg angle with 310 points",
         QStringLiteral("210|0|46370.702354||310|60|Segoe UI|0|1|16777215|10|10|47|34|84|60|121|81|18|104|55|29|92|49|129|71|26|9"
                        "5|63|21|100|42|138|65|35|90|72|110|109|32|146|56|43|82|80|103|117|26|14|51|51|71|88|93|126|17|23|43|60|6"
                        "4|97|87|134|112|31|32|68|54|105|78|142|104|39|25|76|48|114|73|151|93|48|15|85|39|122|65|19|86|56|109|93|"
                        "34|130|54|27|76|64|100|102|26|139|47|36|70|73|95|110|15|147|37|44|61|81|87|118|108|15|31|52|56|90|76|127"
                        "|98|24|22|61|48|98|69|135|92|32|17|69|37|106|59|143|83|40|109|78|30|115|53|152|78|49|98|86|20|123|44|20|"
                        "70|57|91|94|14|131|39|28|59|66|81|103|105|140|31|37|52|74|75|111|100|148|20|45|42|82|66|119|92|156|13|54"
                        "|36|91|61|128|81|25|103|62|27|99|53|136|74|33|97|70|22|107|42|144|64|42|88|79|14|116|35|153|58|50|83|87|"
                        "103|124|25|21|49|58|75|95|96|132|19|30|44|67|64|104|86|141|110|38|36|75|57|112|80|149|105|46|25|83|47|12"
                        "0|71|158|97|55|18|92|41|129|66|26|86|63|108|100|32|137|58|34|79|71|102|108|27|146|47|43|69|80|93|117|19|"
                        "154|40|51|63|88|88|125|108|22|30|59|54|96|80|134|101|31|24|68|49|105|69|142|91|39|15|76|41|113|62|150|85"
                        "|47|110|84|30|122|52|159|76|56|102|93|23|130|46|27|71|64|91|101|13|138|37|35|63|72|84|110|107|147|32|44|"
                        "52|81|74|118|98|155|24|52|45|89|68|126|93|163|13|60|35|98|59|135|85|32|106|69|29|106|54|143|74|40|96|77|"
                        "20|114|46|151|67|48|90|86|15|123|35|160|57|57|81|94|107|131|28|28|51|65|76|102|96|139|18|36|42|74|68|111"
                        "|89|148|12|45|37|82|57|119|79|156|103|53|29|90|50|127|73|164|98|62|18|99|40|136|64|33|90|70|111|107|34|1"
                        "44|59|41|79|3|95|110|15|147|37|44|61|81|87|118|108|15|31|52|56|90|76|127|98|24|22|61|48|98|69|135|92|32|"
                        "17|69|37|106|59|143|83|40|109|78|30|115|53|152|78|49|98|86|20|123|44|20|70|57|91|94|14|131|39|28|59|66|8"
                        "1|103|105|140|31|37|52|74|75|111|100|148|20|45|42|82|66|119|92|156|13|54|36|91|61|128|81|25|103|62|27|99"
                        "|53|136|74|33|97|70|22|107|42|144|64|42|88|79|14|116|35|153|58|50|83|87|103|124|25|21|49|58|75|95|96|132"
                        "|19|30|44|67|64|104|86|141|110|38|36|75|57|112|80|149|105|46|25|83|47|120|71|158|97|55|18|92|41|129|66|2"
                        "6|86|63|108|100|32|137|58|34|79|71|102|108|27|146|47|43|69|80|93|117|19|154|40|51|63|88|88|125|108|22|30"
                        "|59|54|96|80|134|101|31|24|68|49|105|69|142|91|39|15|76|41|113|62|150|85|47|110|84|30|122|52|159|76|56|1"
                        "02|93|23|130|46|27|71|64|91|101|13|138|37|35|63|72|84|110|107|147|32|44|52|81|74|118|98|155|24|52|45|89|"
                        "68|126|93|163|13|60|35|98|59|135|85|32|106|69|29|106|54|143|74|40|96|77|20|114|46|151|67|48|90|86|15|123"
                        "|35|160|57|57|81|94|107|131|28|28|51|65|76|102|96|139|18|36|42|74|68|111|89|148|12|45|37|82|57|119|79|15"
                        "6|103|53|29|90|50|127|73|164|98|62|18|99|40|136|64|33|90|70|111|107|34|144|59|41|79|78|101|115|25|152|51"
                        "|50|72|87|95|124|20|161|40|58|62|95|86|132|112|169|33|66|56|103|81|140|101|38|23|75|47|112|73|149|94|46|"
                        "17|83|42|120|62|157|84|54|108|91|34|128|55|166|78|63|103|100|23|137|45|34|69|71}95|108|16|145|39|42|64|7"
                        "9|84|116|106|154|30|51|56|88|77|125|100|162|25|59|45|96|67|133|91|170|17|67|38|104|61|142|86|39|106|76|2"
                        "8|113|52|150|78|47|99|84|22|121|47|158|67|55|89|92|13|130|39|167|60|64|83|101|108|138|28|35|50|72|74|109"
                        "|100|146|21|43|44|80|69|118|89|155|11|78|101|115|25|152|51|50|72|87|95|124|20|161|40|58|62|95|86|132|112"
                        "|169|33|66|56|103|81|140|101|38|23|75|47|112|73|149|94|46|17|83|42|120|62|157|84|54|108|91|34|128|55|166"
                        "|78|63|103|100|23|137|45|34|69|71}95|108|16|145|39|42|64|79|84|116|106|154|30|51|56|88|77|125|100|162|25"
                        "|59|45|96|67|133|91|170|17|67|38|104|61|142|86|39|106|76|28|113|52|150|78|47|99|84|22|121|47|158|67|55|8"
                        "9|92|13|130|39|167|60|64|83|101|108|138|28|35|50|72|74|109|100|146|21|43|44|80|69|118|89|155|11|52|35|89"
                        "|61|126|82|163|105|60|30|97|50|134|72|171|96|68|22|106|43|143|66|40|91|77|11|114|33|151|57|48|83|85|104|"
                        "122|27|159|52|56|72|94|94|131|18|"),
         0},
        // Coordinates that overflowed the label and handle placement.
        {"acetabular angle off any image",
         QStringLiteral("700|0|45123.5|admin|6|60|Segoe UI|16777215|2|16777215|2000000000|10|-2000000000|20|30|40|"
                        "50|60|70|80|90|100|"),
         0},
    };
}

struct Outcome {
    int loaded = 0; // objects made of the records
    int kept = 0;   // records kept as written
    int reloaded = 0;
    int rekept = 0;
};

inline void paint(CAnnoContainer &c, const platform::Rect &display, const platform::Rect &image)
{
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);
    QPainter painter(&frame);
    platform::QPainterGraphics graphics(painter);
    c.Draw(graphics, display, image);
}

inline CellAnnotationHost::Mouse mouseAt(QPoint p, const platform::Rect &display, const platform::Rect &image)
{
    CellAnnotationHost::Mouse m;
    m.point = p;
    m.imageArea = display;
    m.imageRect = image;
    return m;
}

// An image's annotation and shutter lists through everything a user and a paint do to them.
inline Outcome exercise(const QString &annotations, const QString &shutters)
{
    const platform::Rect D(0, 0, kWidth, kHeight), I(0, 0, kWidth, kHeight);
    CAnnoContainer c;
    c.SetDisplayRect(D);
    c.SetImageRect(I);
    c.SetImageSizeInt(kWidth, kHeight);
    c.LoadShutters(shutters);
    c.LoadAnnotations(annotations);
    Outcome outcome;
    outcome.loaded = c.GetAnnotationCount() + c.GetShutterCount();
    outcome.kept = int(c.GetKeptAnnotationRecords().size() + c.GetKeptShutterRecords().size());
    paint(c, D, I);

    // The screen positions of the objects' points (a few), and the cell's middle.
    std::vector<QPoint> probes {QPoint(kWidth / 2, kHeight / 2)};
    for (const auto *list : {&c.GetAnnotations(), &c.GetShutters()})
        for (const auto &a : *list)
            for (const QPoint &p : a->GetPoints())
                if (probes.size() < 16)
                    probes.push_back(annogeometry::ImageToScreenPoint(p.x(), p.y(), D, I));
    for (const QPoint p : probes) {
        for (const auto *list : {&c.GetAnnotations(), &c.GetShutters()})
            for (const auto &a : *list)
                a->HitTest(p, D, I);
        c.OnMouseMove(mouseAt(p, D, I));
        paint(c, D, I);
    }
    c.SelectAll();
    paint(c, D, I);
    // A short drag from every probe: handles, bodies and rubber bands.
    for (const QPoint p : probes) {
        c.OnMouseMove(mouseAt(p, D, I));
        c.OnLButtonDown(mouseAt(p, D, I));
        c.OnMouseMove(mouseAt(p + QPoint(5, -3), D, I));
        paint(c, D, I);
        c.OnLButtonUp(mouseAt(p + QPoint(5, -3), D, I));
    }
    c.SelectAll();
    c.FlipAll(0, kWidth, kHeight);
    c.FlipAll(1, kWidth, kHeight);
    c.RotateAll(0, kWidth, kHeight);
    paint(c, D, I);
    c.RotateAll(1, kHeight, kWidth);
    // Zoom 20 about the middle of the image: the cell shows an 8 x 6 pixel part of it.
    paint(c, D, platform::Rect(kWidth / 2 - 4, kHeight / 2 - 3, kWidth / 2 + 4, kHeight / 2 + 3));

    CAnnoContainer again;
    again.SetDisplayRect(D);
    again.SetImageRect(I);
    again.LoadShutters(c.SaveShutters());
    again.LoadAnnotations(c.SaveAnnotations());
    outcome.reloaded = again.GetAnnotationCount() + again.GetShutterCount();
    outcome.rekept = int(again.GetKeptAnnotationRecords().size() + again.GetKeptShutterRecords().size());
    again.SelectAll();
    paint(again, D, I);
    return outcome;
}

// One record as the list of its type's kind.
inline Outcome exerciseRecord(const QString &record)
{
    const CAnnoTypeRegistry::Entry *entry = CAnnoTypeRegistry::Find(record.section(u'|', 0, 0).toInt());
    const bool shutter = entry && entry->kind == AnnoListKind::Shutter;
    return shutter ? exercise(QString(), record + u';') : exercise(record + u';', QString());
}

} // namespace annorecords
