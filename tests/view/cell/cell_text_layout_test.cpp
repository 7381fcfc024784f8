// The placement of the corner lines as a pure function of sizes: which lines a cell shows, and
// where, when they do not all fit. Lines are 12 pixels high (their outline takes 14); the cells
// are as small as a 4 x 4 grid's, with the orientation markers halfway down each edge.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QStringList>
// std
#include <map>
// Local
#include "app/image_layouts.h"
#include "view/cell/cell_text_layout.h"

using namespace celltext;

namespace {

constexpr std::uint32_t kPatientName = 0x00100010;
constexpr std::uint32_t kPatientIdTag = 0x00100020;
constexpr std::uint32_t kPatientAge = 0x00101010;
constexpr std::uint32_t kStudyDate = 0x00080020;
constexpr std::uint32_t kStudyDescription = 0x00081030;
constexpr std::uint32_t kStudyId = 0x00200010;
constexpr std::uint32_t kSeriesNumber = 0x00200011;
constexpr std::uint32_t kInstanceNumber = 0x00200013;
constexpr std::uint32_t kRepetitionTime = 0x00180080;
constexpr std::uint32_t kEchoTime = 0x00180081;
constexpr std::uint32_t kFieldStrength = 0x00180087;
constexpr std::uint32_t kTubeVoltage = 0x00180060;
constexpr std::uint32_t kExposureMas = 0x00181152;
constexpr std::uint32_t kExposureUas = 0x00181153;
constexpr std::uint32_t kInstitution = 0x00080080;
constexpr std::uint32_t kPrivateValue = 0x00291010;

const std::map<std::uint32_t, const char *> &names()
{
    static const std::map<std::uint32_t, const char *> n = {
        {kPatientName, "Name"},
        {kPatientIdTag, "ID"},
        {kPatientAge, "Age"},
        {kStudyDescription, "Desc"},
        {kSeriesNumber, "Srs"},
        {kInstanceNumber, "Img"},
        {kRepetitionTime, "TR"},
        {kEchoTime, "TE"},
        {kFieldStrength, "FS"},
        {kInstitution, "Inst"},
        {pseudo_tag::WindowCenter, "L"},
        {pseudo_tag::WindowWidth, "W"},
        {pseudo_tag::DisplayZoom, "Z"},
    };
    return n;
}

Line line(std::uint32_t tag, int width)
{
    Line l;
    l.tag = tag;
    l.extent = QSize(width, 12);
    l.rank = LineRank(tag, true, false);
    return l;
}

struct Cell {
    platform::Rect area;
    std::array<Corner, 4> corners;
    std::vector<QRect> fixed;
};

// A cell 240 pixels wide with the four orientation markers (a marker 16 x 14 halfway down each
// side edge and one at the middle of the top and bottom edges), blanks 4 pixels wide.
Cell markedCell(int height, std::array<std::vector<Line>, 4> lines)
{
    Cell cell;
    cell.area = platform::Rect(0, 0, 240, height);
    for (int c = 0; c < 4; ++c) {
        cell.corners[size_t(c)].code = c;
        cell.corners[size_t(c)].lines = std::move(lines[size_t(c)]);
        cell.corners[size_t(c)].space = 4;
    }
    const int middle = height / 2 - 7;
    cell.fixed = {QRect(4, middle, 16, 14), QRect(220, middle, 16, 14), QRect(112, 2, 16, 14),
                  QRect(112, height - 16, 16, 14)};
    return cell;
}

// Each corner's rows from the top, the lines of a row side by side: "LT Name / ID; RB L W".
QString describe(const Cell &cell, const Layout &layout)
{
    static const char *const corner[4] = {"LT", "LB", "RT", "RB"};
    QStringList out;
    for (int c = 0; c < 4; ++c) {
        std::map<int, QStringList> rows; // by the top of the line's box
        for (const Shown &s : layout.lines[size_t(c)])
            rows[s.box.top()] << QLatin1String(names().at(cell.corners[size_t(c)].lines[size_t(s.line)].tag));
        QStringList described;
        for (const auto &[top, row] : rows)
            described << row.join(u' ');
        if (!described.isEmpty())
            out << QStringLiteral("%1 %2").arg(QLatin1String(corner[c]), described.join(QStringLiteral(" / ")));
    }
    return out.join(QStringLiteral("; "));
}

// Every line inside the area, off the fixed boxes and off every other line but those it shares
// a row with in its corner (whose outlines may touch).
QStringList placementFaults(const Cell &cell, const Layout &layout)
{
    QStringList faults;
    std::vector<std::pair<int, const Shown *>> all;
    for (int c = 0; c < 4; ++c)
        for (const Shown &s : layout.lines[size_t(c)])
            all.emplace_back(c, &s);
    for (size_t i = 0; i < all.size(); ++i) {
        const QRect box = all[i].second->box;
        if (!cell.area.toQRect().contains(box))
            faults << QStringLiteral("a line out of the area");
        for (const QRect &f : cell.fixed)
            if (f.intersects(box))
                faults << QStringLiteral("a line over a marker");
        for (size_t j = i + 1; j < all.size(); ++j) {
            const QRect other = all[j].second->box;
            const bool sameCorner = all[i].first == all[j].first;
            // Lines one below the other in a corner share a row of outline; side by side they
            // stand a blank apart.
            const bool apart = sameCorner && box.top() != other.top() ? !box.adjusted(0, 2, 0, -2).intersects(other)
                                                                      : !box.adjusted(1, 0, -1, 0).intersects(other);
            if (!apart)
                faults << QStringLiteral("two lines over each other");
        }
    }
    return faults;
}

} // namespace

// The order in which a cell gives up its lines, lower ranks last: whose image it is, which one
// and how it is shown, then the study, the acquisition, the equipment and unlabelled values.
TEST(CellTextLayout, LineRankReadsWhoseImageWhichOneAndItsWindowFirst)
{
    struct Case {
        const char *name;
        std::uint32_t first;
        bool firstLabelled;
        std::uint32_t then;
        bool thenLabelled;
    };
    const Case cases[] = {
        {"the name before the ID", kPatientName, false, kPatientIdTag, false},
        {"the ID before the image number", kPatientIdTag, false, kInstanceNumber, true},
        {"the image number before the window", kInstanceNumber, true, pseudo_tag::WindowCenter, false},
        {"the window before the zoom", pseudo_tag::WindowWidth, false, pseudo_tag::DisplayZoom, false},
        {"the window on one line before the zoom", pseudo_tag::WindowLevel, false, pseudo_tag::DisplayZoom, false},
        {"the zoom before the rest of the patient", pseudo_tag::DisplayZoom, false, kPatientAge, false},
        {"the zoom before the study", pseudo_tag::DisplayZoom, false, kStudyDescription, false},
        {"the study before the acquisition", kStudyDate, false, kRepetitionTime, true},
        {"a labelled acquisition value before the institution", kRepetitionTime, true, kInstitution, false},
        {"a labelled value before one without its label", kPrivateValue, true, kPrivateValue, false},
        {"the institution before a blank line", kInstitution, false, kPatientName, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool blankThen = std::string(c.name).find("blank") != std::string::npos;
        EXPECT_LT(LineRank(c.first, c.firstLabelled, false), LineRank(c.then, c.thenLabelled, blankThen));
    }
    // What a cell gives up last, the scale bar before it; the series number alone reads with
    // the study (with its image number it goes with it).
    for (const std::uint32_t keep : {kPatientName, kPatientIdTag, kInstanceNumber, pseudo_tag::WindowCenter,
                                     pseudo_tag::WindowWidth, pseudo_tag::WindowLevel, pseudo_tag::DisplayZoom})
        EXPECT_LE(LineRank(keep, true, false), kKeep) << std::hex << keep;
    for (const std::uint32_t rest : {kSeriesNumber, kStudyId, kPatientAge, kStudyDescription, kRepetitionTime})
        EXPECT_GT(LineRank(rest, true, false), kKeep) << std::hex << rest;
    EXPECT_EQ(LineRank(pseudo_tag::WindowCenter, false, false), LineRank(pseudo_tag::WindowWidth, false, false));
}

// The lines that mean nothing apart share a group (0: a line that reads on its own).
TEST(CellTextLayout, LineGroupJoinsTheLinesThatMeanNothingApart)
{
    struct Case {
        const char *name;
        std::uint32_t a, b;
        bool together;
    };
    const Case cases[] = {
        {"level and width", pseudo_tag::WindowCenter, pseudo_tag::WindowWidth, true},
        {"repetition and echo time", kRepetitionTime, kEchoTime, true},
        {"tube voltage and mAs", kTubeVoltage, kExposureMas, true},
        {"tube voltage and µAs", kTubeVoltage, kExposureUas, true},
        {"the series number and the image number", kSeriesNumber, kInstanceNumber, true},
        {"the window and the echo time", pseudo_tag::WindowWidth, kEchoTime, false},
        {"the image number and the window", kInstanceNumber, pseudo_tag::WindowCenter, false},
        {"the repetition time and the tube voltage", kRepetitionTime, kTubeVoltage, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(LineGroup(c.a), 0);
        EXPECT_NE(LineGroup(c.b), 0);
        EXPECT_EQ(LineGroup(c.a) == LineGroup(c.b), c.together);
    }
    for (const std::uint32_t alone : {kPatientName, kPatientIdTag, pseudo_tag::WindowLevel, pseudo_tag::DisplayZoom,
                                      kStudyDescription, kFieldStrength})
        EXPECT_EQ(LineGroup(alone), 0) << std::hex << alone;
}

// Which lines a small cell shows and where: one order over the whole cell, whatever corner a
// line is in. The cells are 50 pixels high (one line above each side marker and one below), 66
// (two above and two below) or 120 (room for all); 30 with the right half taken by a mark.
TEST(CellTextLayout, LayoutCornersGivesUpLinesByOneOrderOverTheCell)
{
    const auto keyBox = [](Cell cell) {
        // A mark that takes the whole right half.
        cell.fixed = {QRect(120, 0, 120, cell.area.height())};
        return cell;
    };
    const struct Case {
        const char *name;
        Cell cell;
        const char *shown;
    } cases[] = {
        {"a corner's second line continues below the marker, where a line of a lower rank in the corner "
         "across gives way",
         markedCell(50, {{{line(kPatientName, 60), line(kPatientIdTag, 60)}, {line(kStudyDescription, 60)}, {}, {}}}),
         "LT Name / ID"},
        {"room for one line beside the marker on each side: the window and the series and image number each "
         "on one line, the zoom left out",
         markedCell(50,
                    {{{line(kPatientName, 60), line(kPatientIdTag, 60)},
                      {line(kStudyDescription, 60)},
                      {line(kInstitution, 70), line(kSeriesNumber, 36), line(kInstanceNumber, 30)},
                      {line(pseudo_tag::WindowCenter, 34), line(pseudo_tag::WindowWidth, 42),
                       line(pseudo_tag::DisplayZoom, 60)}}}),
         "LT Name / ID; RT Srs Img; RB L W"},
        {"room for two lines below the marker: the window on one line, and the zoom below it",
         markedCell(66,
                    {{{},
                      {},
                      {line(kSeriesNumber, 36), line(kInstanceNumber, 30)},
                      {line(pseudo_tag::WindowCenter, 34), line(pseudo_tag::WindowWidth, 42),
                       line(pseudo_tag::DisplayZoom, 60)}}}),
         "RT Srs Img; RB L W / Z"},
        {"room for all: one line below the other",
         markedCell(120,
                    {{{},
                      {},
                      {line(kSeriesNumber, 36), line(kInstanceNumber, 30)},
                      {line(pseudo_tag::WindowCenter, 34), line(pseudo_tag::WindowWidth, 42),
                       line(pseudo_tag::DisplayZoom, 60)}}}),
         "RT Srs / Img; RB L / W / Z"},
        {"TR fits and TE does not: neither",
         keyBox(markedCell(30, {{{line(kPatientName, 60)}, {line(kRepetitionTime, 50)}, {}, {line(kEchoTime, 50)}}})),
         "LT Name"},
        {"an attribute in two corners is written once",
         markedCell(120, {{{line(kFieldStrength, 50)}, {line(kFieldStrength, 50)}, {}, {}}}), "LT FS"},
        {"the window's level in two corners: once, with its width",
         markedCell(120,
                    {{{line(pseudo_tag::WindowCenter, 34)},
                      {},
                      {},
                      {line(pseudo_tag::WindowCenter, 34), line(pseudo_tag::WindowWidth, 42)}}}),
         "LT L; RB W"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Layout layout = LayoutCorners(c.cell.area, c.cell.corners, c.cell.fixed, 0, 0);
        EXPECT_EQ(describe(c.cell, layout).toStdString(), c.shown);
        EXPECT_EQ(placementFaults(c.cell, layout).join(u'\n').toStdString(), "");
    }
}
