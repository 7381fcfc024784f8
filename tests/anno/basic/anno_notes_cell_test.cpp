// Notes and shutters on a real cell showing CT_small, driven by simulated mouse and keys: the
// in-place editor over a new text, its key and paste filters, how the edit ends, and the
// shutter masks probed in the cell's pixels. With ZAVRIX_SCREENSHOT_DIR set the cell is also
// saved as PNG files to look at.
// Local
#include "anno/basic/anno_dist.h"
#include "anno/basic/anno_edit.h"
#include "anno/basic/anno_shutter_box.h"
#include "anno/basic/anno_text.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "model/instance.h"
#include "platform/dicom/codec_registration.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"
// std
#include <cmath>
#include <optional>
// Qt
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>

namespace geo = annogeometry;

namespace {

class CellScene {
public:
    explicit CellScene(QSize size = QSize(600, 520))
    {
        platform::dicom::registerCodecs();
        window.resize(size);
        QString error;
        opened = window.open(testdata::pydicomFile("CT_small.dcm"), &error);
        if (!opened)
            return;
        window.show();
        window.activateWindow();
        opened = QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
        container = dynamic_cast<CAnnoContainer *>(cell()->GetInstance()->GetAnnoContainer());
    }
    CUIInstanceBase *cell() const { return window.cell(); }
    platform::Rect area() const { return cell()->GetDisplayStatus().imageArea; }
    platform::Rect shown() const { return cell()->GetDisplayStatus().imageRect; }
    QPoint toScreen(QPoint image) const { return geo::ImageToScreenPoint(image.x(), image.y(), area(), shown()); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(cell()->Surface(), Qt::LeftButton, keys, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(p), cell()->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, keys);
            QApplication::sendEvent(cell(), &move);
        }
        QTest::mouseRelease(cell()->Surface(), Qt::LeftButton, keys, to);
    }
    CAnnoEdit *editor() const
    {
        for (CAnnoEdit *e : cell()->Surface()->findChildren<CAnnoEdit *>()) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    }
    QImage shot(const char *file = nullptr)
    {
        cell()->Redraw(0);
        const QImage image = cell()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (file && !qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            image.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QString::fromLatin1(file)));
        return image;
    }
    // A new text typed over the box between two display points.
    CAnnoEdit *openText(QPoint a, QPoint b)
    {
        cell()->SelectTool(19, QString());
        drag(a, b);
        return editor();
    }

    PlaceholderWindow window;
    bool opened = false;
    CAnnoContainer *container = nullptr;
};

CAnnoText *firstText(const CAnnoContainer &c)
{
    for (int i = 0; i < c.GetAnnotationCount(); ++i) {
        if (auto *t = dynamic_cast<CAnnoText *>(c.GetAnnotation(i)))
            return t;
    }
    return nullptr;
}

} // namespace

TEST(AnnoNotesCell, EditorCoversTheBoxAndFiltersWhatIsTyped)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    ASSERT_NE(scene.container, nullptr);
    CAnnoEdit *edit = scene.openText({100, 100}, {300, 200});
    ASSERT_NE(edit, nullptr);
    CAnnoText *text = firstText(*scene.container);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(edit->geometry(), text->EditorBox(scene.area(), scene.shown()).toQRect());
    EXPECT_EQ(edit->font().family(), platform::resolveFontFamily(text->GetFontName()));
    EXPECT_DOUBLE_EQ(edit->font().pointSizeF() * edit->logicalDpiY() / 96.0, text->ScaledFontSize() / 10.0);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(edit->hasFocus());

    QTest::keyClicks(edit, QStringLiteral("a;b|:\\"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab:\\"));
    // Typing in the middle keeps the caret there.
    QTextCursor caret = edit->textCursor();
    caret.setPosition(1);
    edit->setTextCursor(caret);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("axyb:\\"));
    EXPECT_EQ(edit->textCursor().position(), 3);

    // The 129th character is taken, the 130th refused.
    edit->setPlainText(QString(128, u'k'));
    caret.movePosition(QTextCursor::End);
    edit->setTextCursor(caret);
    QTest::keyClick(edit, Qt::Key_M);
    QTest::keyClick(edit, Qt::Key_N);
    EXPECT_EQ(edit->toPlainText(), QString(128, u'k') + u'm');
    // A paste keeps 129 units without separators.
    edit->clear();
    QString pasted;
    for (int i = 0; i < 100; ++i)
        pasted += QStringLiteral("ab;");
    QApplication::clipboard()->setText(pasted);
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), QString(pasted).remove(u';').left(129));
    // A pasted surrogate pair is never split at the limit.
    edit->setPlainText(QString(128, u'k'));
    edit->setTextCursor(caret);
    edit->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString::fromUtf8("\U0001F600"));
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), QString(128, u'k'));
}

TEST(AnnoNotesCell, EscapeKeepsTheTextAnEmptiedTextGoesAndKeysStayWithTheEditor)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    // A window shortcut on Delete must never fire while typing.
    int deletes = 0;
    QAction del(&scene.window);
    del.setShortcut(QKeySequence::Delete);
    del.setShortcutContext(Qt::WindowShortcut);
    QObject::connect(&del, &QAction::triggered, [&] { ++deletes; });
    scene.window.addAction(&del);

    CAnnoEdit *edit = scene.openText({100, 100}, {300, 200});
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("CT"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("small"));
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(deletes, 0);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.editor() == nullptr; }, 1000));
    CAnnoText *text = firstText(*scene.container);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), QStringLiteral("CT\nsmal"));
    scene.shot("anno-notes-text.png");

    // A press inside reopens it on the text; a resize of the cell ends it.
    scene.cell()->SelectTool(0, QString());
    const platform::Rect box = text->EditorBox(scene.area(), scene.shown());
    const QPoint inside((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    QMouseEvent hover(QEvent::MouseMove, QPointF(inside), scene.cell()->mapToGlobal(QPointF(inside)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(scene.cell(), &hover);
    QTest::mouseClick(scene.cell()->Surface(), Qt::LeftButton, {}, inside);
    edit = scene.editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("CT\nsmal"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    scene.window.resize(580, 500);
    QApplication::processEvents();
    EXPECT_EQ(scene.editor(), nullptr);
    EXPECT_EQ(firstText(*scene.container), nullptr); // emptied, it went
}

TEST(AnnoNotesCell, ARecordWrittenDuringAnEditCarriesTheTypedText)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    CAnnoEdit *edit = scene.openText({100, 100}, {300, 200});
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(scene.container->SaveAnnotations(), QString()); // still empty: not written
    QTest::keyClicks(edit, QStringLiteral("typed"));
    EXPECT_TRUE(scene.container->SaveAnnotations().contains(QStringLiteral("|typed|")));
}

// A note opened by a click holds a few letters: as the user types more, its box grows across to
// the cell's edge and then down with the text, wrapped at its width, so that every word typed
// stays in view. The click that ends the note keeps it and opens no other; the next click opens
// one.
TEST(AnnoNotesCell, EveryWordTypedStaysInViewAndTheClickThatEndsTheNoteOpensNoOther)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    scene.cell()->SelectTool(19, QString());
    // Near the cell's right edge, where the words typed need several lines.
    QTest::mouseClick(scene.cell()->Surface(), Qt::LeftButton, {}, QPoint(500, 150));
    CAnnoEdit *edit = scene.editor();
    ASSERT_NE(edit, nullptr);
    const QRect opened = edit->geometry();
    const QString typed = QStringLiteral("small nodule in the left upper lobe, compare with the prior study");
    QTest::keyClicks(edit, typed);
    ASSERT_EQ(edit->toPlainText(), typed);
    // Several lines, none scrolled out of the box.
    EXPECT_GT(edit->height(), 2 * opened.height());
    EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    EXPECT_EQ(edit->geometry().topLeft(), opened.topLeft());
    // As wide as the cell leaves it right of the click (it stayed a few letters wide).
    EXPECT_GT(edit->width(), opened.width());
    EXPECT_LE(edit->geometry().right(), scene.cell()->Surface()->rect().right());
    scene.shot("anno-notes-typing.png");

    QTest::mouseClick(scene.cell()->Surface(), Qt::LeftButton, {}, QPoint(350, 380));
    QApplication::processEvents();
    EXPECT_EQ(scene.editor(), nullptr);
    EXPECT_EQ(scene.container->GetTextEditor(), nullptr);
    ASSERT_EQ(scene.container->GetAnnotationCount(), 1);
    ASSERT_NE(firstText(*scene.container), nullptr);
    EXPECT_EQ(firstText(*scene.container)->GetText(), typed);

    QTest::mouseClick(scene.cell()->Surface(), Qt::LeftButton, {}, QPoint(350, 380));
    EXPECT_NE(scene.editor(), nullptr);
}

// A note of seventeen words typed into the box of a click in a full-screen cell reads as typed:
// the editor and the note afterwards are as wide as the line needs, within the cell, its lines
// break at blanks (no "displaceme / nt"), in the letters of the note's font. While it is typed
// the handles of its box do not show about the editor; a press on the note where it shows past
// its box opens it again.
TEST(AnnoNotesCell, ANoteOfManyWordsWrapsAtWordsInABoxAsWideAsItNeeds)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene(QSize(1600, 900));
    ASSERT_TRUE(scene.opened);
    scene.cell()->SelectTool(19, QString());
    const QPoint click(300, 300);
    QTest::mouseClick(scene.cell()->Surface(), Qt::LeftButton, {}, click);
    CAnnoEdit *edit = scene.editor();
    ASSERT_NE(edit, nullptr);
    const QRect opened = edit->geometry();
    const QString note = QStringLiteral("Oblique fracture of the distal radius with dorsal displacement of the "
                                        "fragment, compare with the prior study");
    ASSERT_EQ(note.split(u' ').size(), 17);
    QTest::keyClicks(edit, note);
    ASSERT_EQ(edit->toPlainText(), note);
    const QRect cellRect = scene.cell()->Surface()->rect();
    EXPECT_GT(edit->width(), opened.width());
    EXPECT_TRUE(cellRect.contains(edit->geometry()));
    EXPECT_EQ(edit->geometry().topLeft(), opened.topLeft());
    // The editor's lines end at blanks.
    QStringList typedLines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            typedLines << block.text().mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    EXPECT_EQ(typedLines.join(u' ').toStdString(), note.toStdString());
    EXPECT_LE(typedLines.size(), 2);
    EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0);

    // No handle of the text's box about its editor; shown again once the edit has ended and the
    // text is selected.
    const auto handles = [&] {
        CAnnoText *text = firstText(*scene.container);
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        scene.container->Draw(g, scene.area(), scene.shown());
        const float side = text ? text->GetAnchorSize() : 0;
        int n = 0;
        for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Rectangle))
            n += p.brush && std::abs(p.rect.width() - side) < 0.5 && std::abs(p.rect.height() - side) < 0.5;
        return n;
    };
    ASSERT_NE(firstText(*scene.container), nullptr);
    ASSERT_TRUE(firstText(*scene.container)->IsSelected());
    EXPECT_EQ(handles(), 0);
    scene.shot("anno-notes-many-words-typed.png");
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.editor() == nullptr; }, 1000));
    CAnnoText *text = firstText(*scene.container);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), note);
    text->SetSelected(true);
    EXPECT_EQ(handles(), 4);
    text->SetSelected(false);

    // Drawn at rest: the lines the editor showed, words whole, at the note's own font size.
    scene.shot("anno-notes-many-words.png");
    platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
    scene.cell()->PaintLayers(g);
    std::optional<platform::Primitive> drawn;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        if (p.text == note)
            drawn = p;
    ASSERT_TRUE(drawn);
    QStringList shownLines;
    for (const platform::TextLine &line : drawn->layout.lines)
        shownLines << line.text.trimmed();
    EXPECT_EQ(shownLines.join(u' ').toStdString(), note.toStdString());
    EXPECT_LE(shownLines.size(), 2);
    EXPECT_EQ(drawn->font, platform::Font::fromPointTenths(text->GetFontName(), text->ScaledFontSize()));
    EXPECT_TRUE(QRectF(cellRect).contains(drawn->layout.bounds));

    // A press on its last words, far right of the box the click made, opens it again.
    scene.cell()->SelectTool(0, QString());
    const QPoint onText = drawn->layout.lines.front().box.center().toPoint() + QPoint(drawn->layout.lines.front().box.width() / 3, 0);
    ASSERT_GT(onText.x(), opened.right() + 20);
    QMouseEvent hover(QEvent::MouseMove, QPointF(onText), scene.cell()->mapToGlobal(QPointF(onText)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(scene.cell(), &hover);
    QTest::mouseClick(scene.cell()->Surface(), Qt::LeftButton, {}, onText);
    ASSERT_NE(scene.editor(), nullptr);
    EXPECT_EQ(scene.editor()->toPlainText(), note);
    EXPECT_EQ(scene.container->GetAnnotationCount(), 1);
}

// A value keeps off a note as it keeps off the cell's corner lines: a note written over a
// distance's value moves the value off it, and a cell that reads both back from their records
// (a restart) shows them apart too.
TEST(AnnoNotesCell, AValueKeepsOffANoteAlsoWhenReadBack)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const auto valueOf = [](const CellScene &scene) {
        for (int i = 0; i < scene.container->GetAnnotationCount(); ++i) {
            if (const auto *d = dynamic_cast<const CAnnoDist *>(scene.container->GetAnnotation(i)))
                return d->GetLabelRect().toQRect();
        }
        return QRect();
    };
    QString records;
    {
        CellScene scene;
        ASSERT_TRUE(scene.opened);
        scene.cell()->SelectTool(14, QString());
        scene.drag({150, 300}, {450, 300});
        scene.cell()->SelectTool(0, QString());
        ASSERT_EQ(scene.container->GetAnnotationCount(), 1);
        scene.shot();
        const QRect value = valueOf(scene);
        ASSERT_FALSE(value.isEmpty());
        CAnnoEdit *edit = scene.openText(value.topLeft() - QPoint(12, 12), value.bottomRight() + QPoint(12, 12));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("compare with the prior"));
        scene.cell()->SelectTool(0, QString());
        ASSERT_EQ(scene.editor(), nullptr);
        const CAnnoText *note = firstText(*scene.container);
        ASSERT_NE(note, nullptr);
        scene.shot("anno-notes-value-off-note.png");
        const QRect box = note->EditorBox(scene.area(), scene.shown()).toQRect();
        EXPECT_FALSE(valueOf(scene).intersects(box)) << "value " << valueOf(scene).x() << "," << valueOf(scene).y();
        records = scene.container->SaveAnnotations();
    }
    CellScene again;
    ASSERT_TRUE(again.opened);
    again.container->LoadAnnotations(records);
    ASSERT_EQ(again.container->GetAnnotationCount(), 2);
    again.shot("anno-notes-value-off-note-read-back.png");
    const CAnnoText *note = firstText(*again.container);
    ASSERT_NE(note, nullptr);
    const QRect value = valueOf(again);
    ASSERT_FALSE(value.isEmpty());
    EXPECT_FALSE(value.intersects(note->EditorBox(again.area(), again.shown()).toQRect()));
}

TEST(AnnoNotesCell, ShuttersHideAllButTheirShapeWhereverThePanPutsTheImage)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    const QImage plain = scene.shot();
    // A rectangle over the left part and an ellipse over the right part of the image.
    scene.container->LoadShutters(
        QStringLiteral("100|0.000000|admin|8|65535|10|10|90|10|10|118|90|118|50|10|10|64|90|"
                       "64|50|118|;101|0.000000|admin|4|65535|40|20|120|20|40|110|120|110|;"));
    ASSERT_EQ(scene.container->GetShutterCount(), 2);
    // An arrow over the masked part stays drawn: shutters hide the image, never annotations.
    scene.container->LoadAnnotations(QStringLiteral("6|0.000000|admin|2|60|Segoe UI|16777215|3|65280|20|4|120|4|;"));
    const QImage masked = scene.shot("anno-notes-shutters.png");
    EXPECT_EQ(QColor(masked.pixel(scene.toScreen({70, 4}))), QColor(0, 255, 0));
    const auto pixel
        = [&](const QImage &image, QPoint imagePoint) { return QColor(image.pixel(scene.toScreen(imagePoint))); };
    // Inside both: the plain picture; inside one only, or outside both: black.
    EXPECT_EQ(pixel(masked, {70, 64}), pixel(plain, {70, 64}));
    EXPECT_EQ(pixel(masked, {20, 64}), QColor(Qt::black));  // in the rectangle only
    EXPECT_EQ(pixel(masked, {110, 64}), QColor(Qt::black)); // in the ellipse only
    EXPECT_EQ(pixel(masked, {5, 125}), QColor(Qt::black));
    // Panned, no part of the image outside the shapes shows, wherever it now lies.
    scene.cell()->SetPan(60, 40);
    const QImage panned = scene.shot("anno-notes-shutters-panned.png");
    // The cell's own texts along its edges (orientation labels, the scale rule) are drawn over
    // the masked parts at their readable size: the probes keep clear of them.
    const QRect inner = scene.cell()->rect().adjusted(30, 30, -30, -30);
    int probed = 0;
    for (int y = 2; y < 128; y += 6) {
        for (int x = 2; x < 128; x += 6) {
            const bool inBoth = x > 12 && x < 88 && y > 12 && y < 116
                && std::pow((x - 80) / 40.0, 2) + std::pow((y - 65) / 45.0, 2) < 0.9;
            const bool nearEdge = !inBoth && x > 5 && x < 95 && y > 5 && y < 123;
            const QPoint s = scene.toScreen({x, y});
            if (nearEdge || !inner.contains(s))
                continue;
            ++probed;
            if (!inBoth) {
                EXPECT_EQ(QColor(panned.pixel(s)), QColor(Qt::black)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(probed, 20);
}

TEST(AnnoNotesCell, HeldHandleShowsTheImageAtFortyPercentAndAShrinkingDragReverts)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    const QImage plain = scene.shot();
    scene.container->LoadShutters(QStringLiteral("100|0.000000|admin|8|65535|20|20|100|20|20|100|100|100|60|20|20|60|"
                                                 "100|60|60|100|;"));
    scene.cell()->SelectTool(0, QString());
    // Press on the corner handle 3 (100, 100) and hold it at (110, 110).
    const QPoint handle = scene.toScreen({100, 100});
    QMouseEvent hover(QEvent::MouseMove, QPointF(handle), scene.cell()->mapToGlobal(QPointF(handle)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(scene.cell(), &hover);
    QTest::mousePress(scene.cell()->Surface(), Qt::LeftButton, {}, handle);
    const QPoint held = scene.toScreen({110, 110});
    QMouseEvent move(QEvent::MouseMove, QPointF(held), scene.cell()->mapToGlobal(QPointF(held)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(scene.cell(), &move);
    const QImage holding = scene.shot("anno-notes-shutter-drag.png");
    const QPoint outside = scene.toScreen({5, 5});
    const QColor before(plain.pixel(outside)), during(holding.pixel(outside));
    EXPECT_NEAR(during.red(), before.red() * 0.4, 1.5);
    EXPECT_NEAR(during.green(), before.green() * 0.4, 1.5);
    // Dragged down to a sliver of the screen, the release gives the shutter its old shape back.
    const QPoint shrunk = scene.toScreen({25, 25});
    QMouseEvent shrink(QEvent::MouseMove, QPointF(shrunk), scene.cell()->mapToGlobal(QPointF(shrunk)), Qt::NoButton,
                       Qt::LeftButton, {});
    QApplication::sendEvent(scene.cell(), &shrink);
    QTest::mouseRelease(scene.cell()->Surface(), Qt::LeftButton, {}, shrunk);
    ASSERT_EQ(scene.container->GetShutterCount(), 1);
    fprintf(stderr, "DBG %s\n", qPrintable(scene.container->GetShutter(0)->ToString()));
    EXPECT_EQ(scene.container->GetShutter(0)->GetPoints()[3], QPoint(100, 100));
}

TEST(AnnoNotesCell, TwoLineNoteMarkArrowAndShutterTogether)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CellScene scene;
    ASSERT_TRUE(scene.opened);
    // A two-line note typed in place.
    CAnnoEdit *edit = scene.openText(scene.toScreen({10, 122}), scene.toScreen({70, 100}));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("CT small"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("vertebra"));
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.editor() == nullptr; }, 1000));
    // An "L" stamped, an arrow pointing at it, all but a region masked.
    scene.cell()->SelectTool(20, QStringLiteral("L"));
    scene.drag(scene.toScreen({100, 122}), scene.toScreen({120, 100}));
    scene.cell()->SelectTool(13, QString());
    scene.drag(scene.toScreen({70, 60}), scene.toScreen({98, 98}));
    scene.cell()->SelectTool(99, QString());
    scene.drag(scene.toScreen({4, 8}), scene.toScreen({124, 124}));
    scene.cell()->SelectTool(0, QString());
    ASSERT_EQ(scene.container->GetAnnotationCount(), 3);
    ASSERT_EQ(scene.container->GetShutterCount(), 1);
    const QImage shot = scene.shot("anno-notes-scene.png");
    EXPECT_EQ(QColor(shot.pixel(scene.toScreen({64, 2}))), QColor(Qt::black)); // below the shutter
    EXPECT_EQ(firstText(*scene.container)->GetText(), QStringLiteral("CT small\nvertebra"));
}
