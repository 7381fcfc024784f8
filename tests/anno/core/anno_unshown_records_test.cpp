// An image whose records the viewer keeps but cannot show (one its class refuses, one of a type
// no class reads) beside one it shows: the cell draws the one and says the two in one notice,
// however often it paints; the records go back where they stood.

// Qt
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "platform/dicom/codec_registration.h"
#include "platform/message_box_service.h"
#include "queued_calls.h"
#include "test_data.h"
#include "view/cell/cell_user.h"

TEST(AnnoUnshownRecords, TheCellShowsTheGoodRecordAndSaysTheOthersOnce)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    platform::ScriptedMessageBoxService messages;
    PlaceholderWindow window;
    ASSERT_TRUE(celluser::openShown(window, testdata::pydicomFile("CT_small.dcm"), QSize(400, 400)));
    CAnnoContainer *c = celluser::annotationsOf(window);
    ASSERT_NE(c, nullptr);
    // As the review file gives them: a line, the line with a point far off every image, and a
    // record of a type no class reads.
    const QString line = QStringLiteral("350|0|45123.5|admin|2|60|Segoe UI|16777215|1|16777215|20|30|100|90|");
    const QString unshown = QStringLiteral("350|0|45123.5|admin|2|60|Segoe UI|16777215|1|16777215|20|30|")
        + QStringLiteral("3000000|90|;999|0|45000.5|x|1|60|F|0|1|0|7|8|;");
    c->LoadAnnotations(line + u';' + unshown);
    for (int i = 0; i < 3; ++i) {
        window.cell()->Redraw(0);
        window.grab();
        ASSERT_TRUE(testdata::runQueuedCalls());
    }
    ASSERT_EQ(c->GetAnnotationCount(), 1);
    int told = 0;
    for (const platform::ScriptedMessageBoxService::Call &call : messages.calls) {
        if (call.text == QStringLiteral("2 annotations of this image could not be shown.")) {
            ++told;
            EXPECT_EQ(call.type & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
        }
    }
    EXPECT_EQ(told, 1) << messages.calls.size() << " messages";
    // Nothing edited: the list as read, the line too (its class would write its time otherwise).
    EXPECT_EQ(c->SaveAnnotations(), line + u';' + unshown);
}
