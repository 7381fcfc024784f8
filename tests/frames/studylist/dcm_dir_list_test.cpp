// The DICOMDIR record list on pydicom's medium and on hand-made entries: rows, columns per
// level, moving, hiding and sorting columns, selection, messages to the top window, drawing
// and the settings.
#include "frames/studylist/my_dcm_dir_list_ctrl.h"

// Qt
#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
// std
#include <algorithm>
#include <functional>
// GoogleTest
#include <gtest/gtest.h>

#include "app/date_time_format.h"
#include "app/my_config_manager.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "platform/mouse_flags.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "test_data.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_header_ctrl.h"
#include "ui/my_popup_menu.h"

namespace {

// The top-level window the list reports to.
class Host : public CMyWnd {
public:
    // Kept in the order of arrival, so a test can check the sequence of messages as well as their
    // ids.
    std::vector<platform::Message> messages;
    qintptr onMessage(const platform::Message &m) override
    {
        messages.push_back(m);
        return 1;
    }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const platform::Message &m : messages)
            out.push_back(m.id);
        return out;
    }
};

void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys = {})
{
    // Qt reports the buttons still down after the event: a release no longer counts its own
    // button, while a press or a drag does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, keys);
    QApplication::sendEvent(w, &e);
}

// A list on a host, filled the way the study-list frame fills it.
struct ListFixture {
    // The order of the members matters with the destructor: the list is deleted in the
    // destructor's body, while the entries its rows point to and its parent window both still
    // exist.
    Host host;
    CMyDcmDirListCtrl *list = nullptr;
    DicomItemList entries;

    ListFixture()
    {
        // The date formats are shared by the whole process, so each fixture sets them anew instead
        // of taking over what an earlier test left.
        InitDateTimeFormats();
        host.resize(1000, 700);
        list = new CMyDcmDirListCtrl(&host);
        EXPECT_TRUE(list->Create(&host, 19436));
        list->setGeometry(host.rect());
        host.show();
        // Row geometry and painting need a shown window. The checks are EXPECT and not ASSERT
        // because GoogleTest's fatal assertions return from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    ~ListFixture() { delete list; }

    void readPydicom()
    {
        DicomDirReader reader;
        reader.SetResultList(&entries);
        reader.SetLocation(testdata::pydicomFile(QStringLiteral("dicomdirtests")));
        reader.LoadDicomDir(nullptr);
    }
    void fill()
    {
        // Redraw stays off until the rows are added and sorted, so the half-filled list is not
        // painted. Entries already marked as listed are passed over, which keeps an entry from
        // getting two rows.
        list->SetRedraw(false);
        list->Clear();
        for (const auto &entry : entries)
            if (!entry->listed)
                list->AddItem(entry.get());
        list->SelectTopItem();
        list->SortRows();
        list->SetRedraw(true);
    }
    CMyDicomItemEx *add(int level, CMyDicomItemEx *parent = nullptr)
    {
        // The vector holds pointers, so the returned address stays good while more entries are
        // added. The entry gets no row until fill or AddItem, and no count of its study is raised.
        entries.push_back(std::make_unique<CMyDicomItemEx>());
        entries.back()->level = level;
        entries.back()->parent = parent;
        return entries.back().get();
    }
    std::vector<CMyDicomItemEx *> ofLevel(int level) const
    {
        // The result follows the list's order, which is the display order after a sort, not the
        // order in which the entries were made.
        std::vector<CMyDicomItemEx *> out;
        for (CMyDicomItemEx *r : list->GetItems())
            if (r->level == level)
                out.push_back(r);
        return out;
    }
    CMyTreeCtrl *tree() const { return list->GetTreeCtrl(); }
    CMyHeaderCtrl *header() const { return list->GetHeaderCtrl(); }
    // Viewport coordinates of the middle of the label. The row must be showing, so the tests
    // expand its parents before they click on it.
    QPoint label(const CMyDicomItemEx *r) const { return tree()->RowGeometry(list->IndexOf(r)).labelRect.center(); }
    void click(const CMyDicomItemEx *r, Qt::KeyboardModifiers keys = {})
    {
        // The label's place is worked out again for the release, since the press may already have
        // switched the columns and moved it.
        mouse(tree()->viewport(), QEvent::MouseButtonPress, label(r), Qt::LeftButton, keys);
        mouse(tree()->viewport(), QEvent::MouseButtonRelease, label(r), Qt::LeftButton, keys);
    }
    QStringList headerTexts() const
    {
        QStringList texts;
        // k is a position on the screen and logicalIndex turns it into the column there, so
        // dragged columns come out in their shown order. Hidden columns are included.
        for (int k = 0; k < header()->count(); ++k)
            texts << header()->model()->headerData(header()->logicalIndex(k), Qt::Horizontal).toString();
        return texts;
    }
    QStringList names(const std::vector<CMyDicomItemEx *> &records) const
    {
        QStringList out;
        for (const CMyDicomItemEx *r : records)
            out << r->info.patientName;
        return out;
    }
};

// The built-in order of the series columns; column 2 is Modality and column 3 Series Description,
// the numbers used by the drag and settings tests.
const QStringList kSeriesColumns
    = {"Series Number", "Series Date Time", "Modality", "Series Description", "Series Instance UID"};

} // namespace

TEST(DcmDirList, RowsOfThePydicomMediumOpenToSeriesAndImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ListFixture f;
    f.readPydicom();
    f.fill();
    const auto studies = f.ofLevel(CMyDicomItemEx::LevelStudy);
    ASSERT_EQ(studies.size(), 6u);
    EXPECT_EQ(f.ofLevel(CMyDicomItemEx::LevelSeries).size(), 13u);
    EXPECT_EQ(f.ofLevel(CMyDicomItemEx::LevelImage).size(), 31u);
    EXPECT_EQ(f.tree()->model()->rowCount(), 6);
    for (const auto &entry : f.entries)
        EXPECT_EQ(entry->listed, 1);
    // Sorted by patient name; the top rows numbered in display order.
    EXPECT_EQ(f.names(studies).first(), QStringLiteral("Doe Archibald"));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(studies[row]->rowNumber, row);
    const CMyDicomItemEx *doe = studies[0];
    // The row's text is its nine study fields in column order, each followed by a tab, the last
    // one too. A study without a time shows as midnight in brackets, and the closing 3 is the
    // image count.
    EXPECT_EQ(f.list->ArrangeRowText(doe),
              QStringLiteral("Doe Archibald\t77654033\t%1\t%2\t2001-01-01 (00:00:00)\t%3\t%4\t%5\t3\t")
                  .arg(FormatDicomDate(doe->info.patientBirthDate), doe->info.patientSex, doe->info.accessionNumber,
                       doe->info.studyId, doe->info.studyInstanceUid));

    // The list order is the display order: each study followed by its series and images.
    const auto &items = f.list->GetItems();
    // 6 studies, 13 series and 31 images make 50. Heading rows are not counted, as they are no
    // entries.
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items[0], doe);
    EXPECT_EQ(items[1]->parent, doe);
    EXPECT_EQ(items[2]->parent, items[1]);

    f.tree()->expand(f.list->IndexOf(doe));
    f.tree()->expand(f.list->IndexOf(items[1]));
    // The count includes the heading row, so it is at least 1 once the series has its rows.
    EXPECT_GE(f.tree()->model()->rowCount(f.list->IndexOf(items[1])), 1);
    EXPECT_TRUE(f.tree()->model()->hasChildren(f.list->IndexOf(items[1])));
    EXPECT_FALSE(f.tree()->model()->hasChildren(f.list->IndexOf(items[2]))) << "images are leaves";
}

// The series and image rows showed their values under the study columns' headings
// (the header shows the columns of the level clicked last, the study's at first). Each level
// has columns of its own: a heading row names them first under each study and series, stays
// first when the rows are sorted, follows the level's column order, and a click on it selects
// nothing. Fixture: pydicom's medium, its first study and first series opened.
TEST(DcmDirList, SeriesAndImageRowsHaveHeadingsOfTheirOwn)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ListFixture f;
    f.readPydicom();
    f.fill();
    CMyDicomItemEx *study = f.ofLevel(CMyDicomItemEx::LevelStudy)[0];
    CMyDicomItemEx *series = f.list->GetItems()[1];
    ASSERT_EQ(series->parent, study);
    f.tree()->expand(f.list->IndexOf(study));
    f.tree()->expand(f.list->IndexOf(series));
    const QAbstractItemModel *model = f.tree()->model();
    // The texts of a row in the header's display order.
    const auto texts = [&](const QModelIndex &row) {
        // The header still has the nine study columns, while a series heading fills five cells and
        // an image heading four. Skipping the empty cells leaves just the level's own names.
        QStringList out;
        for (int k = 0; k < f.header()->count(); ++k) {
            const QString text = model->index(row.row(), f.header()->logicalIndex(k), row.parent()).data().toString();
            if (!text.isEmpty())
                out << text;
        }
        return out;
    };
    const QStringList imageColumns = {"Instance Number", "SOP Instance UID", "SOP Class UID", "Transfer Syntax UID"};
    EXPECT_EQ(f.headerTexts().first(), QStringLiteral("Patient Name"));
    const QModelIndex seriesHeading = model->index(0, 0, f.list->IndexOf(study));
    const QModelIndex imageHeading = model->index(0, 0, f.list->IndexOf(series));
    EXPECT_EQ(f.list->HeadingLevelOf(seriesHeading), 1);
    EXPECT_EQ(texts(seriesHeading), kSeriesColumns);
    EXPECT_EQ(f.list->HeadingLevelOf(imageHeading), 2);
    EXPECT_EQ(texts(imageHeading), imageColumns);
    // A heading row carries no entry pointer. This 0 is what tells headings from entries when a
    // test walks the tree.
    EXPECT_EQ(f.tree()->ItemData(seriesHeading), 0u);
    EXPECT_FALSE(model->hasChildren(seriesHeading));
    // Every other row under them is an entry, and the list of entries holds no heading.
    EXPECT_EQ(model->rowCount(f.list->IndexOf(study)),
              1 + int(std::count_if(f.list->GetItems().begin(), f.list->GetItems().end(), [&](const CMyDicomItemEx *r) {
                  return r->parent == study;
              })));
    // The heading takes row 0, so the first series stands at row 1.
    EXPECT_EQ(model->index(1, 0, f.list->IndexOf(study)), f.list->IndexOf(series));
    for (const CMyDicomItemEx *r : f.list->GetItems())
        EXPECT_NE(r, nullptr);

    // The heading row is drawn apart from the rows: its background is not a row's.
    QApplication::processEvents();
    const QImage shown = f.tree()->viewport()->grab().toImage();
    const auto background = [&](const QModelIndex &row) {
        const QRect r = f.tree()->RowGeometry(row).rowRect;
        // The colour is sampled near the right end of the row at half height, away from the label
        // at its left.
        return shown.pixelColor(r.right() - 2, r.center().y());
    };
    EXPECT_NE(background(seriesHeading), background(f.list->IndexOf(series)));
    EXPECT_EQ(background(seriesHeading), background(imageHeading));

    // Sorted with the caret on a series row: the heading stays first.
    f.click(series);
    f.host.messages.clear();
    // The low 16 bits of the sort state hold the column's position and bit 16 means descending, so
    // this is position 0, descending.
    f.header()->SetSortState((1 << 16) | 0);
    f.list->SortRows();
    EXPECT_EQ(f.list->HeadingLevelOf(model->index(0, 0, f.list->IndexOf(study))), 1);
    // The level's column order is the heading's.
    int order[CMyHeaderCtrl::kMaxItems];
    f.header()->GetColumnOrder(order, 0, 1);
    std::swap(order[0], order[2]);
    f.header()->SetColumnOrder(order, 0, 1);
    // The click brings the study columns back into the header, so the new order seen in the
    // heading row must come from the series level's own setting.
    f.click(study);
    EXPECT_EQ(texts(model->index(0, 0, f.list->IndexOf(study))).first(), QStringLiteral("Modality"));

    // A click on a heading selects nothing and tells the top window nothing.
    f.host.messages.clear();
    const QPoint at = f.tree()->RowGeometry(model->index(0, 0, f.list->IndexOf(study))).labelRect.center();
    mouse(f.tree()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(f.tree()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_EQ(std::count_if(f.list->GetItems().begin(), f.list->GetItems().end(),
                            [](const CMyDicomItemEx *r) { return r->selected != 0; }),
              1);
    EXPECT_EQ(study->selected, 1);
}

// The rows paint over what the list showed before (its viewport does not clear itself): a
// series opened for the first time put its image heading row where the next series row stood,
// and the heading painted only from its label on, so that row's box and number stayed beside
// it. Each row now paints its whole width: what shows after the expansion is what a list painted
// afresh shows, and a paint on a background of a colour no row has leaves none of it.
TEST(DcmDirList, AFirstExpansionShowsTheHeadingRowAloneOverTheRowsBefore)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ListFixture f;
    f.readPydicom();
    f.fill();
    CMyDicomItemEx *study = f.ofLevel(CMyDicomItemEx::LevelStudy)[0];
    std::vector<CMyDicomItemEx *> series;
    for (CMyDicomItemEx *r : f.list->GetItems())
        if (r->parent == study)
            series.push_back(r);
    ASSERT_GE(series.size(), 2u) << "a series with another below it";
    f.tree()->expand(f.list->IndexOf(study));
    QApplication::processEvents();
    QWidget *viewport = f.tree()->viewport();
    // The magenta is the mark for "not painted": a pixel that still has it after a paint was left
    // out by the rows.
    const QColor none(255, 0, 255);
    // The empty render flags leave out the window background and the child widgets. With the
    // default flags Qt would fill the background first and hide any gap the rows leave.
    const auto paintOver = [&](QImage &image) { viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags()); };
    const auto afresh = [&] {
        QImage image(viewport->size(), QImage::Format_RGB32);
        image.fill(none);
        paintOver(image);
        return image;
    };
    // This image plays the part of the screen: it holds the rows as they stood before the
    // expansion, and the paint after it goes over them without clearing.
    QImage shown = afresh();
    f.tree()->expand(f.list->IndexOf(series[0]));
    QApplication::processEvents();
    paintOver(shown);
    const QImage fresh = afresh();
    // unpainted counts magenta pixels left in the fresh paint; stray counts pixels where the image
    // painted over differs from the fresh one, that is, remains of the earlier rows.
    int unpainted = 0, stray = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) {
            unpainted += fresh.pixelColor(x, y) == none;
            stray += shown.pixel(x, y) != fresh.pixel(x, y);
        }
    }
    EXPECT_EQ(unpainted, 0);
    EXPECT_EQ(stray, 0);
    // Makes sure that the expansion did put an image heading in place; without that row the two
    // counts of 0 would say nothing about it.
    const QModelIndex heading = f.tree()->model()->index(0, 0, f.list->IndexOf(series[0]));
    ASSERT_EQ(f.list->HeadingLevelOf(heading), 2);
    EXPECT_FALSE(f.tree()->RowGeometry(heading).rowRect.isEmpty());
}

TEST(DcmDirList, ClicksSwitchTheColumnsAndReportToTheTopWindow)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ListFixture f;
    f.readPydicom();
    f.fill();
    const auto studies = f.ofLevel(CMyDicomItemEx::LevelStudy);
    f.tree()->expand(f.list->IndexOf(studies[0]));
    f.tree()->expand(f.list->IndexOf(studies[1]));
    EXPECT_EQ(f.header()->count(), 9);

    // Entry 1 is the first study's first series, directly after the study itself in display order.
    CMyDicomItemEx *series = f.list->GetItems()[1];
    f.click(series);
    EXPECT_EQ(f.list->GetLevel(), 1);
    EXPECT_EQ(f.headerTexts(), kSeriesColumns);
    // Switching the header to the series columns must not rebuild the tree, which would close the
    // studies opened above.
    EXPECT_TRUE(f.tree()->isExpanded(f.list->IndexOf(studies[0])));
    EXPECT_TRUE(f.tree()->isExpanded(f.list->IndexOf(studies[1])));
    EXPECT_EQ(f.host.ids(), std::vector<int>({DcmDirListClicked}));
    // The current index may lie in any column of the row, so it is brought to column 0 before it
    // is compared with IndexOf.
    EXPECT_EQ(f.tree()->currentIndex().siblingAtColumn(0), f.list->IndexOf(series));
    EXPECT_EQ(series->selected, 1);

    f.click(studies[1]);
    EXPECT_EQ(f.header()->count(), 9);
    EXPECT_EQ(f.headerTexts().first(), QStringLiteral("Patient Name"));

    f.host.messages.clear();
    const QPoint at = f.label(studies[2]);
    // The double click is sent without a press before it, so no click message comes in between and
    // the list of ids is exactly these three.
    mouse(f.tree()->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    mouse(f.tree()->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton);
    mouse(f.tree()->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton);
    EXPECT_EQ(f.host.ids(), std::vector<int>({DcmDirListDoubleClicked, DcmDirListRightDown, DcmDirListRightUp}));
    // The message carries the entry's insertion number, not its row. A sort moves rows but not
    // that number, so the receiver can look the entry up with GetItemByInsertionNumber.
    EXPECT_EQ(f.host.messages[0].lParam, studies[2]->insertionNumber);
    EXPECT_EQ(f.list->GetItemByInsertionNumber(int(f.host.messages[0].lParam)), studies[2]);
    EXPECT_FALSE(f.tree()->isExpanded(f.list->IndexOf(studies[2])));
}

TEST(DcmDirList, ModalityDraggedFirstLeadsEverySeriesRow)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ListFixture f;
    f.readPydicom();
    f.fill();
    f.tree()->expand(f.list->IndexOf(f.ofLevel(CMyDicomItemEx::LevelStudy)[0]));
    f.click(f.list->GetItems()[1]);
    // Sorted on "Series Description" (position 3), then "Modality" dragged before "Series Number".
    f.header()->SetSortState(3);
    const QRect modality = f.header()->ItemRect(2);
    QTest::mouseMove(f.header()->viewport(), modality.center());
    mouse(f.header()->viewport(), QEvent::MouseButtonPress, modality.center(), Qt::LeftButton);
    // The drag goes in two steps: 40 pixels to the left so that it begins, then to x = 5, over the
    // first column, where the button is released.
    mouse(f.header()->viewport(), QEvent::MouseMove, QPoint(modality.center().x() - 40, 5), Qt::LeftButton);
    mouse(f.header()->viewport(), QEvent::MouseMove, QPoint(5, 5), Qt::LeftButton);
    mouse(f.header()->viewport(), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
    // The new order may arrive only after the release has been handled, so the event loop runs for
    // up to a second until column 2 stands at position 0.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int order[CMyHeaderCtrl::kMaxItems];
            f.header()->GetColumnOrder(order);
            return order[0] == 2;
        },
        1000));
    EXPECT_EQ(f.headerTexts().first(), QStringLiteral("Modality"));
    for (const CMyDicomItemEx *series : f.ofLevel(CMyDicomItemEx::LevelSeries)) {
        // FieldAt takes a position in the level's own order, so position 0 gives the modality for
        // every series row, whether the tree shows that row or not.
        EXPECT_EQ(f.list->FieldAt(*series, 0), series->info.modality);
        EXPECT_TRUE(f.list->ArrangeRowText(series).startsWith(series->info.modality + u'\t'));
    }
    // The order goes from 0 1 2 3 4 to 2 0 1 3 4: only positions 0 to 2 change. The mask takes off
    // the direction bit.
    EXPECT_EQ(f.header()->GetSortState() & 0xFFFF, 3) << "Series Description stays at position 3";
    EXPECT_EQ(f.header()->GetSortedColumn(), 3);
    const CMyDicomItemEx *study = f.ofLevel(CMyDicomItemEx::LevelStudy)[0];
    EXPECT_EQ(f.list->FieldAt(*study, 0), study->info.patientName) << "study rows keep their order";
}

TEST(DcmDirList, ColumnMenuHidesAndShowsColumns)
{
    ListFixture f;
    CMyDicomItemEx *study = f.add(CMyDicomItemEx::LevelStudy);
    study->info.patientName = QStringLiteral("Gärtner Jörg");
    study->info.patientSex = QStringLiteral("M");
    f.fill();
    // A width unlike the built-in one, so that the checks below can tell a kept width from a reset
    // one.
    f.header()->resizeSection(3, 64); // "Sex"
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 5), f.header()->mapToGlobal(QPoint(20, 5)));
    QApplication::sendEvent(f.header()->viewport(), &event);
    CMyPopupMenu *menu = GetMyContextMenuManager().ActivePopupMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 9);
    // A column's command id is 0x8000 plus its number, so the nine study columns use 0x8000 to
    // 0x8008.
    EXPECT_EQ(CMyPopupMenu::CommandId(actions[0]), 0x8000);
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[0]->isEnabled()) << "the first column cannot be hidden";
    EXPECT_TRUE(actions[3]->isChecked());
    actions[3]->trigger();
    // The menu's command is not assumed to have run when trigger returns, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.header()->isSectionHidden(3); }, 1000));
    EXPECT_FALSE(f.header()->IsColumnShown(3));
    EXPECT_EQ(f.list->GetColumnDefinition(0, 3).width, 64) << "the definition keeps the width";
    EXPECT_EQ(f.list->GetColumnDefinition(0, 3).name, QStringLiteral("Sex"));
    menu->close();

    // The same command works as a switch: sent again, it shows column 3 once more, and the 64
    // pixels come back from the definition, which kept them while the column was hidden.
    EXPECT_TRUE(f.list->onCommand(0x8000 + 3));
    EXPECT_FALSE(f.header()->isSectionHidden(3));
    EXPECT_EQ(f.header()->sectionSize(3), 64);
    // The first column's command counts as handled although it changes nothing, while the id after
    // the last column is not taken at all.
    EXPECT_TRUE(f.list->onCommand(0x8000));
    EXPECT_FALSE(f.header()->isSectionHidden(0));
    EXPECT_FALSE(f.list->onCommand(0x8000 + 9)) << "no tenth study column";
}

TEST(DcmDirList, ControlTogglesAndShiftSelectsTheRunFromTheAnchor)
{
    ListFixture f;
    std::vector<CMyDicomItemEx *> s;
    for (int i = 0; i < 5; ++i) {
        s.push_back(f.add(CMyDicomItemEx::LevelStudy));
        s.back()->info.patientName = QStringLiteral("P%1").arg(i);
    }
    f.fill();
    // One mark per study in the order of creation. The names P0 to P4 sort in that same order, so
    // mark i belongs to row i.
    auto selected = [&] {
        QString marks;
        for (const CMyDicomItemEx *r : s)
            marks += r->selected ? u'x' : u'.';
        return marks;
    };
    EXPECT_FALSE(f.list->HasSelection());
    // The steps build on each other. Taking row 1 away with Control also makes it the anchor, so
    // Shift at row 0 gives rows 0 to 1 and drops row 3. The anchor stays at 1, so Shift at row 4
    // then gives rows 1 to 4.
    struct Step {
        const char *name;
        int row;
        Qt::KeyboardModifiers keys;
        const char *marks;
    } steps[] = {
        {"a click selects one", 1, {}, ".x..."},
        {"control adds", 3, Qt::ControlModifier, ".x.x."},
        {"control again takes away", 1, Qt::ControlModifier, "...x."},
        {"shift runs from the anchor (row 1) up", 0, Qt::ShiftModifier, "xx..."},
        {"and down", 4, Qt::ShiftModifier, ".xxxx"},
        {"a plain click moves the anchor", 2, {}, "..x.."},
        {"shift from there", 4, Qt::ShiftModifier, "..xxx"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        f.click(s[step.row], step.keys);
        EXPECT_EQ(selected(), QString::fromLatin1(step.marks));
    }
    EXPECT_TRUE(f.list->HasSelection());
    // A null record stands for every row, so all five become selected.
    f.list->SelectItem(nullptr, 0);
    EXPECT_EQ(selected(), QStringLiteral("xxxxx"));
}

TEST(DcmDirList, ItemFilesOfAStudyASeriesAndAnImage)
{
    ListFixture f;
    CMyDicomItemEx *study = f.add(CMyDicomItemEx::LevelStudy);
    CMyDicomItemEx *a = f.add(CMyDicomItemEx::LevelSeries, study);
    CMyDicomItemEx *a1 = f.add(CMyDicomItemEx::LevelImage, a);
    CMyDicomItemEx *a2 = f.add(CMyDicomItemEx::LevelImage, a);
    CMyDicomItemEx *b = f.add(CMyDicomItemEx::LevelSeries, study);
    CMyDicomItemEx *b1 = f.add(CMyDicomItemEx::LevelImage, b);
    CMyDicomItemEx *other = f.add(CMyDicomItemEx::LevelStudy);
    // A second study with a file of its own: its path must not turn up in any of the results.
    f.add(CMyDicomItemEx::LevelImage, f.add(CMyDicomItemEx::LevelSeries, other))->info.filePath = "/m/other";
    a1->info.filePath = QStringLiteral("/m/A/1");
    a2->info.filePath = QStringLiteral("/m/A/2");
    b1->info.filePath = QStringLiteral("/m/B/1");
    f.fill();
    struct Case {
        const CMyDicomItemEx *record;
        QStringList files;
    } cases[] = {{study, {"/m/A/1", "/m/A/2", "/m/B/1"}}, {b, {"/m/B/1"}}, {a2, {"/m/A/2"}}};
    for (const Case &c : cases) {
        // The list starts with an entry of its own to show that GetItemFiles appends to what it is
        // given instead of clearing it.
        QStringList files {QStringLiteral("kept")};
        EXPECT_TRUE(f.list->GetItemFiles(&files, c.record));
        EXPECT_EQ(files, QStringList {QStringLiteral("kept")} + c.files);
    }
    QStringList files;
    // Without a list to fill or a record to start from, the call reports false.
    EXPECT_FALSE(f.list->GetItemFiles(nullptr, study));
    EXPECT_FALSE(f.list->GetItemFiles(&files, nullptr));
}

TEST(DcmDirList, BirthDatesSortAsDatesWhateverTheShownFormat)
{
    ListFixture f;
    // The German locale puts the day first, so the shown text no longer sorts like the date behind
    // it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetDateFormatOption(0);
    LoadLocaleDateTimeFormats();
    const char *dates[] = {"19800102", "19791231", "20010101", "19800101"};
    std::vector<CMyDicomItemEx *> s;
    for (const char *date : dates) {
        s.push_back(f.add(CMyDicomItemEx::LevelStudy));
        s.back()->info.patientBirthDate = QString::fromLatin1(date);
        // Both the raw text and the parsed date are set by hand, since these entries do not pass
        // through the reader.
        s.back()->info.patientBirthDateTime = QDateTime(QDate::fromString(QString::fromLatin1(date), "yyyyMMdd"), {});
    }
    f.fill();
    const QString shown = f.list->FieldAt(*s[0], 2);
    // The default locale and the formats are shared by the process, so they go back as soon as the
    // text is taken, before the checks and for the tests that follow.
    QLocale::setDefault(QLocale::c());
    InitDateTimeFormats();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("02.01."))) << qPrintable(shown) << ": the day comes first";

    f.header()->SetSortState(2); // "Patient Birth Date", ascending
    f.list->SortRows();
    // By date 19791231 comes first, then 19800101, 19800102 and 20010101, which are s[1], s[3],
    // s[0], s[2]. Sorted by day-first text, 31 December would come last instead.
    EXPECT_EQ(f.list->GetItems(), (std::vector<CMyDicomItemEx *> {s[1], s[3], s[0], s[2]}));
    f.header()->SetSortState(0x10002);
    f.list->SortRows();
    EXPECT_EQ(f.list->GetItems(), (std::vector<CMyDicomItemEx *> {s[2], s[0], s[3], s[1]}));
}

TEST(DcmDirList, NamesSortAsTheirCaseInsensitiveComparisonOrdersThem)
{
    // Names that fold in every way a character can: accents, the sharp s and its capital,
    // final sigma, dotted capital I, a ligature that folds to two letters, title case, letters
    // beyond the basic plane and surrogates left alone, equal names in other cases.
    using namespace Qt::StringLiterals;
    // Several names differ only in case or folding and so compare as equal or nearly so. Such
    // groups show both whether the list's order agrees with Qt's comparison and whether ties keep
    // their place.
    const QString names[] = {u"m\u00FCller"_s,
                             u"M\u00DCLLER"_s,
                             u"Muller"_s,
                             u"stra\u00DFe"_s,
                             u"STRASSE"_s,
                             u"STRA\u1E9EE"_s,
                             u"strasse"_s,
                             u"\u01C5a"_s,
                             u"\u01C4A"_s,
                             u"\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2"_s,
                             u"\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3"_s,
                             u"\u0130stanbul"_s,
                             u"istanbul"_s,
                             u"\uFB00ix"_s,
                             u"ffix"_s,
                             u"\U00010400bc"_s,
                             u"\U00010428bc"_s,
                             u"\U00010400"_s,
                             QString(QChar(0xD801)) + u"x"_s,
                             QString(QChar(0xDC00)) + u"x"_s,
                             u"a\U00010400"_s,
                             u"A\uFFFD"_s,
                             u""_s,
                             u"Z"_s,
                             u"z"_s,
                             u"a\u00E9"_s,
                             u"A\u00C9"_s};
    ListFixture f;
    std::vector<CMyDicomItemEx *> rows;
    for (const QString &name : names) {
        rows.push_back(f.add(CMyDicomItemEx::LevelStudy));
        rows.back()->info.patientName = name;
    }
    f.fill();
    for (const bool descending : {false, true}) {
        std::vector<CMyDicomItemEx *> expected = rows;
        // The expected order comes from Qt's own comparison. For descending the test is turned
        // round to c > 0 and the result is not reversed, so equal names keep their insertion order
        // in both directions.
        std::stable_sort(expected.begin(), expected.end(),
                         [descending](const CMyDicomItemEx *a, const CMyDicomItemEx *b) {
                             const int c
                                 = QString::compare(a->info.patientName, b->info.patientName, Qt::CaseInsensitive);
                             return descending ? c > 0 : c < 0;
                         });
        f.header()->SetSortState(descending ? 0x10000 : 0); // "Patient Name"
        f.list->SortRows();
        // The names are compared exactly, letter case included, so a swap of two names that tie in
        // the sort would be seen.
        EXPECT_EQ(f.names(f.list->GetItems()), f.names(expected)) << "descending: " << descending;
    }
}

TEST(DcmDirList, EqualNumbersKeepInsertionOrderBothWaysAndOnlyTheCaretsSiblingsMove)
{
    ListFixture f;
    CMyDicomItemEx *first = f.add(CMyDicomItemEx::LevelStudy);
    CMyDicomItemEx *series = f.add(CMyDicomItemEx::LevelSeries, first);
    // Image numbers with ties: the two 2s are images 0 and 2, the two 1s images 1 and 4, and the
    // single 3 is image 3.
    const int numbers[] = {2, 1, 2, 3, 1};
    std::vector<CMyDicomItemEx *> images;
    for (int n : numbers) {
        images.push_back(f.add(CMyDicomItemEx::LevelImage, series));
        images.back()->info.instanceNumber = n;
    }
    std::vector<CMyDicomItemEx *> studies {first};
    for (const char *count : {"7", "3", "7"}) {
        studies.push_back(f.add(CMyDicomItemEx::LevelStudy));
        studies.back()->info.relatedInstances = QString::fromLatin1(count);
    }
    // The count is set by hand because add only stores the entry. With it the studies hold 3, 7, 3
    // and 7.
    first->info.relatedInstances = QStringLiteral("3");
    f.fill();

    f.header()->SetSortState(8); // "Instance Count"
    f.list->SortRows();
    auto topRows = [&] {
        std::vector<CMyDicomItemEx *> rows;
        for (CMyDicomItemEx *r : f.list->GetItems())
            if (!r->parent)
                rows.push_back(r);
        return rows;
    };
    // Ascending, the 3s of studies 0 and 2 come before the 7s of studies 1 and 3. Descending,
    // below, the 7s lead, but within each pair the earlier study still stands first.
    EXPECT_EQ(topRows(), (std::vector<CMyDicomItemEx *> {studies[0], studies[2], studies[1], studies[3]}));
    f.header()->SetSortState(0x10008);
    f.list->SortRows();
    EXPECT_EQ(topRows(), (std::vector<CMyDicomItemEx *> {studies[1], studies[3], studies[0], studies[2]}));

    // With an image row as caret, the images of its series sort, by their own first column.
    f.tree()->expand(f.list->IndexOf(first));
    f.tree()->expand(f.list->IndexOf(series));
    // The click makes an image the caret, which switches the header to the image columns and
    // limits the next sort to the images of this series.
    f.click(images[0]);
    ASSERT_EQ(f.list->GetLevel(), 2);
    f.header()->SetSortState(0x10000); // "Instance Number", descending
    f.list->SortRows();
    const auto &items = f.list->GetItems();
    const auto at = std::find(items.begin(), items.end(), series);
    // The series is followed by its five images, so the range from at + 1 to at + 6 has to lie
    // inside the list before it is read.
    ASSERT_LE(at + 6, items.end());
    const std::vector<CMyDicomItemEx *> underSeries(at + 1, at + 6);
    // Descending by number: image 3 with 3, then images 0 and 2 with 2, then images 1 and 4 with
    // 1, the ties in insertion order. The studies below keep the order of the sort before.
    EXPECT_EQ(underSeries, (std::vector<CMyDicomItemEx *> {images[3], images[0], images[2], images[1], images[4]}));
    EXPECT_EQ(topRows(), (std::vector<CMyDicomItemEx *> {studies[1], studies[3], studies[0], studies[2]}));
    EXPECT_TRUE(f.tree()->isExpanded(f.list->IndexOf(series)));
    EXPECT_EQ(f.tree()->currentIndex().siblingAtColumn(0), f.list->IndexOf(images[0]));
    EXPECT_EQ(f.header()->ItemFormat(0) & (HDF_SORTUP | HDF_SORTDOWN), HDF_SORTDOWN);
}

TEST(DcmDirList, TheEndOfAFillInStepsEndsAsTheEndAtOnce)
{
    // The end of a search sorts and fits a few milliseconds at a time; the list it leaves is the
    // one the sort and fit at once leave: rows, their order (ties in insertion order), the
    // alternate row colours, the columns' widths, an opened row still open and no caret. What
    // comes between the steps (a Clear, also while the sorted rows wait to be painted, the
    // user's own sort, a new row) leaves no stale row and a list that paints.
    enum class Between { Nothing, Clear, ClearBeforePaint, UsersSort, NewRow };
    using L = CMyDicomItemEx;
    const auto fillWith = [](ListFixture &f) {
        // Many studies of a series and an image each, in a few names spelled in either case,
        // and a series whose study has no row, listed at the top.
        const char *names[] = {"SMITH^JOHN", "smith^john", "Adams", "ADAMS^B", "o'brien", "Zeta", "zeta"};
        // The name index is (2 * i) % 7 in effect and the number (5 * i) % 13, so 91 combinations
        // repeat over 3000 studies. Each comes some 33 times, which gives the sort plenty of ties.
        for (int i = 0; i < 3000; ++i) {
            CMyDicomItemEx *study = f.add(L::LevelStudy);
            study->info.patientName = QString::fromLatin1(names[(i * 7919) % 7]) + QString::number((i * 31) % 13);
            study->info.studyId = QString::number(i);
            study->info.relatedInstances = QString::number(1 + i % 3);
            CMyDicomItemEx *series = f.add(L::LevelSeries, study);
            // With true as second argument a row may wait for the next ShowNewRows, so the 9001
            // rows come in one batch.
            f.list->AddItem(study, true);
            f.list->AddItem(series, true);
            f.list->AddItem(f.add(L::LevelImage, series), true);
        }
        // The study made in the inner call is given to the entries only, not to the list. Its
        // series thus has a parent without a row and stands at the top level.
        f.list->AddItem(f.add(L::LevelSeries, f.add(L::LevelStudy)), true);
        f.list->ShowNewRows();
    };
    // Each row as level, study number and row colour, in the order the tree holds them.
    const auto rows = [](const ListFixture &f) {
        QStringList out;
        const QAbstractItemModel *model = f.tree()->model();
        const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                // The tree keeps the entry's address as the item's data, so the number is turned
                // back into the pointer; 0 marks a heading.
                const auto *r = reinterpret_cast<const CMyDicomItemEx *>(f.tree()->ItemData(index));
                if (!r)
                    continue; // a heading row
                out << QStringLiteral("%1:%2:%3")
                           .arg(r->level)
                           .arg(r->info.studyId)
                           .arg(r->parent ? 0 : r->rowNumber % 2);
                // Going into the children right after their parent gives the same depth-first
                // order as GetItems, which makes the result comparable with items below.
                walk(index);
            }
        };
        walk(QModelIndex());
        return out;
    };
    // The same texts, taken from the list's own sequence of entries instead of the tree's model.
    // The two can drift apart if a step moves rows in only one of them.
    const auto items = [](const ListFixture &f) {
        QStringList out;
        for (const CMyDicomItemEx *r : f.list->GetItems())
            out << QStringLiteral("%1:%2:%3").arg(r->level).arg(r->info.studyId).arg(r->parent ? 0 : r->rowNumber % 2);
        return out;
    };
    for (const Between between :
         {Between::Nothing, Between::Clear, Between::ClearBeforePaint, Between::UsersSort, Between::NewRow}) {
        SCOPED_TRACE(int(between));
        ListFixture stepped;
        ListFixture atOnce;
        // With Fatal the tester aborts the run at the first change the model announces wrongly, so
        // a fault shows where it happens, not in a later comparison.
        QAbstractItemModelTester tester(stepped.tree()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        fillWith(stepped);
        fillWith(atOnce);
        // Three entries per study and no sort so far: entry 30 is the row of study 10. Its name
        // comes out as zeta11, hundreds of rows from the top in either direction, so its opened
        // rows stay out of the picture compared at the end.
        const CMyDicomItemEx *opened = stepped.list->GetItems()[30];
        stepped.tree()->expand(stepped.list->IndexOf(opened));
        // A caret is set on purpose, as the finished fill is expected to leave none.
        stepped.tree()->setCurrentIndex(stepped.list->IndexOf(opened));
        int done = 0;
        stepped.list->SelectTopItem();
        stepped.list->FinishFill([&done] { ++done; });
        // FinishFill returns before its work is over, and the callback comes from a later step in
        // the event loop.
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(stepped.list->IsFinishingFill());
        // Updates switched off on the list mark the moment when the rows are sorted but not yet
        // painted. A Clear just then has to switch them on again, which is checked below.
        if (between == Between::ClearBeforePaint)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !stepped.list->updatesEnabled(); }, 20000));
        else
            QTest::qWait(3); // a step or two
        // Added without the batch flag, so the row comes in at once while the stepped work is
        // still going on.
        const auto newRow = [](ListFixture &f) {
            CMyDicomItemEx *study = f.add(L::LevelStudy);
            study->info.patientName = QStringLiteral("AARDVARK");
            study->info.studyId = QStringLiteral("new");
            f.list->AddItem(study);
        };
        switch (between) {
        case Between::Nothing:
            break;
        case Between::Clear:
        case Between::ClearBeforePaint:
            stepped.list->Clear();
            break;
        case Between::UsersSort:
            // Only the stepped list sorts here. The other one gets the same state and is sorted
            // further down, so both should end in descending order.
            stepped.header()->SetSortState(0x10000); // "Patient Name", descending
            stepped.list->SortRows();
            atOnce.header()->SetSortState(0x10000);
            break;
        case Between::NewRow:
            newRow(stepped);
            newRow(atOnce);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stepped.list->IsFinishingFill(); }, 20000));
        QApplication::processEvents();
        const bool cleared = between == Between::Clear || between == Between::ClearBeforePaint;
        // Clear gives up the fill, and its callback must then not come at all; in the other cases
        // it comes exactly once.
        EXPECT_EQ(done, cleared ? 0 : 1);
        EXPECT_TRUE(stepped.list->updatesEnabled());
        // The entry list and the tree must agree in every case, also after a Clear, when both are
        // empty.
        EXPECT_EQ(items(stepped), rows(stepped)) << "the list order is the tree's";
        if (cleared) {
            EXPECT_TRUE(rows(stepped).isEmpty());
            continue;
        }
        // Three rows for each of the 3000 studies and the series at the top make 9001, or 9002
        // with the new row.
        EXPECT_EQ(rows(stepped).size(), 3 * 3000 + 1 + (between == Between::NewRow ? 1 : 0));
        EXPECT_TRUE(stepped.tree()->isExpanded(stepped.list->IndexOf(opened)));
        EXPECT_FALSE(stepped.tree()->currentIndex().isValid());
        // The other list takes the direct way: no caret, one sort, one fit of the study columns.
        // Its rows and widths are the standard for the stepped list.
        atOnce.list->SelectTopItem();
        atOnce.list->SortRows();
        atOnce.list->FitColumnsOnce(0);
        for (int column = 0; column < stepped.list->GetColumnCount(0); ++column)
            EXPECT_EQ(stepped.header()->sectionSize(column), atOnce.header()->sectionSize(column)) << column;
        // A row that came while the rows were sorted in steps may stay where it came; the
        // order is the sort's in the other cases.
        if (between != Between::NewRow) {
            EXPECT_EQ(rows(stepped), rows(atOnce));
            // Pending layout and paint work is done first, so that both pictures show a settled
            // list.
            QApplication::processEvents();
            EXPECT_EQ(stepped.list->grab().toImage(), atOnce.list->grab().toImage()) << "the list shows the same";
        }
    }
}

TEST(DcmDirList, RowsDrawInTheirColoursAndFonts)
{
    ListFixture f;
    std::vector<CMyDicomItemEx *> s;
    for (int i = 0; i < 3; ++i) {
        s.push_back(f.add(CMyDicomItemEx::LevelStudy));
        s.back()->info.patientName = QStringLiteral("P%1").arg(i);
        s.back()->info.patientId = QStringLiteral("ID%1").arg(i);
    }
    // Only the middle study is marked as read, so its italic font can be told from its neighbours'
    // upright one.
    s[1]->readMark = 1;
    f.fill();
    f.list->SetListColor(QColor(252, 250, 40));
    // Each channel gains 5 and stops at 255: 252 and 250 both end at 255, and 40 becomes 45.
    EXPECT_EQ(f.list->HighlightColor(2), QColor(255, 255, 45)) << "brighter, never past white";
    f.list->SetAccentColor(QColor(10, 20, 30));
    f.click(s[2]);

    platform::RecordingGraphics g;
    f.tree()->PaintRows(g, f.tree()->viewport()->rect());
    std::vector<QColor> rowFills;
    // Only fills as wide as the viewport are row backgrounds; narrower ones belong to parts of a
    // row and are left out.
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::GdiFill))
        if (p.rect.width() == f.tree()->viewport()->width())
            rowFills.push_back(p.brush->color);
    // Row 0 has the list colour, row 1 the brighter alternate, and row 2, selected by the click,
    // the accent colour in place of its own.
    EXPECT_EQ(rowFills, (std::vector<QColor> {QColor(252, 250, 40), QColor(255, 255, 45), QColor(10, 20, 30)}));
    const auto texts = g.ofKind(platform::Primitive::Kind::Text);
    // Three rows with a name and an ID each; empty fields draw no text. Text 2 * r is thus the
    // name of row r, and 2 * r + 1 its ID.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, QStringLiteral("P0"));
    EXPECT_FALSE(texts[0].font.italic);
    EXPECT_TRUE(texts[2].font.italic) << "a read study";
    EXPECT_EQ(texts[4].brush->color, QColor(Qt::white)) << "text on the selected row";
    EXPECT_EQ(texts[0].brush->color, f.list->RowTextColor());
    // "P0" in the label, "ID0" in the band of the second column.
    const QRect band(f.header()->sectionViewportPosition(1), 0, f.header()->sectionSize(1), 0);
    // The text begins 9 pixels inside the column. QRect's right edge is left + width - 1, so it
    // ends one pixel before the column does.
    EXPECT_EQ(texts[1].rect.left(), band.left() + 9);
    EXPECT_EQ(texts[1].rect.right(), band.left() + band.width() - 2);
}

TEST(DcmDirList, SettingsComeBackInTheNextList)
{
    CMyConfigManager config;
    // The manager is a static pointer shared by all lists. It points to a local object here, so it
    // must be set back to null before this test returns.
    CMyListCtrl::SetConfigManager(&config);
    _WORKLIST_PARAM_ &param = config.GetUserParam()->Config.Worklist;
    auto &series = param.DirHeader[0][1];
    const int order[] = {2, 0, 1, 3, 4};
    for (int c = 0; c < 16; ++c) {
        series[c].Width = 120;
        // Slot c holds the column shown at position c, not the position of column c: with 2 0 1 3
        // 4 the header begins with Modality, then Series Number and Series Date Time. Slots past
        // the fifth keep their own number.
        series[c].Order = c < 5 ? order[c] : c;
        series[c].Mask = 1;
    }
    series[1].Width = 0; // shown at 100
    series[3].Mask = 0;  // hidden
    param.DirSortType = 0x10001;
    {
        ListFixture f;
        // The settings are read when the list is made; no row has been added yet.
        EXPECT_EQ(f.header()->GetSortState(), 0x10001);
        EXPECT_EQ(f.header()->ItemFormat(1), HDF_SORTDOWN);
        EXPECT_EQ(f.list->GetColumnDefinition(0, 0).width, 150) << "an unset level keeps its built-in columns";
        // Switches the header to the series level, whose columns then follow the settings written
        // above.
        f.list->ResetColumns(0, 1);
        EXPECT_EQ(f.headerTexts(),
                  QStringList(
                      {"Modality", "Series Number", "Series Date Time", "Series Description", "Series Instance UID"}));
        EXPECT_TRUE(f.header()->isSectionHidden(3));
        EXPECT_EQ(f.header()->sectionSize(1), 100);
        EXPECT_EQ(f.header()->sectionSize(0), 120);
        f.header()->resizeSection(0, 77);
        EXPECT_EQ(f.list->GetColumnDefinition(1, 0).width, 77);
    }
    // The fixture's end writes the columns back. The resized width comes as 77, and the 0 that was
    // shown at 100 is stored as 100.
    EXPECT_EQ(series[0].Width, 77);
    EXPECT_EQ(series[1].Width, 100);
    EXPECT_EQ(series[3].Width, 120) << "a hidden column keeps its width";
    EXPECT_EQ(series[3].Mask, 0);
    EXPECT_EQ(series[0].Order, 2);
    EXPECT_EQ(param.DirSortType, 0x10001) << "the study level's state, though the series columns showed last";
    // The study level had no settings before. It is written out in full with its built-in widths
    // and titles.
    EXPECT_EQ(param.DirHeader[0][0][2].Width, 100);
    EXPECT_EQ(param.DirHeader[0][0][2].Title, QStringLiteral("Patient Birth Date"));

    // Damaged settings: an order that is no arrangement, the first column hidden.
    series[0].Order = 4;
    param.DirHeader[0][0][0].Mask = 0;
    {
        ListFixture f;
        EXPECT_FALSE(f.header()->isSectionHidden(0));
        f.list->ResetColumns(0, 1);
        EXPECT_EQ(f.headerTexts().first(), QStringLiteral("Series Number"));
    }
    CMyListCtrl::SetConfigManager(nullptr);
}

// The first fill gives each level's columns the width of their texts; settings that hold the
// built-in widths (as shipped) do not stop it, widths someone chose do.
// Before any row gives the widths, every level's columns show their names whole, whichever is
// sorted: an empty list has the room.
TEST(DcmDirList, AnEmptyListShowsEveryColumnNameWhole)
{
    ListFixture f;
    for (int level = 0; level < 3; ++level) {
        f.list->ResetColumns(0, level);
        const QStringList names = f.headerTexts();
        ASSERT_FALSE(names.isEmpty());
        // Every column is sorted in turn, because the sort mark takes its room from the column it
        // stands in and could cut that name short.
        for (int sorted = 0; sorted < f.header()->count(); ++sorted) {
            SCOPED_TRACE(QStringLiteral("level %1, sorted by %2").arg(level).arg(sorted).toStdString());
            f.header()->SetSortColumn(sorted, false);
            f.header()->UpdateSortMark();
            // With the real text measurer the header lays its names out at their true widths, and
            // a name cut to fit would be recorded as cut and differ from the full one.
            platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
            f.header()->PaintHeader(g, -1, false);
            EXPECT_EQ(g.texts(), names);
        }
    }
}

TEST(DcmDirList, FirstFillFitsColumnsUnlessTheSettingsChoseWidths)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CMyConfigManager config;
    CMyListCtrl::SetConfigManager(&config);
    auto &grid = config.GetUserParam()->Config.Worklist.DirHeader[0];
    for (int level = 0; level < 3; ++level) {
        const DirHeaderBuiltIn &builtIn = DirHeaderBuiltInColumns(level);
        for (int c = 0; c < 16; ++c) {
            // Columns the level does not have get width 0; the others get exactly the built-in
            // widths, which count as not chosen.
            grid[level][c].Width = c < builtIn.count ? builtIn.widths[c] : 0;
            grid[level][c].Order = c;
            grid[level][c].Mask = 1;
        }
    }
    // A single width unlike the built-in one marks the whole image level as chosen, so
    // FitColumnsOnce(2) declines below and the 222 stays.
    grid[2][1].Width = 222; // the image level's widths are the user's
    {
        ListFixture f;
        f.readPydicom();
        f.fill();
        // True means that this call did the fit. The second call finds the level already fitted
        // and changes nothing.
        EXPECT_TRUE(f.list->FitColumnsOnce(0));
        EXPECT_FALSE(f.list->FitColumnsOnce(0)) << "once";
        EXPECT_LT(f.header()->sectionSize(3), 80) << "\"Sex\" and one letter";
        EXPECT_GT(f.header()->sectionSize(7), 150) << "the whole Study Instance UID";
        // The series level fits when its rows first show, by a click on one.
        CMyDicomItemEx *series = f.ofLevel(CMyDicomItemEx::LevelSeries).front();
        f.tree()->expand(f.list->IndexOf(series->parent));
        QApplication::processEvents();
        // The click shows the series columns for the first time and fits them on the way, so the
        // explicit call after it has nothing left to do.
        f.click(series);
        EXPECT_EQ(f.list->GetLevel(), 1);
        EXPECT_FALSE(f.list->FitColumnsOnce(1)) << "fitted by the click";
        EXPECT_NE(f.header()->sectionSize(0), 150);
        EXPECT_FALSE(f.list->FitColumnsOnce(2));
        EXPECT_EQ(f.list->GetColumnDefinition(2, 1).width, 222);
    }
    CMyListCtrl::SetConfigManager(nullptr);
}

TEST(DcmDirList, ImagesArrivingRepaintTheirStudysCountOnTheScreen)
{
    // What the window shows is what its backing store holds: only the rows asked for are
    // painted again, so a row left out keeps its old count there.
    ListFixture f;
    // Wide enough for the count column.
    f.host.resize(1600, 300);
    // The list does not follow the size of its host by itself here, so it is given the new
    // rectangle.
    f.list->setGeometry(f.host.rect());
    const auto study = [&f](const char *name) {
        CMyDicomItemEx *s = f.add(CMyDicomItemEx::LevelStudy);
        s->info.patientName = QString::fromLatin1(name);
        s->info.relatedInstances = QStringLiteral("0");
        f.list->AddItem(s);
        CMyDicomItemEx *series = f.add(CMyDicomItemEx::LevelSeries, s);
        f.list->AddItem(series);
        // The series is returned, as images are added under it; the test reaches the study through
        // its parent.
        return series;
    };
    CMyDicomItemEx *first = study("FIRST^STUDY");
    CMyDicomItemEx *second = study("SECOND^STUDY");
    const auto addImages = [&f](CMyDicomItemEx *series, int count) {
        for (int i = 0; i < count; ++i) {
            auto image = std::make_unique<CMyDicomItemEx>();
            image->level = CMyDicomItemEx::LevelImage;
            image->parent = series;
            // The plain pointer is taken before the move, since image is null after it.
            CMyDicomItemEx *kept = image.get();
            // Unlike add, this also raises the study's image count: 0 plus 3 and then 2 gives the
            // 5 expected below.
            AppendDicomItem(f.entries, std::move(image));
            f.list->AddItem(kept);
        }
    };
    addImages(first, 3);
    f.list->ShowNewRows();
    QApplication::processEvents();
    // Reads the pixels the window really shows, cut to the list's area. grab, used by fresh,
    // paints the widget anew and so cannot show a row left stale on the screen.
    const auto screen = [&f] {
        QApplication::processEvents();
        return f.host.screen()->grabWindow(f.host.winId()).toImage().copy(f.list->geometry());
    };
    const auto fresh = [&f] { return f.list->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // The two ways of taking the picture must agree at the start, or the difference checked below
    // would prove nothing.
    ASSERT_EQ(screen().convertToFormat(QImage::Format_RGB32), fresh());

    addImages(first, 2);
    addImages(second, 40);
    EXPECT_EQ(first->parent->info.relatedInstances.toString(), QStringLiteral("5"));
    // Nothing on the screen changes until the counts are repainted ...
    const QImage before = screen().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(before, fresh());
    // ... and then both rows show their new counts, as a whole new paint would.
    f.list->ShowNewRows();
    EXPECT_EQ(screen().convertToFormat(QImage::Format_RGB32), fresh());
}

TEST(DcmDirList, RowsArrivingShowInBatchesAsTheModelTellsThem)
{
    // The model is checked at every change it tells; the rows the tree shows after each batch
    // are those added so far, wherever they came.
    ListFixture f;
    // Fatal stops the run at the first change the model announces wrongly, at the batch that
    // caused it.
    QAbstractItemModelTester tester(f.tree()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto add = [&f](int level, CMyDicomItemEx *parent, const QString &name) {
        CMyDicomItemEx *r = f.add(level, parent);
        r->info.patientName = name;
        f.list->AddItem(r, true);
        return r;
    };
    // Every row the tree shows, depth first, each study and series opened.
    const auto shown = [&f] {
        QApplication::processEvents();
        // Expanding comes first because indexBelow steps through the rows on view only: children
        // of a closed row would be missing from the result.
        f.tree()->expandAll();
        QStringList rows;
        for (QModelIndex i = f.tree()->model()->index(0, 0); i.isValid(); i = f.tree()->indexBelow(i)) {
            const auto *r = reinterpret_cast<const CMyDicomItemEx *>(f.tree()->ItemData(i));
            if (!r)
                continue; // a heading row
            // Two spaces for each level below the study, so the text shows where a row hangs as
            // well as its name.
            rows << QString(QString(2 * CMyDcmDirListCtrl::LevelOf(*r), u' ') + r->info.patientName.toString());
        }
        return rows;
    };
    using L = CMyDicomItemEx;
    CMyDicomItemEx *s1 = add(L::LevelStudy, nullptr, QStringLiteral("S1"));
    EXPECT_EQ(shown(), QStringList()) << "a study waits for the batch";
    f.list->ShowNewRows();
    EXPECT_EQ(shown(), QStringList({"S1"}));
    CMyDicomItemEx *a = add(L::LevelSeries, s1, QStringLiteral("A"));
    add(L::LevelImage, a, QStringLiteral("a1"));
    EXPECT_EQ(shown(), QStringList({"S1"})) << "the first series of a shown study waits";
    f.list->ShowNewRows();
    EXPECT_EQ(shown(), QStringList({"S1", "  A", "    a1"}));
    // Series A already has a child row on view, and so does study S1, so both new rows come in
    // without waiting for a batch.
    add(L::LevelImage, a, QStringLiteral("a2"));
    CMyDicomItemEx *b = add(L::LevelSeries, s1, QStringLiteral("B"));
    EXPECT_EQ(shown(), QStringList({"S1", "  A", "    a1", "    a2", "  B"})) << "more rows under shown ones at once";
    add(L::LevelImage, b, QStringLiteral("b1"));
    CMyDicomItemEx *s2 = add(L::LevelStudy, nullptr, QStringLiteral("S2"));
    // The inner call returns the new series, which is the parent of the image. Both wait, as their
    // study S2 has not been shown yet.
    add(L::LevelImage, add(L::LevelSeries, s2, QStringLiteral("C")), QStringLiteral("c1"));
    f.list->ShowNewRows();
    EXPECT_EQ(shown(), QStringList({"S1", "  A", "    a1", "    a2", "  B", "    b1", "S2", "  C", "    c1"}));
    add(L::LevelStudy, nullptr, QStringLiteral("S3"));
    f.list->SortRows();
    // The nine rows from before and S3, which was still waiting when the sort began.
    EXPECT_EQ(shown().size(), 10) << "the sort shows what waited";
    add(L::LevelStudy, nullptr, QStringLiteral("S4"));
    // Added without the batch flag, in contrast to S4. Its arrival has to bring S4 in first, or
    // the two would stand in the wrong order.
    CMyDicomItemEx *s5 = f.add(L::LevelStudy);
    s5->info.patientName = QStringLiteral("S5");
    f.list->AddItem(s5);
    EXPECT_EQ(shown().mid(10), QStringList({"S4", "S5"})) << "a row added at once brings those that waited";
    f.list->Clear();
    EXPECT_EQ(shown(), QStringList());
}

TEST(DcmDirList, FirstFitOfTheStudiesMeasuresWhatTheyShowWhenItFits)
{
    // Study rows are measured as they come; what changed since, an image count that grew or
    // the list's font, the fit measures as it is then.
    for (const bool fontChanged : {false, true}) {
        // A new list for each round, because the fit of a level takes place only once per list.
        ListFixture f;
        const auto study = [&f](const char *name) {
            CMyDicomItemEx *s = f.add(CMyDicomItemEx::LevelStudy);
            s->info.patientName = QString::fromLatin1(name);
            s->info.relatedInstances = QStringLiteral("1");
            f.list->AddItem(s);
            return s;
        };
        CMyDicomItemEx *first = study("A NAME OF SOME LENGTH");
        study("B");
        // Changed directly in the entry after its row was added and without telling the list, so a
        // width noted when the row came would be too small.
        first->info.relatedInstances = QStringLiteral("123456789012345678901234567890");
        if (fontChanged)
            f.list->SetListFont(QStringLiteral("DejaVu Sans"), 20);
        // This row comes after the font change, the first two before it. The fit must not mix
        // widths from both fonts.
        study("C");
        f.list->SortRows();
        ASSERT_TRUE(f.list->FitColumnsOnce(0));
        const platform::TextMeasurer &measure = platform::QtTextMeasurer::instance();
        // The font is asked for after the fit, so in the second round the expected widths are
        // those of the larger one.
        const platform::Font font = f.list->ListRegularFont().toFont();
        EXPECT_GE(f.list->GetColumnDefinition(0, 0).width,
                  measure.advance(font, QStringLiteral("A NAME OF SOME LENGTH")))
            << "the name in the font the rows show in now; font changed: " << fontChanged;
        EXPECT_GE(f.list->GetColumnDefinition(0, 8).width,
                  measure.advance(font, QStringLiteral("123456789012345678901234567890")))
            << "the count as it grew; font changed: " << fontChanged;
    }
}
