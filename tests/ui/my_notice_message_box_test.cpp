// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/clock.h"
#include "platform/recording_graphics.h"
#include "ui/my_notice_message_box.h"
#include "ui_test_support.h"

using platform::Primitive;

namespace {

struct NoticeFixture {
    platform::ManualClock clock;
    QWidget owner;
    CMyNoticeMessageBox notice {&clock};

    NoticeFixture()
    {
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
        // Let the owner's own activation pass before a notice watches for the next one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
        notice.Create(&owner);
    }
    void show(const QString &text, float size = 12)
    {
        notice.SetFontSize(size);
        notice.SetMessageText(text);
        notice.ShowNotice();
    }
    // Runs the slide to its end.
    void slideIn()
    {
        for (int wait : {0, 5, 10, 15, 20, 25})
            clock.advance(wait);
    }
    bool hides()
    {
        return QTest::qWaitFor([this] { return !notice.isVisible(); }, 2000);
    }
};

} // namespace

TEST(Notice, SlidesUpWhileItFadesIn)
{
    NoticeFixture f;
    f.show(QStringLiteral("3 images copied."), 24);
    EXPECT_EQ(f.notice.BoxSize().height(), 84);
    EXPECT_TRUE(f.notice.isVisible());
    EXPECT_TRUE(f.notice.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.notice.windowFlags() & Qt::WindowDoesNotAcceptFocus);

    std::vector<int> alphas {f.notice.Alpha()};
    std::vector<int> tops {f.notice.y()};
    for (int wait : {0, 5, 10, 15, 20}) {
        f.clock.advance(wait);
        alphas.push_back(f.notice.Alpha());
        tops.push_back(f.notice.y());
    }
    EXPECT_EQ(alphas, (std::vector<int> {0, 48, 96, 144, 192, 240}));
    // 84 / 5 = 16 pixels a step, ending centred on the owner.
    EXPECT_EQ(tops.back(), 100 + 300 - 42);
    EXPECT_EQ(tops.front(), tops.back() + 80);

    // What it paints at the last step: the box in the notice blue at alpha 240, the text opaque.
    platform::RecordingGraphics g;
    f.notice.Draw(g);
    const auto paths = g.ofKind(Primitive::Kind::Path);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().brush->color, QColor(26, 117, 187, 240));
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("3 images copied.")});

    // It stays five seconds, then goes by itself.
    f.clock.advance(25);
    f.clock.advance(4999);
    QApplication::processEvents();
    EXPECT_TRUE(f.notice.isVisible());
    f.clock.advance(1);
    EXPECT_TRUE(f.hides());
}

TEST(Notice, GoesOnAClickADeactivationOrTheNextNotice)
{
    NoticeFixture f;
    f.show(QStringLiteral("Saved."));
    f.slideIn();
    QTest::mouseClick(&f.notice, Qt::LeftButton);
    EXPECT_TRUE(f.hides());

    f.show(QStringLiteral("Saved."));
    f.slideIn();
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(f.hides());

    f.show(QStringLiteral("First"));
    f.slideIn();
    EXPECT_EQ(f.notice.Step(), 5);
    f.show(QStringLiteral("Second"));
    EXPECT_TRUE(f.notice.isVisible());
    EXPECT_EQ(f.notice.Step(), 0);
    EXPECT_EQ(f.notice.GetMessageText(), QStringLiteral("Second"));

    // An empty text shows nothing; a close request is refused.
    f.notice.HideNotice();
    f.show(QString());
    EXPECT_FALSE(f.notice.isVisible());
    f.show(QStringLiteral("Kept"));
    f.notice.close();
    EXPECT_TRUE(f.notice.isVisible());
}
