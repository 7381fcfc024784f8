// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
// Local
#include "platform/recording_graphics.h"
#include "ui/my_caption_wnd.h"
#include "ui/my_main_wnd.h"
#include "ui/my_wnd.h"
#include "ui/window_codes.h"
#include "ui_test_support.h"

using platform::Primitive;

namespace {

class CountingWnd : public CMyWnd {
public:
    std::vector<int> ticks;

protected:
    void OnTimer(int id) override
    {
        ticks.push_back(id);
        if (ticks.size() == 2)
            KillTimer(id);
    }
};

// Main window and client that keep the regions they were asked to paint.
class PaintRecordingMainWnd : public CMyMainWnd {
public:
    std::vector<QRegion> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted.push_back(event->region());
        CMyMainWnd::paintEvent(event);
    }
};

class PaintCountingClient : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

TEST(OwnWindow, OwnsWindowsFontsTimersAndSystemCommands)
{
    QPointer<QWidget> popup = new QWidget(nullptr, Qt::Tool);
    {
        CountingWnd wnd;
        wnd.AddOwnedWindow(popup);
        EXPECT_EQ(wnd.font().pixelSize(), 11);
        EXPECT_TRUE(wnd.BoldFont().bold());
        EXPECT_TRUE(wnd.SetTimer(7, 10));
        EXPECT_TRUE(QTest::qWaitFor([&wnd] { return wnd.ticks.size() >= 2; }, 2000));
        QTest::qWait(50);
        EXPECT_EQ(wnd.ticks, (std::vector<int> {7, 7}));
        EXPECT_FALSE(wnd.KillTimer(7));

        wnd.show();
        EXPECT_EQ(platform::sendMessage(&wnd, {WM_SYSCOMMAND, SC_CLOSE, 0}), 1);
        EXPECT_FALSE(wnd.isVisible());
        EXPECT_EQ(platform::sendMessage(&wnd, {0x400, 0, 0}), 0);
    }
    EXPECT_TRUE(popup.isNull()); // the owned pop-up went with its owner

    CMyWnd parent;
    CMyWnd *child = new CMyWnd;
    EXPECT_TRUE(child->Create(&parent, 1203));
    EXPECT_EQ(child->parentWidget(), &parent);
    EXPECT_EQ(child->GetDlgCtrlID(), 1203);
}

TEST(CaptionWindow, CaptionAndCloseButton)
{
    CMyCaptionWnd wnd;
    wnd.resize(300, 200);
    wnd.show();
    // An empty title still measures a line of the bold font: never below 22.
    EXPECT_EQ(wnd.GetCaptionHeight(), 22);
    EXPECT_EQ(wnd.CaptionRect(), platform::Rect(4, 4, 296, 22));
    EXPECT_EQ(wnd.CloseButton().GetRect(), QRect(280, 5, 16, 16));
    wnd.SetMinTrackSize(QSize(200, 0));
    EXPECT_EQ(wnd.minimumSize(), QSize(0, 0));
    wnd.SetMinTrackSize(QSize(200, 120));
    EXPECT_EQ(wnd.minimumSize(), QSize(200, 120));

    wnd.setWindowTitle(QStringLiteral("Real Size"));
    platform::RecordingGraphics g;
    wnd.Draw(g);
    const auto frames = g.ofKind(Primitive::Kind::GdiRectangle);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].pen->color, QColor(51, 51, 51));
    EXPECT_EQ(frames[1].pen->color, QColor(Qt::white));
    EXPECT_EQ(frames[1].rect, QRectF(1, 1, 298, 198));
    EXPECT_FLOAT_EQ(frames[2].pen->width, 2);
    EXPECT_EQ(g.ofKind(Primitive::Kind::GdiFill).front().brush->color, QColor(51, 51, 51));
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("Real Size")});
    // The close glyph in the inactive caption grey, without a face.
    const auto glyph = g.ofKind(Primitive::Kind::Line);
    ASSERT_EQ(glyph.size(), 2u);
    EXPECT_EQ(glyph[0].pen->color, QColor(118, 118, 118));

    // A release on the button without the press there does nothing; press and release closes.
    const QPoint close = wnd.CloseButton().GetRect().center();
    uitest::pressMoveRelease(&wnd, QPoint(150, 100), close);
    QApplication::processEvents();
    EXPECT_TRUE(wnd.isVisible());
    uitest::pressMoveRelease(&wnd, close, QPoint(150, 100));
    QApplication::processEvents();
    EXPECT_TRUE(wnd.isVisible());
    uitest::pressMoveRelease(&wnd, close, close);
    EXPECT_TRUE(QTest::qWaitFor([&wnd] { return !wnd.isVisible(); }, 2000));
}

TEST(MainWindow, CaptionHiddenIsAllClient)
{
    CMyMainWnd wnd;
    wnd.setGeometry(50, 60, 640, 480);
    wnd.show();
    EXPECT_EQ(wnd.HitTest(QPoint(52, 62), false), HTCLIENT);
    EXPECT_EQ(wnd.HitTest(QPoint(300, 70), false), HTCLIENT);
    platform::RecordingGraphics g;
    wnd.Draw(g);
    ASSERT_EQ(g.primitives().size(), 1u);
    EXPECT_EQ(g.primitives().front().brush->color, QColor(Qt::black));
    EXPECT_TRUE(g.texts().isEmpty());
}

TEST(MainWindow, CaptionButtonsHitTestsAndCommands)
{
    CMyMainWnd wnd;
    wnd.setWindowTitle(QStringLiteral("Zavrix Viewer"));
    wnd.setGeometry(50, 60, 640, 480);
    wnd.ShowCaption(true);
    wnd.show();
    // Caption 24 from x 5; 22-pixel buttons from the right: close, maximise, minimise.
    EXPECT_EQ(wnd.GetCaptionHeight(), 24);
    EXPECT_EQ(wnd.CaptionButton(2).GetRect(), QRect(618, 1, 22, 22));
    EXPECT_EQ(wnd.CaptionButton(1).GetRect(), QRect(596, 1, 22, 22));
    EXPECT_EQ(wnd.CaptionButton(0).GetRect(), QRect(574, 1, 22, 22));
    EXPECT_EQ(wnd.TitleRect(), platform::Rect(5, 0, 572, 24));
    EXPECT_EQ(wnd.HitTest(QPoint(300, 70), false), HTCAPTION);
    EXPECT_EQ(wnd.HitTest(wnd.mapToGlobal(QPoint(620, 10)), false), HTCLIENT);
    EXPECT_EQ(wnd.HitTest(wnd.mapToGlobal(QPoint(620, 10)), true), HTCAPTION);
    EXPECT_EQ(wnd.HitTest(QPoint(51, 300), false), HTLEFT);
    EXPECT_EQ(wnd.HitTest(QPoint(40, 300), false), HTNOWHERE);

    // Without the maximise box, minimise sits right next to close.
    wnd.SetBoxes(true, false);
    EXPECT_TRUE(wnd.CaptionButton(1).GetRect().isEmpty());
    EXPECT_EQ(wnd.CaptionButton(0).GetRect().right() + 1, wnd.CaptionButton(2).GetRect().left());
    wnd.SetBoxes(true, true);

    // Maximised: no sizing from the borders, and the middle button restores.
    wnd.showMaximized();
    EXPECT_EQ(wnd.CaptionButton(1).GetID(), SC_RESTORE);
    EXPECT_EQ(wnd.OnNcHitTest(wnd.mapToGlobal(QPoint(1, wnd.height() / 2))), HTNOWHERE);
    EXPECT_EQ(wnd.HitTest(wnd.mapToGlobal(QPoint(1, wnd.height() / 2)), false), HTLEFT);
    wnd.showNormal();

    // A press on close released outside does nothing; released on it, the window closes.
    const QPoint close = wnd.CaptionButton(2).GetRect().center();
    uitest::pressMoveRelease(&wnd, close, QPoint(300, 200));
    QApplication::processEvents();
    EXPECT_TRUE(wnd.isVisible());
    uitest::pressMoveRelease(&wnd, close, close);
    EXPECT_TRUE(QTest::qWaitFor([&wnd] { return !wnd.isVisible(); }, 2000));
}

TEST(MainWindow, RegionAndClientWindow)
{
    CMyMainWnd wnd;
    wnd.resize(400, 300);
    QWidget left(&wnd), right(&wnd);
    left.setGeometry(0, 0, 200, 300);
    right.setGeometry(200, 50, 200, 200);
    wnd.AddChildWindow(&left);
    wnd.AddChildWindow(&right);
    wnd.show();
    EXPECT_TRUE(wnd.UpdateWindowRegion());
    const QRegion mask = wnd.mask();
    EXPECT_TRUE(mask.contains(QPoint(100, 10)));
    EXPECT_TRUE(mask.contains(QPoint(300, 100)));
    EXPECT_FALSE(mask.contains(QPoint(300, 20)));
    EXPECT_FALSE(mask.contains(QPoint(300, 280)));

    // With the caption the band stays, and the strips are cut below it.
    wnd.ShowCaption(true);
    const QRegion withCaption = wnd.WindowRegion();
    EXPECT_TRUE(withCaption.contains(QPoint(300, 10)));
    EXPECT_FALSE(withCaption.contains(QPoint(300, 30)));

    // A client window fills the area below the caption, and follows it.
    CMyMainWnd host;
    host.resize(500, 400);
    auto *client = new QWidget;
    host.SetClientWindow(client);
    EXPECT_EQ(client->geometry(), QRect(0, 0, 500, 400));
    host.ShowCaption(true);
    EXPECT_EQ(client->geometry(), QRect(0, 24, 500, 376));
    EXPECT_EQ(client->parentWidget(), &host);
}

TEST(MainWindow, ActivationRepaintsTheCaptionAloneAndOnlyWhenItChanges)
{
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        PaintRecordingMainWnd wnd;
        auto *client = new PaintCountingClient;
        client->setAttribute(Qt::WA_OpaquePaintEvent);
        wnd.SetClientWindow(client);
        wnd.setWindowTitle(QStringLiteral("Zavrix Viewer"));
        wnd.ShowCaption(true);
        wnd.setGeometry(50, 60, 640, 480);
        if (maximized)
            wnd.showMaximized();
        else
            wnd.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
        ASSERT_TRUE(QTest::qWaitFor([client] { return client->paints > 0; }, 2000));
        QTest::qWait(20);
        const bool active = wnd.IsActive();

        // As the window is drawn inactive or active: its caption band, and the one-pixel border of
        // a window not maximised; never all of the client below (at a start, an image cell under
        // the first image).
        for (const bool to : {!active, active}) {
            wnd.painted.clear();
            const int clientPaints = client->paints;
            wnd.SetActive(to);
            ASSERT_TRUE(QTest::qWaitFor([&wnd] { return !wnd.painted.empty(); }, 2000));
            QTest::qWait(20);
            if (maximized) {
                EXPECT_EQ(client->paints, clientPaints);
            }
            QRegion allowed(0, 0, wnd.width(), wnd.GetCaptionHeight());
            if (!maximized)
                allowed += QRegion(wnd.rect()).subtracted(wnd.rect().adjusted(1, 1, -1, -1));
            for (const QRegion &region : wnd.painted)
                EXPECT_TRUE(region.subtracted(allowed).isEmpty()) << region.boundingRect().height();
            EXPECT_EQ(wnd.IsActive(), to);
        }

        // The same state again paints nothing.
        wnd.painted.clear();
        const int clientPaints = client->paints;
        wnd.SetActive(wnd.IsActive());
        QTest::qWait(50);
        EXPECT_TRUE(wnd.painted.empty());
        EXPECT_EQ(client->paints, clientPaints);
    }
}
