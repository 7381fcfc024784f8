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
#include "model/instance.h"
#include "platform/dicom/codec_registration.h"
#include "platform/message_box_service.h"
#include "queued_calls.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

TEST(AnnoUnshownRecords, TheCellShowsTheGoodRecordAndSaysTheOthersOnce)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    PlaceholderWindow window;
    window.resize(400, 400);
    QString error;
    ASSERT_TRUE(window.open(testdata::pydicomFile("CT_small.dcm"), &error)) << error.toStdString();
    auto *c = dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
    ASSERT_NE(c, nullptr);
    // As the review file gives them: a line, the line with a point far off every image, and a
    // record of a type no class reads.
    const QString line = QStringLiteral("350|0|45123.5|admin|2|60|Segoe UI|16777215|1|16777215|20|30|100|90|");
    const QString unshown = QStringLiteral("350|0|45123.5|admin|2|60|Segoe UI|16777215|1|16777215|20|30|")
        + QStringLiteral("3000000|90|;999|0|45000.5|x|1|60|F|0|1|0|7|8|;");
    c->LoadAnnotations(line + u';' + unshown);

    platform::ScriptedMessageBoxService messages;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
