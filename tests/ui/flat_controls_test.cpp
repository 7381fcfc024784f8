// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
// Local
#include "platform/recording_graphics.h"
#include "ui/k_color_group_box.h"
#include "ui/my_flat_color_button.h"
#include "ui/web_browser_internet_explorer_activex.h"
#include "ui_test_support.h"

using platform::Primitive;

namespace {

// The outer and inner faces and the text colour the button draws now.
struct Faces {
    // The text colour stays an invalid QColor when the button drew no text, so comparing it with a
    // real colour then fails.
    QColor outer, inner, text;
};
// Draws the button into a recorder instead of onto the screen and reads the colours back. It
// depends on the drawing order: the first GdiFill is taken as the outer face and the second as the
// inner one, so Draw must record at least two such fills, and another fill put ahead of them would
// shift both results.
Faces facesOf(const CMyFlatColorButton &button)
{
    platform::RecordingGraphics g;
    button.Draw(g);
    const auto fills = g.ofKind(Primitive::Kind::GdiFill);
    const auto texts = g.ofKind(Primitive::Kind::Text);
    return {fills.at(0).brush->color, fills.at(1).brush->color, texts.empty() ? QColor() : texts.front().brush->color};
}

} // namespace

TEST(FlatButton, FacesByState)
{
    // The parent is declared first so that it is destroyed last. A QWidget deletes the children it
    // still has, and a child that lives on the stack must be gone by then.
    QWidget parent;
    CMyFlatColorButton button;
    ASSERT_TRUE(button.CreateButton(&parent, 1001, QStringLiteral("&Apply")));
    button.setGeometry(10, 10, 80, 24);
    button.SetTextColor(QColor(10, 20, 30));
    parent.show();

    // The three colours differ, so a face drawn for the wrong state cannot pass by accident.
    const QColor face(222, 223, 236), hot(200, 200, 200), dark(32, 32, 32);
    Faces f = facesOf(button);
    EXPECT_EQ(f.outer, face);
    EXPECT_EQ(f.inner, face);
    EXPECT_EQ(f.text, QColor(10, 20, 30));

    button.setDown(true); // held with the keyboard: the hot face without hovering
    EXPECT_EQ(facesOf(button).inner, hot);
    button.setDown(false);

    // The event is built by hand, so the test does not depend on where the real mouse pointer is.
    // sendEvent delivers it before returning, which is why the hover state can be checked on the
    // next line without waiting.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button.mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(facesOf(button).inner, hot);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(facesOf(button).inner, face);

    button.setEnabled(false); // a dark rim, the normal face inside, dark text
    f = facesOf(button);
    EXPECT_EQ(f.outer, dark);
    EXPECT_EQ(f.inner, face);
    // Being disabled overrides the colour given to SetTextColor: (10, 20, 30) was set above, yet
    // the dark one is drawn.
    EXPECT_EQ(f.text, dark);

    // The text shows as written; a caller's font stays until another one is given.
    platform::RecordingGraphics g;
    // The button is still disabled here. The recorded text keeps its ampersand, so "&Apply" is
    // compared with the mnemonic mark included.
    button.Draw(g);
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("&Apply")});
    QFont big = button.font();
    big.setPixelSize(20);
    button.SetTextFont(&big);
    // The null call has to follow the real one: the text drawn at 20 pixels afterwards shows that
    // null neither clears the font nor brings back the earlier one.
    button.SetTextFont(nullptr);
    platform::RecordingGraphics h;
    button.Draw(h);
    EXPECT_EQ(h.ofKind(Primitive::Kind::Text).front().font.pixelSize(), 20);
}

TEST(GroupBox, TitleIsPaddedAndSetIntoTheFrame)
{
    QWidget parent;
    KColorGroupBox box(&parent);
    box.setGeometry(10, 10, 200, 120);
    box.SetTitle(QStringLiteral("Display"));
    // One space is added on each side, so the 7 characters of "Display" come back as 9. Code that
    // compares Title() with the string it passed to SetTitle must allow for that.
    EXPECT_EQ(box.Title(), QStringLiteral(" Display "));
    box.SetBackgroundColor(QColor(0, 0, 0));
    box.SetBorderColor(QColor(90, 90, 90));
    parent.show();

    // Classic: the rounded frame, then the title's backing over its top line, then the title.
    platform::RecordingGraphics g;
    box.Draw(g);
    // This is an ASSERT because the next lines index the list, which would be out of range if
    // fewer primitives were recorded.
    ASSERT_EQ(g.primitives().size(), 3u);
    const Primitive &frame = g.primitives()[0];
    const Primitive &backing = g.primitives()[1];
    EXPECT_EQ(frame.kind, Primitive::Kind::Path);
    EXPECT_EQ(frame.pen->color, QColor(90, 90, 90));
    EXPECT_EQ(backing.kind, Primitive::Kind::GdiFill);
    EXPECT_EQ(backing.brush->color, QColor(0, 0, 0));
    EXPECT_EQ(backing.rect.left(), 10);
    EXPECT_LT(backing.rect.top(), frame.outline.boundingRect().top()); // the line lies behind the title
    EXPECT_GT(backing.rect.bottom(), frame.outline.boundingRect().top());
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral(" Display ")});

    // Header style: a filled band and a body in their own colours.
    box.SetBoxStyle(1);
    // The first colour is for the header band, which is drawn as a path, and the second for the
    // body, which is drawn as a rectangle.
    box.SetBackgroundColors(QColor(40, 40, 90), QColor(20, 20, 20));
    platform::RecordingGraphics h;
    box.Draw(h);
    EXPECT_EQ(h.ofKind(Primitive::Kind::Path).front().brush->color, QColor(40, 40, 90));
    EXPECT_EQ(h.ofKind(Primitive::Kind::Rectangle).front().brush->color, QColor(20, 20, 20));

    // An alignment out of range is refused but still repaints.
    box.SetAlignment(2);
    // The count is taken after the accepted call with 2, so the one extra redraw expected below
    // belongs to the refused call with 3 alone.
    const int redraws = box.RedrawCount();
    box.SetAlignment(3);
    EXPECT_EQ(box.Alignment(), 2);
    EXPECT_EQ(box.RedrawCount(), redraws + 1);
}

TEST(HtmlView, ShowsALocalFile)
{
    // The directory and the page in it are removed when this object goes out of scope. It is
    // declared before the view, so the file exists for as long as the view does.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>Chest X-ray</h1><p>No acute findings.</p></body></html>");
    // Closing flushes the buffered bytes to disk. Without it Navigate could find an empty or
    // shortened page.
    file.close();

    QWidget parent;
    CWebBrowserInternetExplorerActiveX view;
    ASSERT_TRUE(view.Create(&parent, 1207, QRect(0, 0, 300, 200)));
    EXPECT_EQ(view.GetDlgCtrlID(), 1207);
    ASSERT_TRUE(view.Navigate(path));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("No acute findings.")));
    // A failed navigation reports false and leaves the earlier page in place, which the next line
    // checks through its heading.
    EXPECT_FALSE(view.Navigate(dir.filePath(QStringLiteral("missing.html"))));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Chest X-ray")));
    // Both a plain path and a file URL are accepted for the same page.
    EXPECT_TRUE(view.Navigate(QUrl::fromLocalFile(path).toString()));
}

TEST(HtmlView, LinksLeadNowhereButAnchorsOfThePageScroll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray page = "<html><body><a href=\"other.html\">other</a> <a href=\"#end\">end</a>";
    // The 200 paragraphs make the page far taller than the 200-pixel view. Without that overflow
    // there would be nothing to scroll, and the jump to "end" could not be seen.
    for (int i = 0; i < 200; ++i)
        page += "<p>line</p>";
    page += "<a name=\"end\"></a><p>last</p></body></html>";
    file.write(page);
    file.close();

    QWidget parent;
    CWebBrowserInternetExplorerActiveX view;
    ASSERT_TRUE(view.Create(&parent, 1207, QRect(0, 0, 300, 200)));
    parent.show();
    ASSERT_TRUE(view.Navigate(path));
    EXPECT_FALSE(view.openLinks()) << "a click on a link replaces no page";
    const QUrl shown = view.source();
    // Emitting the signal stands in for a mouse click, so the test need not find the link's
    // position on the page. The scroll bar must stay at 0 for a link to another page.
    emit view.anchorClicked(QUrl(QStringLiteral("other.html")));
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    emit view.anchorClicked(QUrl(QStringLiteral("#end")));
    // The jump moves the view only: the source keeps the address it had before, without "#end"
    // added.
    EXPECT_EQ(view.source(), shown);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
}
