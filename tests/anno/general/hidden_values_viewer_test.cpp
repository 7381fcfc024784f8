// A cell of the viewer that leaves values out says how many, however little room its corner
// lines leave: CT_small with one of each of the nine families on it, in the 4 x 4 series layout
// of a 1024 x 700 screen, in the mode it opens in (Cross-Reference, whose mode bar leaves the
// cells some pixels lower) and in the Image mode.

// std
#include <algorithm>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_type_registry.h"
#include "app/image_layouts.h"
#include "app/process_objects.h"
#include "app/tag_label_table.h"
#include "app/user_param.h"
#include "application/annotation_families.h"
#include "family_placings.h"
#include "frames/viewer/main_frame_viewer.h"
#include "label_clearance.h"
#include "medium_viewer.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "queued_calls.h"
#include "test_data.h"
#include "view/cell/image_info_texts.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// What the cell writes about the values it left out, with the box of its letters.
struct Note {
    QString text;
    QRectF box;
};

Note noteOf(CUIInstanceBase *cell)
{
    platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
    cell->DrawHiddenValuesNote(g);
    for (const platform::Primitive &p : g.primitives())
        if (p.kind == platform::Primitive::Kind::Text && p.brush && p.brush->color != QColor(Qt::black))
            return {p.text, p.layout.bounds};
    return {};
}

} // namespace

TEST(HiddenValuesInTheViewer, ACrowdedCellSaysHowManyValuesItHidesInEveryMode)
{
    ZAVRIX_REQUIRE_PYDICOM();
    RegisterAnnotationFamilies();
    RegisterTagAbbreviations();
    const QString file = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    const struct {
        const char *name;
        int mode;
    } rows[] = {{"Cross-Reference", 30}, {"Image", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ProcessObjectsScope processObjects;
        _USER_PARAM_ config;
        // The corner lines the program shows by default.
        AddMissingBuiltInLayouts(config.Config.DisplayImageInfoLayouts, true);
        InstallImageTextBuilder(&config.Config.DisplayImageInfoLayouts);
        const struct EndOfTexts {
            ~EndOfTexts() { InstallImageTextBuilder(nullptr); }
        } endOfTexts;
        testdata::MediumViewer host(&config, {0, 0, 1024, 700});
        ASSERT_TRUE(host.show());
        ASSERT_TRUE(host.load({file}));
        CUIStudyBase *study = host.manager()->GetActiveStudy();
        ASSERT_TRUE(study);
        study->SetViewMode(row.mode);
        ASSERT_TRUE(study->SetSeriesLayout(4, 4));
        ASSERT_TRUE(testdata::runQueuedCalls());
        CUIInstanceBase *cell = host.cellOf(file);
        CAnnoContainer *annotations = host.annotationsOf(file);
        ASSERT_TRUE(cell && annotations);
        const QRect area = cell->GetDisplayStatus().imageArea.toQRect();
        // A quarter of the screen wide and some sixty pixels high, the mode bar's few pixels
        // less in the Cross-Reference mode.
        EXPECT_NEAR(cell->width(), 254, 4);
        EXPECT_NEAR(cell->height(), row.mode == 30 ? 64 : 70, 4);
        // Placed as a user places them on CT_small's 128 x 128 pixels.
        for (const familyplacings::Placing &p : familyplacings::nineFamilies()) {
            toolrecords::Board board(600.0 / 128);
            familyplacings::place(board, p);
            ASSERT_EQ(board.c.GetAnnotationCount(), 1) << p.name;
            annotations->AddAnnotation(CAnnoTypeRegistry::CloneOf(*board.c.GetAnnotation(0)));
        }
        cell->update();
        // The paints settle by themselves, the pointer nowhere near.
        QTest::qWait(200);
        ASSERT_TRUE(testdata::runQueuedCalls());
        cell->grab();
        const int hidden = annotations->HiddenValues();
        ASSERT_GT(hidden, 0) << "every value shows: not the crowd it should be";
        const Note note = noteOf(cell);
        EXPECT_EQ(note.text.toStdString(), QStringLiteral("%1 values hidden").arg(hidden).toStdString());
        EXPECT_TRUE(QRectF(area).contains(note.box)) << labelclearance::describe(note.box).toStdString();
        // The note stands clear of what else the cell writes.
        platform::RecordingGraphics all(&platform::QtTextMeasurer::instance());
        cell->PaintLayers(all);
        for (const platform::Primitive &p : all.primitives()) {
            if (p.kind == platform::Primitive::Kind::Text && !p.text.contains(QStringLiteral("hidden"))
                && !p.text.trimmed().isEmpty() && p.brush && p.brush->color != QColor(Qt::black)) {
                EXPECT_FALSE(p.layout.bounds.intersects(note.box)) << p.text.toStdString() << " over the note";
            }
        }
        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            cell->grab().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                                  .filePath(QStringLiteral("hidden values %1.png").arg(QLatin1String(row.name))));
    }
}
