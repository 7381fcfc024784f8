// Spine labels: the level tables and their stepping (counted by hand from the vertebra and
// disc lists), placing and removing, hits, the tool's options, the record and damaged records.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTest>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_container.h"
#include "anno/spine/anno_spine_label.h"
#include "platform/recording_graphics.h"
#include "spine_test_support.h"
#include "view/cell/ui_instance_base.h"

namespace {

constexpr int kSpineLabelCode = 63; // the cell's code of tool 54

// The names a label gets from its options, placing as many points as it requires.
QStringList placedNames(bool discs, bool c8, bool l6, int first)
{
    CAnnoSpineLabel label;
    label.SetDiscLabels(discs ? 1 : 0);
    label.SetIncludeC8(c8);
    label.SetIncludeL6(l6);
    label.SetFirstLevel(first);
    // The count depends on the options and the first level, so they are set before it is asked
    // for. Vertebrae from level 8 without L6 need 22 points: levels 8 to 30 are 23, less one.
    const int n = label.GetRequiredPointCount();
    for (int i = 0; i < n; ++i)
        label.AddImagePoint(10 * i, 10);
    QStringList names;
    for (const auto &l : label.GetLabels())
        names << (discs ? CAnnoSpineLabel::GetDiscName(l.level) : CAnnoSpineLabel::GetVertebraName(l.level));
    return names;
}

// True when run stands in names as unbroken neighbours in the same order. Near the end of the list
// mid() returns fewer names, which compares unequal. The run must hold at least one name, because
// first() needs one.
bool runOf(const QStringList &names, const QStringList &run)
{
    const qsizetype at = names.indexOf(run.first());
    return at >= 0 && names.mid(at, run.size()) == run;
}

} // namespace

TEST(SpineLabel, LevelTablesAndStepping)
{
    struct Case {
        const char *name;
        bool discs, c8, l6;
        int first, count;
        // Names that must follow one another directly. A run of one name, such as S5, only asks
        // that the name occurs.
        std::vector<QStringList> runs;
        QStringList absent;
    };
    // Vertebra levels run from 0 to 30 with C8 at 7 and T1 at 8, disc levels from 0 to 31 with
    // T1-T2 at 9. Without C8 and L6, 29 of the 31 vertebrae are left. Of the 32 discs, C8 off
    // drops C7-C8 and C8-T1 while C8 on drops C7-T1, and L6 works the same way, which gives 28
    // with both off and 30 with both on.
    const Case cases[] = {
        {"vertebrae from C1, options off", false, false, false, 0, 29, {{"C7", "T1"}, {"L5", "S1"}, {"S5"}}, {"C8", "L6"}},
        {"vertebrae from C1, both on", false, true, true, 0, 31, {{"C7", "C8", "T1"}, {"L5", "L6", "S1"}}, {}},
        {"vertebrae from T1", false, false, false, 8, 22, {{"T1", "T2"}}, {"C7"}},
        {"discs from C1-C2, options off", true, false, false, 0, 28,
         {{"C6-C7", "C7-T1", "T1-T2"}, {"L4-L5", "L5-S1", "S1-S2"}}, {"C7-C8", "C8-T1", "L5-L6", "L6-S1"}},
        {"discs from C1-C2, both on", true, true, true, 0, 30,
         {{"C6-C7", "C7-C8", "C8-T1", "T1-T2"}, {"L4-L5", "L5-L6", "L6-S1", "S1-S2"}}, {"C7-T1", "L5-S1"}},
        {"discs from T1-T2, L6 off", true, false, false, 9, 21, {{"T1-T2", "T2-T3"}, {"S4-S5"}}, {"C7-T1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList names = placedNames(c.discs, c.c8, c.l6, c.first);
        EXPECT_EQ(names.size(), c.count) << names.join(' ').toStdString();
        for (const QStringList &run : c.runs)
            EXPECT_TRUE(runOf(names, run)) << run.join(' ').toStdString() << " in " << names.join(' ').toStdString();
        for (const QString &gone : c.absent)
            EXPECT_FALSE(names.contains(gone)) << gone.toStdString();
        // removeDuplicates() edits the list in place and returns how many names it took out, so it
        // works on a copy and 0 means that no level came twice.
        QStringList unique = names;
        EXPECT_EQ(unique.removeDuplicates(), 0);
    }
    // The name lookup is static and knows no options: level 7 is C8 even where a label skips it.
    EXPECT_EQ(CAnnoSpineLabel::GetVertebraName(7), QStringLiteral("C8"));
    EXPECT_EQ(CAnnoSpineLabel::GetVertebraName(31), QString());
    EXPECT_EQ(CAnnoSpineLabel::GetDiscName(-1), QString());
    // The disc table is one longer than the vertebra table, so its first level past the end is 32,
    // not 31.
    EXPECT_EQ(CAnnoSpineLabel::GetDiscName(32), QString());
    // A first level outside the tables names nothing and still ends after one click.
    for (int first : {-1, 31, 99}) {
        SCOPED_TRACE(first);
        // Level 31 is still a disc (S4-S5), so that round tests discs from 32, while -1 and 99
        // test vertebrae. The required count is then 1 rather than 0, hence a list of one empty
        // name.
        const QStringList names = placedNames(first == 31, false, false, first == 31 ? 32 : first);
        EXPECT_EQ(names, QStringList {QString()});
    }
}

TEST(SpineLabel, RemovingAPointGivesItsLevelBack)
{
    CAnnoSpineLabel label;
    label.SetDiscLabels(0);
    label.SetFirstLevel(0);
    for (int i = 0; i < 3; ++i)
        label.AddImagePoint(100, 300 - 40 * i);
    // Levels 0, 1 and 2 are taken, so the next is 3 (C4).
    EXPECT_EQ(label.GetNextLevel(), 3);
    // The removed point comes back in image coordinates: the third was placed at y 300 - 2 * 40 =
    // 220.
    EXPECT_EQ(label.RemoveLastPoint(), QPoint(100, 220));
    EXPECT_EQ(label.GetNextLevel(), 2); // C3 again
    EXPECT_EQ(label.GetLabels().size(), 2u);
    // A different place from the removed point, so the level is shown to follow the order of
    // placing and not the position.
    label.AddImagePoint(100, 200);
    EXPECT_EQ(CAnnoSpineLabel::GetVertebraName(label.GetLabels().back().level), QStringLiteral("C3"));
}

TEST(SpineLabel, BoxesAreHitAndDraggedAlone)
{
    CAnnoSpineLabel label;
    label.SetDiscLabels(0);
    for (int i = 0; i < 6; ++i)
        label.AddImagePoint(100, 400 - 50 * i);
    const platform::Rect display(0, 0, 512, 512), image(0, 0, 512, 512);
    platform::RecordingGraphics g;
    ASSERT_TRUE(label.Draw(g, display, image));
    EXPECT_EQ(g.texts(), (QStringList {"C1", "C2", "C3", "C4", "C5", "C6"}));
    // Indexes count from 0, so 5 is the sixth label (C6). The box is read after the drawing and
    // hit with the same two rectangles, which keeps both in one coordinate system.
    const platform::Rect sixth = label.GetLabelBox(5);
    ASSERT_FALSE(sixth.isEmpty());
    EXPECT_EQ(label.HitTest(sixth.center(), display, image), CAnno::StateWhole);
    EXPECT_EQ(label.GetSelectedPoint(), 5);
    EXPECT_EQ(label.HitTest(QPoint(400, 10), display, image), CAnno::StateIdle);
    // No handles, and a drag of the sixth box moves its point alone.
    platform::RecordingGraphics handles;
    label.SetSelected(true);
    label.DrawAnchors(handles, display, image);
    EXPECT_TRUE(handles.primitives().empty());
    // The last hit test was the miss at (400, 10), so the sixth box is picked again before the
    // drag.
    label.HitTest(sixth.center(), display, image);
    label.ResetTrackPoint();
    label.DrawTrackingMove(g, 7, -3, display, image);
    // The shift is added in the image frame with no change of sign: (100, 150) and (7, -3) give
    // (107, 147).
    EXPECT_EQ(label.GetPoints()[5], QPoint(107, 147));
    EXPECT_EQ(label.GetPoints()[4], QPoint(100, 200));
    // The rubber band needs one point of two or more.
    EXPECT_TRUE(label.AllPointsInRect(platform::Rect(90, 390, 110, 410)));
    // The points stand at x 100 or 107, so a rectangle that ends at x 50 holds none of them.
    EXPECT_FALSE(label.AllPointsInRect(platform::Rect(0, 0, 50, 50)));
}

TEST(SpineLabel, ToolWordsChooseTheKindAndTheFirstLevel)
{
    struct Case {
        // The first word chooses discs (1) or vertebrae (0), the middle two are the C8 and L6
        // options, and the last is the first level in the chosen table.
        int words[4];
        QString first;
        int required;
    };
    const Case cases[] = {
        {{1, 0, 0, 9}, "T1-T2", 21},
        {{0, 0, 0, 8}, "T1", 22},
        {{0, 1, 1, 0}, "C1", 31},
        {{0, 0, 0, -1}, QString(), 1},
        {{0, 0, 0, 99}, QString(), 1},
        {{1, 0, 0, 99}, QString(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.toStdString() + " " + std::to_string(c.words[3]));
        CAnnoContainer container;
        // There is no window here, so the test supplies the rectangles itself, one to one, and
        // hands the same ones to the mouse event.
        container.GetViewData().DisplayRect = platform::Rect(0, 0, 512, 512);
        container.GetViewData().ImageRect = platform::Rect(0, 0, 512, 512);
        container.SetSpineLabelWords(c.words);
        // The container takes the tool number itself, whereas the cell's selectTool takes the code
        // 63.
        container.SetTool(54);
        CellAnnotationHost::Mouse m;
        m.point = QPoint(100, 100);
        m.imageArea = container.GetViewData().DisplayRect;
        m.imageRect = container.GetViewData().ImageRect;
        container.OnLButtonDown(m);
        container.OnLButtonUp(m);
        // A label that needs only one point is finished by this click and has moved to the list;
        // one that needs more is still the current one. Both places have to be looked at.
        const CAnno *placed = container.GetCurrent() ? container.GetCurrent() : container.GetAnnotation(0);
        const auto *label = dynamic_cast<const CAnnoSpineLabel *>(placed);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetRequiredPointCount(), c.required);
        ASSERT_EQ(label->GetLabels().size(), 1u);
        const int level = label->GetLabels().front().level;
        EXPECT_EQ(c.words[0] ? CAnnoSpineLabel::GetDiscName(level) : CAnnoSpineLabel::GetVertebraName(level), c.first);
    }
}

TEST(SpineLabel, ThreeClicksAndADoubleClickInACellKeepThreeLabels)
{
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    const int words[4] = {0, 0, 0, 8};
    cell.annotations()->SetSpineLabelWords(words);
    cell.selectTool(kSpineLabelCode);
    // The tool's own words are the frame's; the cell's style path may set them again.
    cell.annotations()->SetSpineLabelWords(words);
    cell.clicks({{100, 400}, {104, 360}, {108, 320}});
    // The double click falls on the third point and ends the chain early: three labels stay, with
    // no fourth, although vertebrae from T1 would take 22.
    cell.doubleClick({108, 320});
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    EXPECT_EQ(cell.annotations()->GetCurrent(), nullptr);
    const auto *label = dynamic_cast<const CAnnoSpineLabel *>(cell.annotations()->GetAnnotation(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetPointCount(), 3);
    EXPECT_EQ(cell.texts(), (QStringList {"T1", "T2", "T3"}));
    EXPECT_EQ(cell.labelFaultsOffLines(), "");

    // A rubber band over the first label point selects the label.
    CAnno *placed = cell.annotations()->GetAnnotation(0);
    // Deselected first, so that only the rubber band can account for the selection checked below.
    placed->SetSelected(false);
    cell.selectTool(0);
    // The band spans image x 80 to 120 and y 380 to 420. It holds the first point (100, 400) but
    // not the second (104, 360), so one point is enough.
    cell.dragScreen(cell.screen({80, 420}), cell.screen({120, 380}));
    EXPECT_TRUE(placed->IsSelected());
}

TEST(SpineLabel, RecordKeepsTheLabelsFonts)
{
    CAnnoSpineLabel label;
    label.SetCreator(QStringLiteral("admin"));
    label.SetCreationTime(45000.25);
    label.SetFont(QStringLiteral("Segoe UI"), 60, 0xFFFFFF);
    label.SetLine(0xFFFFFF, 1);
    label.SetDiscLabels(0);
    label.SetFirstLevel(8);
    label.AddImagePoint(100, 400);
    label.AddImagePoint(102, 360);
    // A label keeps the font in force when its point was added, so this change reaches the third
    // label only.
    label.SetFont(QStringLiteral("DejaVu Sans"), 90, 0x00FF00);
    label.AddImagePoint(104, 320);
    const QString record = label.ToString();
    // The head carries the latest font (90, DejaVu Sans, 65280 = 0x00FF00), then line width and
    // colour, the four tool words and the point pairs. One token for each label follows as
    // level#font#size#colour, with levels 8, 9 and 10 for T1 to T3.
    EXPECT_EQ(record, QStringLiteral("603|0|45000.250000|admin|3|90|DejaVu Sans|65280|1|16777215|0|0|0|8|100|400|102|"
                                     "360|104|320|8#Segoe UI#60#16777215|9#Segoe UI#60#16777215|"
                                     "10#DejaVu Sans#90#65280|"));
    CAnnoSpineLabel read;
    ASSERT_TRUE(read.FromString(record));
    EXPECT_EQ(read.GetLabels(), label.GetLabels());
    EXPECT_EQ(read.GetPoints(), label.GetPoints());
    EXPECT_EQ(read.GetFirstLevel(), 8);
    EXPECT_EQ(read.ToString(), record);
    // A font name of any length, and one holding the separators, comes back whole.
    CAnnoSpineLabel odd;
    // The name holds the separators of token fields (#), record fields (|) and records (;), so it
    // must not be written raw.
    odd.SetFont(QString(300, QLatin1Char('F')) + QStringLiteral("#|;x"), 60, 0xFFFFFF);
    odd.AddImagePoint(1, 2);
    odd.AddImagePoint(3, 4);
    CAnnoSpineLabel oddRead;
    ASSERT_TRUE(oddRead.FromString(odd.ToString()));
    EXPECT_EQ(oddRead.GetLabels(), odd.GetLabels());
}

TEST(SpineLabel, DamagedRecordsAreRefusedOrReadSoundly)
{
    const QString head = QStringLiteral("603|0|45000.0|admin|%1|60|Segoe UI|16777215|1|16777215|0|0|0|0|");
    // Writes n points (i, i) and then n copies of the token, the order in which a record holds
    // them.
    const auto pointsAndTokens = [](int n, const QString &token) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QStringLiteral("%1|%2|").arg(i).arg(i);
        for (int i = 0; i < n; ++i)
            s += token + QLatin1Char('|');
        return s;
    };
    struct Case {
        const char *name;
        QString record;
        bool read;
    };
    // Forty labels exceed both tables (31 vertebrae, 32 discs). With three points under a count of
    // 2, the third point's numbers stand where the first token is expected. Levels outside the
    // tables, a long font name and an unknown mode do not make a record unreadable.
    const Case cases[] = {
        {"forty labels", head.arg(40) + pointsAndTokens(40, "1#Segoe UI#60#0"), false},
        {"a token without fields", head.arg(2) + pointsAndTokens(2, "7"), false},
        {"levels -3 and 99", head.arg(2) + "1|1|2|2|-3#Segoe UI#60#0|99#Segoe UI#60#0|", true},
        {"a 300-character font name", head.arg(1) + "1|1|0#" + QString(300, 'F') + "#60#0|", true},
        {"more points than the count", head.arg(2) + pointsAndTokens(3, "0#a#60#0"), false},
        {"a count of 10^9", head.arg(1000000000) + pointsAndTokens(1, "0#a#60#0"), false},
        {"mode 7", QStringLiteral("603|7|45000.0|admin|1|60|Segoe UI|16777215|1|16777215|0|0|0|0|1|1|0#a#60#0|"), true},
        {"no labels", head.arg(0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CAnnoSpineLabel label;
        EXPECT_EQ(label.FromString(c.record), c.read);
        if (!c.read)
            continue;
        platform::RecordingGraphics g;
        label.Draw(g, platform::Rect(0, 0, 100, 100), platform::Rect(0, 0, 100, 100));
        // The readable rows may draw C names or nothing, so a level such as -3 or 99 must not
        // bring up any other text.
        for (const QString &text : g.texts())
            EXPECT_TRUE(text.isEmpty() || text.startsWith('C')) << text.toStdString();
    }
    // Kept as written by the container.
    CAnnoContainer container;
    const QString forty = head.arg(40) + pointsAndTokens(40, "1#Segoe UI#60#0");
    container.LoadAnnotations(forty + QLatin1Char(';'));
    // The refused record yields no annotation, yet saving must still write its text, or loading
    // and saving would lose it.
    EXPECT_EQ(container.GetAnnotationCount(), 0);
    EXPECT_TRUE(container.SaveAnnotations().contains(forty));
}
