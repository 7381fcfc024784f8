// The first-vertebra dialog and the specified-image-height dialog, alone and as the viewer
// opens them.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "dialogs/editors/annotation_dialogs.h"
#include "dialogs/editors/my_anno_spine_analysis_dlg.h"
#include "dialogs/editors/my_specified_image_height_dlg.h"
#include "editor_test_support.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/my_flat_color_button.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

using editortest::whenModal;

namespace {

// Shows the dialog with a preset and options, and drives it as a user would. The preset and the
// extra vertebrae are set before show(), and the constructor waits for the window so that later
// clicks reach it.
struct ShownFirstSpine {
    ShownFirstSpine(int preset, bool discs, bool c8 = false, bool l6 = false)
        : d(nullptr, discs)
    {
        d.SetFirstSpine(preset);
        d.SetExtraVertebrae(c8, l6);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    // An empty string stands for no selection. Both the item and the row are checked, so a list
    // without a current row can't be taken for one with a choice.
    QString category() const
    {
        return d.Categories()->currentItem() && d.Categories()->currentRow() >= 0 ? d.Categories()->currentItem()->text()
                                                                                 : QString();
    }
    QString level() const
    {
        return d.Levels()->currentItem() && d.Levels()->currentRow() >= 0 ? d.Levels()->currentItem()->text() : QString();
    }
    // The category is chosen first because that refills the level list; only then is its count
    // right for picking the last row, which -1 asks for.
    void pick(const QString &category, int level = -1)
    {
        const QList<QListWidgetItem *> found = d.Categories()->findItems(category, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << category.toStdString();
        d.Categories()->setCurrentItem(found.first());
        d.Levels()->setCurrentRow(level < 0 ? d.Levels()->count() - 1 : level);
    }
    int ok()
    {
        // A real click on the button, so the way from the button to the result is covered too. The
        // index is read after the dialog has closed.
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        EXPECT_EQ(d.result(), 1);
        return d.GetFirstSpine();
    }
    CMyAnnoSpineAnalysisDlg d;
};

// The dialogs are registered in static setters that outlive a test. Emptying all three in the
// destructor keeps later tests from opening a dialog nobody answers.
struct Installed {
    Installed() { RegisterAnnotationDialogs(); }
    ~Installed()
    {
        CMainFrameViewer::SetAnnotationPropertyDialog({});
        CMainFrameViewer::SetImageHeightDialog({});
        CAnnoContainer::SetFirstVertebraChooser({});
    }
};

} // namespace

TEST(FirstVertebraDlg, PresetsCategoriesAndTheIndexSpace)
{
    {
        // Vertebrae share one index: C1 to C7 are 0 to 6, 7 is kept for C8, and T1 starts at 8, so
        // T4 is 8 + 3 = 11. Without discs only the four vertebra categories are offered.
        ShownFirstSpine s(11, false);
        EXPECT_EQ(s.d.windowTitle(), QStringLiteral("Select First Spine"));
        EXPECT_EQ(s.d.Categories()->count(), 4);
        EXPECT_EQ(s.category(), QStringLiteral("Thoracic Spine"));
        EXPECT_EQ(s.level(), QStringLiteral("T4"));
        EXPECT_EQ(s.ok(), 11);
    }
    // An index names a fixed place and the options only change its label. 55 is L5-S1 normally and
    // L5-L6 when there is an L6, whose disc to S1 then takes 56. In the same way 37 reads C7-T1
    // or, with C8, C7-C8.
    const struct {
        const char *name;
        bool c8, l6;
        const char *category;
        int level; // -1 the last
        int index;
        const char *levelText;
    } picks[] = {
        {"lumbar disc, last level", false, false, "Lumbar Disc", -1, 55, "L5-S1"},
        {"lumbar disc with L6", false, true, "Lumbar Disc", -1, 56, "L6-S1"},
        {"L5-L6 with L6", false, true, "Lumbar Disc", 4, 55, "L5-L6"},
        {"cervical disc 37", false, false, "Cervical Disc", 6, 37, "C7-T1"},
        {"cervical disc 37 with C8", true, false, "Cervical Disc", 6, 37, "C7-C8"},
        {"C8 with C8", true, false, "Cervical Spine", -1, 7, "C8"},
        {"sacral disc", false, false, "Sacral Disc", -1, 60, "S4-S5"},
    };
    for (const auto &p : picks) {
        SCOPED_TRACE(p.name);
        ShownFirstSpine s(0, true, p.c8, p.l6);
        // Discs double the categories: four of vertebrae and four of discs.
        EXPECT_EQ(s.d.Categories()->count(), 8);
        s.pick(QString::fromLatin1(p.category), p.level);
        EXPECT_EQ(s.level(), QString::fromLatin1(p.levelText));
        EXPECT_EQ(s.ok(), p.index);
    }
    // Presets the options do not offer: no category, and OK hands them back.
    for (const auto &[preset, discs] : {std::pair(7, false), std::pair(31, false), std::pair(25, true),
                                        std::pair(-1, true), std::pair(61, true)}) {
        SCOPED_TRACE(preset);
        ShownFirstSpine s(preset, discs);
        EXPECT_TRUE(s.category().isEmpty());
        EXPECT_EQ(s.d.Levels()->count(), 0);
        // With nothing selected, OK must not replace the value by a default such as 0, which would
        // be C1.
        EXPECT_EQ(s.ok(), preset);
    }
    // A category change selects its first level; closing cancels.
    ShownFirstSpine s(13, true);
    // Row 2 is the lumbar spine. The levels are refilled and L1 is selected, but the preset 13 is
    // replaced only by OK, so Escape still leaves 13.
    s.d.Categories()->setCurrentRow(2);
    EXPECT_EQ(s.level(), QStringLiteral("L1"));
    QTest::keyClick(&s.d, Qt::Key_Escape);
    EXPECT_EQ(s.d.result(), platform::IDCANCEL);
    EXPECT_EQ(s.d.GetFirstSpine(), 13);
}

TEST(FirstVertebraDlg, AGeorgesLineWithLabelsTakesTheLevelChosen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Installed installed;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    const CUIInstanceDisplayStatus &status = cell->GetDisplayStatus();
    // Points are given in image pixels and turned into widget positions by the current display
    // status, so the test does not depend on how the image is placed or zoomed in the cell.
    const auto screen = [&](QPoint p) {
        return annogeometry::ImageToScreenPoint(p.x(), p.y(), status.imageArea, status.imageRect);
    };
    bool asked = false;
    // Queued before the drawing starts, because the dialog opens modally from within the mouse
    // events below.
    whenModal<CMyAnnoSpineAnalysisDlg>([&](CMyAnnoSpineAnalysisDlg &d) {
        asked = true;
        EXPECT_EQ(d.Categories()->count(), 8);
        EXPECT_EQ(d.Categories()->currentRow(), 0); // a new line starts at C1
        const QList<QListWidgetItem *> found = d.Categories()->findItems(QStringLiteral("Lumbar Disc"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        d.Categories()->setCurrentItem(found.first());
        d.Levels()->setCurrentRow(d.Levels()->count() - 1);
        // Confirms by a direct call; the clicks on the button are covered by the test above.
        d.OnOK();
    });
    ASSERT_TRUE(viewer.frame(0)->onCommand(14503));
    // Each point is a full move, press and release, as the drawing follows the mouse. The double
    // click on the last point then ends the line.
    for (const QPoint p : {QPoint(60, 100), QPoint(60, 80), QPoint(62, 76), QPoint(62, 56)}) {
        QTest::mouseMove(cell->Surface(), screen(p));
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(p));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(p));
    }
    QTest::mouseDClick(cell->Surface(), Qt::LeftButton, {}, screen(QPoint(62, 56)));
    // Gives the event loop a moment for whatever the double click left queued before the results
    // are read.
    QTest::qWait(20);
    EXPECT_TRUE(asked);
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    CAnno *line = container->GetAnnotation(0);
    EXPECT_EQ(line->GetType(), 609);
    // 55 is L5-S1, the last lumbar disc without L6, so the choice went from the dialog into the
    // finished annotation.
    EXPECT_EQ(line->RunCommand(AnnoCommand::GetFirstSpine, {}), 55);
}

// Keys reach the dialog the frame opens for a selected spine analysis: Return from the level
// list confirms the level moved to with the arrow keys, Escape keeps the first vertebra.
TEST(FirstVertebraDlg, ReturnConfirmsAndEscapeCancelsFromTheImageMenu)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Installed installed;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    // A spine analysis of two vertebrae starting at T12 (19).
    container->LoadAnnotations(QStringLiteral("607|2|45000.5|admin|12|60|Segoe UI|0|1|16777215|2|1|19|0|0|1|2|0|"
                                              "25|75|40|75|25|65|40|65|32|70|47|70|"
                                              "25|62|40|61|25|51|40|49|32|56|47|56|62|70|;"));
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    CAnno *analysis = container->GetAnnotation(0);
    // The menu entry for the first vertebra works on the selected annotation.
    analysis->SetSelected(true);
    const struct {
        const char *name;
        Qt::Key key;
        int expected;
    } cases[] = {
        {"Return confirms T11", Qt::Key_Return, 18},
        {"Enter confirms T10", Qt::Key_Enter, 17},
        {"Escape keeps T10", Qt::Key_Escape, 17},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        whenModal<CMyAnnoSpineAnalysisDlg>([&](CMyAnnoSpineAnalysisDlg &d) {
            shown = true;
            d.Levels()->setFocus();
            QTest::keyClick(d.Levels(), Qt::Key_Up);
            QTest::keyClick(d.Levels(), c.key);
            // If the key did not close the dialog, the test reports it and closes the dialog
            // itself; otherwise onCommand would never return and the run would hang.
            if (d.isVisible()) {
                ADD_FAILURE() << "the key left the dialog open";
                d.reject();
            }
        });
        // As the user opens it: the image menu over the cell, then its entry.
        MenuSpec menu;
        // Building the menu first also proves that the entry is offered for this cell before its
        // command is run.
        ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
        ASSERT_TRUE(menu.FindItem(15662));
        ASSERT_TRUE(viewer.frame(0)->onCommand(15662));
        EXPECT_TRUE(shown);
        EXPECT_EQ(analysis->RunCommand(AnnoCommand::GetFirstSpine, {}), c.expected);
    }
}

TEST(SpecifiedImageHeightDlg, TheHeightIsAWholeNumberInRange)
{
    // Created before the dialog so that each warning is recorded and answered at once; a real
    // message box would block the click.
    platform::ScriptedMessageBoxService boxes;
    CMySpecifiedImageHeightDlg d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Specified Image Height"));
    EXPECT_EQ(d.RangeLabel()->text(), QStringLiteral("Height (1 ~ 10000)"));
    EXPECT_EQ(d.HeightEdit()->text(), QStringLiteral("900"));
    EXPECT_EQ(d.OkButton()->objectName(), QStringLiteral("id1064"));
    EXPECT_EQ(d.OkButton()->HotFaceColor(), QColor(24, 24, 24));
    // 0 and 10001 lie just outside the range. Eleven nines are too large for 32 bits but are still
    // reported as out of range, while 23 nines exceed 64 bits and get the same message as an empty
    // field.
    const struct {
        const char *typed;
        const char *message;
    } refused[] = {
        {"0", "Enter an integer between 1 and 10000."},
        {"10001", "Enter an integer between 1 and 10000."},
        {"99999999999", "Enter an integer between 1 and 10000."},
        {"", "Enter an integer."},
        {"99999999999999999999999", "Enter an integer."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        boxes.calls.clear();
        d.HeightEdit()->setText(QString::fromLatin1(r.typed));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(r.message));
        EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
        // A refused value must not reach the member, which still has its initial 900.
        EXPECT_EQ(d.m_nHeight, 900);
    }
    // Letters do not get in.
    d.HeightEdit()->clear();
    // Typed key by key because setText() bypasses the check on input. That is also why the refused
    // values above could be put in by setText().
    QTest::keyClicks(d.HeightEdit(), QStringLiteral("12a"));
    EXPECT_EQ(d.HeightEdit()->text(), QStringLiteral("12"));
    // After all the refusals the same dialog must still accept a good value and close.
    d.HeightEdit()->setText(QStringLiteral("900"));
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.m_nHeight, 900);

    CMySpecifiedImageHeightDlg c;
    // Set before show(), and left at 150 although the field says 300: the field is taken over only
    // by OK.
    c.m_nHeight = 150;
    c.show();
    c.HeightEdit()->setText(QStringLiteral("300"));
    QTest::mouseClick(c.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(c.result(), platform::IDCANCEL);
    EXPECT_EQ(c.m_nHeight, 150);
}

TEST(SpecifiedImageHeightDlg, TheViewerShowsTheImageAtTheHeightAndOffersItNext)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Installed installed;
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer(2);
    // The height remembered in the configuration is what the dialog has to offer for an image that
    // has none of its own.
    viewer.config.Config.Misc.LastSpecifiedImageHeight = 900;
    CUIInstanceBase *ct = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(ct);
    MenuSpec menu;
    ASSERT_EQ(viewer.main->BuildContextMenu(ct, ct->GetDisplayStatus().kindCode, menu, nullptr), 1);
    int offered = 0;
    whenModal<CMySpecifiedImageHeightDlg>([&](CMySpecifiedImageHeightDlg &d) {
        // Read before the field is overwritten, so it holds what the viewer offered.
        offered = d.HeightEdit()->text().toInt();
        d.HeightEdit()->setText(QStringLiteral("150"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(viewer.main->RunImageCommand(15691, 0));
    EXPECT_EQ(offered, 900);
    CInstance *instance = ct->GetInstance();
    // The expected zoom comes from the image itself, which knows what factor gives a height of
    // 150. The cast brings both sides to float for the comparison.
    EXPECT_FLOAT_EQ(float(ct->GetDisplayStatus().zoomFactor), instance->ZoomForImageHeight(150));
    EXPECT_EQ(viewer.config.Config.Misc.LastSpecifiedImageHeight, 150);

    // Cancel changes nothing.
    whenModal<CMySpecifiedImageHeightDlg>([&](CMySpecifiedImageHeightDlg &d) {
        d.HeightEdit()->setText(QStringLiteral("400"));
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    // The command counts as handled even when the dialog is cancelled; what shows the cancel is
    // the remembered height, still 150 and not 400.
    EXPECT_TRUE(viewer.main->RunImageCommand(15691, 0));
    EXPECT_EQ(viewer.config.Config.Misc.LastSpecifiedImageHeight, 150);

    // Another image without a height of its own is offered the last one.
    CUIInstanceBase *mr = viewer.open(QStringLiteral("MR_small.dcm"), 1);
    ASSERT_TRUE(mr);
    // Makes sure of the condition this part rests on: with a height of its own, the image would
    // not show that the last one is used.
    ASSERT_EQ(mr->GetInstance()->GetAttributeInfo()->specifiedImageHeight, 0);
    ASSERT_EQ(viewer.main->BuildContextMenu(mr, mr->GetDisplayStatus().kindCode, menu, nullptr), 1);
    whenModal<CMySpecifiedImageHeightDlg>([&](CMySpecifiedImageHeightDlg &d) {
        offered = d.HeightEdit()->text().toInt();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(viewer.main->RunImageCommand(15691, 1));
    // The variable still held 900 from the first dialog, so 150 also proves that this dialog was
    // opened and read.
    EXPECT_EQ(offered, 150);
}
