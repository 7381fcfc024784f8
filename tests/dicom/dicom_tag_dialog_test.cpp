// The DICOM Tag Information dialog as a window on real files: its title, layout, filter passes
// driven by typing, Control keys, the clipboard, the settings it hands to the next dialog, and
// files that do not load.
#include "dicom/my_dicom_header_info_dlg.h"

#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "dicom/dicom_header_snapshot.h"
#include "dicom/my_dicom_info_list_ctrl.h"
#include "dicom/tag_dialog_geometry.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "test_data.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_header_ctrl.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The whole title when no image size is known, otherwise its beginning.
const QString kTitle = QStringLiteral("DICOM Tag Information");

// Gives the lists a fresh configuration for one test and takes the static pointer back before that
// configuration is destroyed. Declare it before opening a dialog and close the dialogs before it
// goes out of scope, because a closing dialog stores its settings there.
struct ConfigScope {
    CMyConfigManager config;
    ConfigScope() { CMyListCtrl::SetConfigManager(&config); }
    ~ConfigScope() { CMyListCtrl::SetConfigManager(nullptr); }
    // Refers to the live settings: values written before a dialog opens shape it, and values read
    // after it has closed are what it stored.
    _DICOM_INFO_PARAM_ &info() { return config.GetUserParam()->Config.Misc.DicomInfo; }
};

// The caller does not delete the dialog; it destroys itself after closing. With an owner list, a
// path that is already open gives back the existing dialog.
CMyDicomHeaderInfoDlg *open(const QString &path, CMyDicomHeaderInfoDlg::OwnerList *owners = nullptr)
{
    CMyDicomHeaderInfoDlg *dialog = CMyDicomHeaderInfoDlg::Open(path, nullptr, owners);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
}

// The dialog is destroyed some time after close() returns, from the event loop. The QPointer turns
// null at that moment, and the caller's own pointer must not be used afterwards.
void closeAndWait(CMyDicomHeaderInfoDlg *dialog)
{
    QPointer<CMyDicomHeaderInfoDlg> alive(dialog);
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
}

// Sorts a copy, so that the rows can be compared whatever column the list is sorted by.
std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Waits until the list shows the rows the text selects.
bool showsRowsOf(CMyDicomHeaderInfoDlg *dialog, const QString &text)
{
    // Runs the same filter directly to get the expected rows, which must come out ascending
    // because only the displayed ones are sorted. Callers pass the text in lower case, the form
    // the dialog itself uses. Waiting for the pass to end as well keeps a chance match during a
    // running pass from counting.
    const std::vector<int> expected = *FilterHeaderRows(*dialog->GetListCtrl()->Snapshot(), text);
    return QTest::qWaitFor(
        [&] { return !dialog->IsFilterRunning() && sorted(dialog->GetListCtrl()->DisplayedRows()) == expected; }, 5000);
}

} // namespace

TEST(DicomTagDialog, WindowShowsCtSmallAndPlacesItsControls)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config;
    CMyDicomHeaderInfoDlg *dialog = open(testdata::pydicomFile(QStringLiteral("CT_small.dcm")));
    EXPECT_EQ(dialog->windowTitle(), kTitle + QStringLiteral("     (128 Widths x 128 Heights x 16 Bits)"));
    EXPECT_EQ(dialog->GetStudyInstanceUid(), QStringLiteral("1.3.6.1.4.1.5962.1.2.1.20040119072730.12322"));
    CMyDicomInfoListCtrl *list = dialog->GetListCtrl();
    // Without a filter text every row of the snapshot is shown, and the loop below checks that
    // each row with children is open.
    EXPECT_EQ(int(list->DisplayedRows().size()), list->Snapshot()->Count());
    for (int r : list->DisplayedRows()) {
        if (!list->Snapshot()->Rows()[std::size_t(r)].Leaf) {
            EXPECT_TRUE(list->GetTreeCtrl()->isExpanded(list->IndexOfRow(r))) << r;
        }
    }
    // The focus starts in the filter box, so typing filters at once.
    EXPECT_EQ(dialog->focusWidget(), dialog->GetFilterBox());

    dialog->resize(600, 400);
    const int c = dialog->GetCaptionHeight();
    // Margins are 10 pixels. The list is 600 - 20 = 580 wide and ends at (c + 10) + (347 - c) =
    // 357, 10 above the filter box at 367. The box ends at 367 + 23 = 390, 10 above the bottom
    // edge, and the Close button at 470 + 120 = 590, 10 from the right.
    EXPECT_EQ(list->geometry(), QRect(10, c + 10, 580, 347 - c));
    EXPECT_EQ(dialog->GetFilterBox()->geometry(), QRect(10, 367, 192, 23));
    EXPECT_EQ(dialog->GetCloseButton()->geometry(), QRect(470, 367, 120, 23));
    EXPECT_EQ(dialog->GetCloseButton()->text(), QStringLiteral("Close"));

    // Taken before the click, since the click leads to the dialog's destruction.
    QPointer<CMyDicomHeaderInfoDlg> alive(dialog);
    QTest::mouseClick(dialog->GetCloseButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
    // The size is stored on closing, so it can be checked only once the dialog is gone.
    EXPECT_EQ(config.info().DialogWidth, 600);
    EXPECT_EQ(config.info().DialogHeight, 400);
}

TEST(DicomTagDialog, FilterPassesEndWithTheLastTextsRows)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config;
    CMyDicomHeaderInfoDlg *dialog = open(testdata::pydicomFile(QStringLiteral("CT_small.dcm")));
    QLineEdit *box = dialog->GetFilterBox();
    QTest::keyClicks(box, QStringLiteral("Patient"));
    // The highlight text follows the typing at once and in lower case; the rows follow later, when
    // the pass has ended.
    EXPECT_EQ(dialog->GetListCtrl()->HighlightText(), QStringLiteral("patient"));
    ASSERT_TRUE(showsRowsOf(dialog, QStringLiteral("patient")));
    // Makes sure that the filter left something out. If "patient" matched every row, the wait
    // above would prove nothing.
    EXPECT_LT(dialog->GetListCtrl()->DisplayedRows().size(), std::size_t(dialog->GetListCtrl()->Snapshot()->Count()));

    // Passes started back to back: only the last one's rows stay.
    const QStringList texts = {QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("study")};
    // The loop does not return to the event loop between passes, so an earlier pass can still be
    // running, or have its result waiting, when the next one starts.
    for (const QString &text : texts) {
        box->setText(text);
        dialog->StartFilter();
    }
    ASSERT_TRUE(showsRowsOf(dialog, QStringLiteral("study")));

    // The filter box keeps its own Control keys apart from A and C.
    box->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Slice"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("Slice"));
    ASSERT_TRUE(showsRowsOf(dialog, QStringLiteral("slice")));

    // Closing while a pass runs waits for it.
    box->setText(QString());
    dialog->StartFilter();
    closeAndWait(dialog);
}

TEST(DicomTagDialog, ControlKeysInTheFilterBoxSelectAndCopyTheFilteredChain)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config;
    // Records message boxes in calls instead of showing them; a real modal box would hold up the
    // test. It must exist before the first copy.
    platform::ScriptedMessageBoxService boxes;
    CMyDicomHeaderInfoDlg *dialog = open(testdata::pydicomFile(QStringLiteral("UN_sequence.dcm")));
    const QString uid = QStringLiteral("1.2.840.113619.2.327.3.185221411.476.1398588726.278.80");
    QTest::keyClicks(dialog->GetFilterBox(), uid);
    ASSERT_TRUE(showsRowsOf(dialog, uid));
    CMyDicomInfoListCtrl *list = dialog->GetListCtrl();
    // The matching row is shown together with the rows above it in the tree, and the loop below
    // checks that those are open so that the match can be seen.
    ASSERT_EQ(list->DisplayedRows().size(), 7u);
    for (int r : list->DisplayedRows()) {
        if (!list->Snapshot()->Rows()[std::size_t(r)].Leaf) {
            EXPECT_TRUE(list->GetTreeCtrl()->isExpanded(list->IndexOfRow(r))) << r;
        }
    }

    // Control+C without a selection must not report a copy: no message box is recorded.
    QTest::keyClick(dialog->GetFilterBox(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(boxes.calls.empty()) << "nothing selected, nothing copied";
    QTest::keyClick(dialog->GetFilterBox(), Qt::Key_A, Qt::ControlModifier);
    for (int r : list->DisplayedRows())
        EXPECT_TRUE(list->IsRowSelected(r));
    EXPECT_EQ(dialog->GetFilterBox()->text(), uid) << "the box's own select-all did not run";
    QTest::keyClick(dialog->GetFilterBox(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // The expected lines are built from the displayed rows, so the clipboard must follow the
    // display order.
    EXPECT_EQ(copied, CopyLines(list->Snapshot()->Rows(), list->DisplayedRows()));
    // Skipping empty parts keeps a line break at the end of the text from counting as an eighth
    // line.
    const QStringList lines = copied.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    // The seven rows run from depth 0 to depth 6. Two blanks a level put 6 x 2 = 12 in front of
    // the last one.
    EXPECT_TRUE(lines.last().startsWith(QString(12, u' ') + QStringLiteral("- (0008,1155)\t")))
        << lines.last().toStdString();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Copy Complete"));
    // Masks out everything but the icon, so the buttons of the box are not checked.
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
    closeAndWait(dialog);
}

TEST(DicomTagDialog, NextDialogGetsTheLastSizeWidthsAndSortType)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config;
    // Holds the dialogs that are open. Open() looks a path up here first, and a dialog leaves the
    // list when it closes.
    CMyDicomHeaderInfoDlg::OwnerList owners;
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    CMyDicomHeaderInfoDlg *first = open(ct, &owners);
    // On a case-sensitive file system this path names no file, so the dialog has to be found by
    // comparing the path text.
    const QString otherCase = QFileInfo(ct).path() + QStringLiteral("/ct_SMALL.DCM");
    EXPECT_EQ(CMyDicomHeaderInfoDlg::Open(otherCase, nullptr, &owners), first) << "paths compare ignoring case";
    EXPECT_EQ(owners.size(), 1);
    first->resize(700, 500);
    // Header sections count from 0 and the stored widths from 1, so section 1 comes back as
    // ColumnLength2.
    first->GetListCtrl()->GetHeaderCtrl()->resizeSection(1, 222);
    const QPoint tag = first->GetListCtrl()->GetHeaderCtrl()->ItemRect(0).center();
    // The first click on a header sorts descending. Tag is column 0, so the stored sort type is
    // 0x10000 + 0.
    QTest::mouseClick(first->GetListCtrl()->GetHeaderCtrl()->viewport(), Qt::LeftButton, {}, tag);
    QPointer<CMyDicomHeaderInfoDlg> alive(first);
    // Escape closes the dialog even while the filter box has the focus.
    QTest::keyClick(first->GetFilterBox(), Qt::Key_Escape);
    // Stops the test if the dialog stays open, since the settings below are written as it closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
    EXPECT_TRUE(owners.isEmpty());
    EXPECT_EQ(config.info().DialogWidth, 700);
    EXPECT_EQ(config.info().DialogHeight, 500);
    EXPECT_EQ(config.info().ColumnLength2, 222);
    EXPECT_EQ(config.info().SortType, 0x10000) << "Tag, descending";

    CMyDicomHeaderInfoDlg *next = open(testdata::pydicomFile(QStringLiteral("MR_small.dcm")), &owners);
    // The last size, or wider where the values need it.
    EXPECT_EQ(next->height(), 500);
    EXPECT_GE(next->width(), 700);
    EXPECT_EQ(next->GetListCtrl()->GetHeaderCtrl()->sectionSize(1), 222);
    EXPECT_EQ(next->GetListCtrl()->GetSortState(), 0x10000);
    const CMyDicomInfoListCtrl *list = next->GetListCtrl();
    // Takes top-level rows only: children stand below their own parent and would break the run of
    // tags.
    std::vector<QString> topTags;
    for (int r : list->DisplayedRows())
        if (list->Snapshot()->Rows()[std::size_t(r)].Parent < 0)
            topTags.push_back(list->Snapshot()->Rows()[std::size_t(r)].Tag);
    // Ascending when read backwards means descending as displayed; equal tags are allowed.
    EXPECT_TRUE(std::is_sorted(topTags.rbegin(), topTags.rend()));

    // The owner closes what is open before its list goes; the settings are stored all the same.
    next->resize(640, 480);
    QPointer<CMyDicomHeaderInfoDlg> nextAlive(next);
    CMyDicomHeaderInfoDlg::CloseAll(&owners);
    // There is no waiting here: CloseAll must have destroyed the dialogs by the time it returns,
    // unlike close().
    EXPECT_TRUE(nextAlive.isNull());
    EXPECT_TRUE(owners.isEmpty());
    EXPECT_EQ(config.info().DialogWidth, 640);
}

// Dialogs open in the middle of the frame the images are in, each further one of the same
// command a caption lower and further right, at the size the settings give; each column shows
// its name whole, whichever column is sorted.
TEST(DicomTagDialog, OpensCentredOverTheFrameWithWholeColumnNames)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config;
    // Written before the dialogs open, because they take their size from the settings as they
    // open.
    config.info().DialogWidth = 400;
    config.info().DialogHeight = 300;
    QWidget viewer;
    viewer.setGeometry(20, 20, 760, 560);
    // The frame is a child, so its geometry is relative to the viewer: 20 + 100 = 120 and 20 + 60
    // = 80 on the screen.
    QWidget frame(&viewer);
    frame.setGeometry(100, 60, 600, 450);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    CMyDicomHeaderInfoDlg::OwnerList owners;
    const QString files[] = {QStringLiteral("CT_small.dcm"), QStringLiteral("MR_small.dcm")};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        CMyDicomHeaderInfoDlg *dialog
            = CMyDicomHeaderInfoDlg::Open(testdata::pydicomFile(files[k]), &viewer, &owners, k, &frame);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // As high as the settings say, and as wide or wider where the values need it.
        EXPECT_EQ(dialog->height(), 300);
        EXPECT_GE(dialog->width(), 400);
        // The first dialog is not shifted; the second moves by one caption height both ways.
        const int step = k * dialog->GetCaptionHeight();
        // The frame covers (120, 80) to (719, 529) on the screen: its middle pixel is (419, 304),
        // and the dialog stays over it where the screen leaves room.
        EXPECT_EQ(dialog->frameGeometry().center().y(), 304 + step);
        // The width depends on the values and the screen, so across only the cover of the middle
        // point is checked, while the height is fixed and allows an exact centre above.
        EXPECT_TRUE(dialog->frameGeometry().contains(QPoint(419, 304) + QPoint(step, step)));
    }

    CMyHeaderCtrl *header = owners.first()->GetListCtrl()->GetHeaderCtrl();
    const QStringList names = {"Tag", "Attribute Name", "VR", "VM", "Length", "Value"};
    // Sorts by each column in turn, since the sort mark takes room from the name beside it. The
    // recorder measures with the real text measurer, so a name that did not fit would come out
    // shortened. It is new in each round and holds one painting only.
    for (int sorted = 0; sorted < int(names.size()); ++sorted) {
        header->SetSortColumn(sorted, false);
        header->UpdateSortMark();
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        header->PaintHeader(g, -1, false);
        EXPECT_EQ(g.texts(), names) << "sorted by " << names.at(sorted).toStdString();
    }
    CMyDicomHeaderInfoDlg::CloseAll(&owners);
}

TEST(DicomTagDialog, EveryFileOpensADialogAndUnreadableOnesAnEmptyOne)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config;
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.dcm"));
    QFile(empty).open(QIODevice::WriteOnly);
    // Four ways to fail: a folder, a file of no bytes, a path that does not exist, and a text
    // file.
    const QStringList unreadable = {dir.path(), empty, dir.filePath(QStringLiteral("vanished.dcm")),
                                    testdata::pydicomFile(QStringLiteral("README.txt"))};
    for (const QString &path : unreadable) {
        SCOPED_TRACE(path.toStdString());
        CMyDicomHeaderInfoDlg *dialog = open(path);
        EXPECT_EQ(dialog->windowTitle(), kTitle);
        EXPECT_TRUE(dialog->GetListCtrl()->DisplayedRows().empty());
        // A filter pass over no rows must finish too, and leave the list empty.
        QTest::keyClicks(dialog->GetFilterBox(), QStringLiteral("x"));
        EXPECT_TRUE(showsRowsOf(dialog, QStringLiteral("x")));
        closeAndWait(dialog);
    }
    int files = 0;
    // Goes through the files directly in the folder, DICOM or not, without entering subfolders. A
    // file that does not load passes with 0 displayed rows and a count of 0.
    for (QDirIterator it(testdata::pydicomDir(), QDir::Files); it.hasNext();) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        CMyDicomHeaderInfoDlg *dialog = open(path);
        const CMyDicomInfoListCtrl *list = dialog->GetListCtrl();
        EXPECT_EQ(int(list->DisplayedRows().size()), list->Snapshot()->Count());
        EXPECT_TRUE(dialog->windowTitle().startsWith(kTitle));
        closeAndWait(dialog);
        ++files;
    }
    // Guards against an empty or wrong folder, where the loop would check nothing and still pass.
    EXPECT_GT(files, 50);
}

// The dialog is as wide as its values, within the free area of its screen: at the settings'
// 615 pixels the columns took 640 and the values went behind a horizontal scroll. Values of
// bytes (OB, OW...) are numbers nobody reads whole and do not widen it.
TEST(DicomTagDialog, OpensAsWideAsItsValuesWithinTheScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ConfigScope config; // 615 x 700, the columns 110, 150, 50, 50, 60 and 220 wide
    CMyDicomHeaderInfoDlg *dialog = open(testdata::pydicomFile(QStringLiteral("CT_small.dcm")));
    const QRect free = dialog->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(dialog->frameGeometry())) << "within the screen";
    CMyDicomInfoListCtrl *list = dialog->GetListCtrl();
    CMyHeaderCtrl *header = list->GetHeaderCtrl();
    QTreeView *tree = list->GetTreeCtrl();
    // The header's length is the sum of all its columns.
    EXPECT_LE(header->length(), tree->viewport()->width()) << "no column behind a horizontal scroll";
    // Measures with the list's own font and the real text measurer, so the widths compare with the
    // column as it is drawn.
    const platform::Font font = list->ListRegularFont().toFont();
    int widest = 0;
    for (const CMyDicomHeaderInfoItem &row : list->Snapshot()->Rows())
        if (!IsBinaryValueRepresentation(row.VR))
            widest = std::max(widest, int(platform::QtTextMeasurer::instance().advance(font, row.Value)));
    // Over 300 is wider than the Value column's default of 220, so the check below cannot pass
    // unless that column grew or the dialog reached the screen's width.
    ASSERT_GT(widest, 300) << "CT_small's UIDs";
    // Each text value whole, or the dialog as wide as the screen allows.
    EXPECT_TRUE(header->sectionSize(5) >= widest + list->GetColumnTextMargin() + 2
                || dialog->frameGeometry().width() == free.width())
        << header->sectionSize(5) << " for " << widest;
    closeAndWait(dialog);
}

TEST(DicomTagDialog, FitsItselfToItsContentWithinTheFreeArea)
{
    const QRect free(0, 30, 1920, 1050);
    // Widening 615 to 900 adds 285, and half of it, 142, goes to the left: 600 - 142 = 458. From
    // 1500 that gives 1358, whose right edge 2258 lies past 1920, so the dialog moves to 1920 -
    // 900 = 1020. A wanted 2500 is cut to 1920 and a height of 1400 to 1050, with the top at 30. A
    // null free area sets no limits, and the left edge then stays at 600.
    const struct {
        const char *name;
        QRect dialog;
        int wanted;
        QRect available;
        QRect expected;
    } cases[] = {
        {"wider about its centre", {600, 200, 615, 700}, 900, free, {458, 200, 900, 700}},
        {"wide enough already", {600, 200, 615, 700}, 500, free, {600, 200, 615, 700}},
        {"no wider than the free area, inside it", {600, 200, 615, 700}, 2500, free, {0, 200, 1920, 700}},
        {"pushed back inside at the right", {1500, 200, 615, 700}, 900, free, {1020, 200, 900, 700}},
        {"no taller than the free area", {600, 0, 615, 1400}, 615, free, {600, 30, 615, 1050}},
        {"no screen known: only wider", {600, 200, 615, 700}, 900, QRect(), {600, 200, 900, 700}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitDialogToContent(c.dialog, c.wanted, c.available), c.expected);
    }
    // UN counts as bytes as well. SQ does not, although it holds no text of its own.
    for (const char *vr : {"OB", "OW", "OF", "OD", "OL", "OV", "UN"})
        EXPECT_TRUE(IsBinaryValueRepresentation(QLatin1String(vr))) << vr;
    for (const char *vr : {"UI", "LO", "LT", "UT", "PN", "DS", "SQ", ""})
        EXPECT_FALSE(IsBinaryValueRepresentation(QLatin1String(vr))) << vr;
}
