// The study-list window: its ribbon, the search inputs it reads and shows, opening studies
// through its host with the refusals in order, the read marks, the frame's messages, the
// switch to the viewer and closing; end to end on pydicom's medium with the viewer's screen 0.
#include "frames/studylist/main_frame_worklist.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QCalendarWidget>
#include <QTest>
#include <QTimer>
// std
#include <thread>
// GoogleTest
#include <gtest/gtest.h>
#include <map>
#include <set>
// Local
#include "app/date_time_format.h"
#include "app/font_style.h"
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "application/viewer_windows.h"
#include "frames/viewer/main_frame_viewer.h"
#include "app/user_param.h"
#include "dicomdir_media.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/study_list_search.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/clock.h"
#include "platform/cursor_service.h"
#include "platform/folder_chooser.h"
#include "platform/text_measurer.h"
#include "platform/message_box_service.h"
#include "platform/volume_service.h"
#include "study_list_host_double.h"
#include "test_data.h"
#include "ui/my_calendar_dlg.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/my_header_ctrl.h"
#include "ui/my_tree_ctrl.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_combo_box.h"
#include "ui/ribbon/my_ribbon_dttm_edit.h"
#include "ui/ribbon/my_ribbon_rich_dttm_edit_ctrl.h"
#include "ui/ribbon/my_ribbon_rich_edit_ctrl.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/ribbon_progress_host.h"

namespace {

using platform::ScriptedMessageBoxService;
constexpr std::uint64_t kMiB = 1048576;

// The tests read this folder where it lies and must not change it; the end-to-end test compares a
// snapshot from before and after.
QString medium()
{
    return testdata::pydicomFile(QStringLiteral("dicomdirtests"));
}

// Puts itself in place as the process's cursor service for as long as it lives and takes itself
// out at the end, so two of them must not overlap. Moves are noted and the real pointer stays
// where it is.
class RecordingCursor : public CursorService {
public:
    RecordingCursor() { install(this); }
    ~RecordingCursor() override { install(nullptr); }
    QPoint position() const override { return {}; }
    void moveTo(QPoint global) override { moves.push_back(global); }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return {}; }
    QRect monitorAt(QPoint) const override { return {0, 0, 1920, 1080}; }
    std::vector<QPoint> moves;
};

// A frame on its host double with the settings record, a clock on 10 March 2024 and enough
// memory; shown at 1280 x 800 unless told otherwise.
struct Frame {
    // Checks in here use EXPECT, since the ASSERT macros return from the function and a
    // constructor does not allow that. A failed Create is therefore reported, but the constructor
    // goes on.
    explicit Frame(CMyViewerManager *viewer = nullptr, bool show = true, float fontRatio = -1.0f, int searchPeriod = 0)
        : host(viewer)
    {
        InitDateTimeFormats();
        // The period and the clock are set before the frame is made and created, because the date
        // edits take their starting texts from both.
        settings.StudyListOptions.SearchPeriodIndex = searchPeriod;
        clock.setCurrentDateTime(QDateTime(QDate(2024, 3, 10), QTime(15, 30)));
        frame = std::make_unique<CMainFrameWorklist>(&host, &settings, &clock);
        // The ratio has to be in the builder before Create builds the ribbon with it. The default
        // of -1 leaves the builder's own ratio alone.
        if (fontRatio > 0)
            frame->GetRibbonBuilder().SetFontSizeRatio(fontRatio);
        EXPECT_TRUE(frame->Create());
        // The probe reads the member at the time it is asked, so a test changes the free memory by
        // assigning f.memory. It holds this object's address, so a Frame must not be copied or
        // moved.
        frame->GetSearch().SetMemoryProbe([this] { return memory; });
        frame->GetDicomDirCtrl()->SetLocation(medium());
        if (show) {
            frame->resize(1280, 800);
            frame->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
            // Delivers what Create and show have posted, such as the activation of the source
            // view, so that a test starts with a settled window.
            QApplication::processEvents();
        }
    }
    CMyRibbonBar *bar() const { return frame->GetRibbonBar(); }
    // Null when the ID is unknown or belongs to another kind of element; most tests use the result
    // directly, so a wrong ID ends in a crash and not in a failed check.
    CMyRibbonComboBox *combo(int id) const { return dynamic_cast<CMyRibbonComboBox *>(bar()->FindByID(id, false)); }
    CMyRibbonDttmEdit *date(int id) const { return dynamic_cast<CMyRibbonDttmEdit *>(bar()->FindByID(id, false)); }
    // Types the row's text and the dates into the ribbon, then "Search"; the studies listed.
    int search(const QStringList &rows, const QString &start = QStringLiteral("*"),
               const QString &end = QStringLiteral("*"))
    {
        // Writes all rows, so no text of an earlier search stays behind. A missing or empty entry
        // becomes "*": search({"", "77654033"}) leaves the first row open, puts the number into
        // the second and "*" into the rest.
        for (int row = 0; row < StudyListSearch::kRowCount; ++row)
            combo(StudyListSearch::kValueBoxIds[row])
                ->SetEditText(row < rows.size() && !rows[row].isEmpty() ? rows[row] : "*");
        date(StudyListSearch::kStartDateId)->SetEditText(start);
        date(StudyListSearch::kEndDateId)->SetEditText(end);
        frame->onCommand(StudyListSearch::kSearchId);
        // The command returns while the medium is still being read, so the studies may be counted
        // only after this wait.
        EXPECT_TRUE(settle());
        return studies();
    }
    // Waits until the running search (the read on its worker, the list's slices) has ended.
    bool settle() const
    {
        // Gives up after 20 seconds and returns false, so callers have to check the result.
        return QTest::qWaitFor([this] { return !frame->IsSearching(); }, 20000);
    }
    int studies() const
    {
        // The list holds series and images as well as studies, hence the test of the level.
        int count = 0;
        for (CMyDicomItemEx *entry : frame->GetListCtrl()->GetItems())
            count += entry->level == CMyDicomItemEx::LevelStudy;
        return count;
    }
    // Looks in the frame's results, which own the entries. The pointer is good until the next
    // search or Clear replaces them, so fetch it again after either. Null when no study has the
    // description.
    CMyDicomItemEx *study(const QString &description) const
    {
        for (const auto &entry : frame->GetResults())
            if (entry->level == CMyDicomItemEx::LevelStudy && entry->info.studyDescription == description)
                return entry.get();
        return nullptr;
    }

    // Members are destroyed from the last to the first: the frame goes before the host, settings,
    // clock and message boxes it was given, and the process objects go last. Keep frame at the end
    // and objects at the front.
    ProcessObjectsScope objects;
    ScriptedMessageBoxService boxes;
    platform::ManualClock clock;
    _WORKLIST_PARAM_ settings;
    StudyListHostDouble host;
    std::uint64_t memory = 512 * kMiB;
    std::unique_ptr<CMainFrameWorklist> frame;
};

// Keeps the order of the calls, so comparing with a list checks the texts, their order and that no
// further box appeared.
QStringList texts(const ScriptedMessageBoxService &boxes)
{
    QStringList out;
    for (const auto &call : boxes.calls)
        out << call.text;
    return out;
}

} // namespace

TEST(StudyListFrame, WindowRibbonAndStatusBarAsCreated)
{
    Frame f;
    EXPECT_EQ(f.frame->windowTitle(), QStringLiteral("Study List"));
    EXPECT_EQ(f.frame->minimumSize(), QSize(640, 480));
    ASSERT_NE(f.bar(), nullptr);
    EXPECT_EQ(f.bar()->GetActiveCategory()->GetKey(), 10802);
    EXPECT_NE(f.frame->GetStatusBar(), nullptr);
    // The posted source activation reached the view.
    EXPECT_EQ(f.frame->GetActiveView()->GetSource(), 10802);
    EXPECT_EQ(f.frame->GetDicomDirCtrl()->GetDlgCtrlID(), CMyDicomDirCtrl::kControlId);
    // The DICOMDIR control has to cover the middle of the view, which shows that it was laid out
    // and not just created.
    EXPECT_TRUE(f.frame->GetDicomDirCtrl()->geometry().contains(f.frame->GetActiveView()->rect().center()));
    // Acknowledged messages answer as the frame always has.
    EXPECT_EQ(platform::sendMessage(f.frame.get(), {0x0BFB, 0, 0}), 0);
    EXPECT_EQ(platform::sendMessage(f.frame.get(), {0x0C0E, 0, 0}), 1);
    // Without a style the call answers 0; with one it answers 1 and the font reaches the list
    // control, which is read back below.
    EXPECT_EQ(f.frame->ApplyListFont(nullptr), 0);
    _FONT_STYLE_ style;
    style.FontName = QStringLiteral("DejaVu Sans");
    style.FontSize = 12;
    EXPECT_EQ(f.frame->ApplyListFont(&style), 1);
    EXPECT_EQ(f.frame->GetListCtrl()->ListRegularFont().toQFont().family(), QStringLiteral("DejaVu Sans"));
}

TEST(StudyListFrame, QuickRangesSetTheDatesOnTheClockAndSearch)
{
    Frame f;
    // All three ranges end on the clock's day, 10 March 2024. The week starts six days earlier, so
    // with both ends it spans seven days; the month starts on the same day of the month before.
    struct Case {
        int id;
        const char *start;
    } cases[] = {{StudyListSearch::kTodayId, "2024-03-10"},
                 {StudyListSearch::kWeekId, "2024-03-04"},
                 {StudyListSearch::kMonthId, "2024-02-10"}};
    for (const Case &c : cases) {
        // Emptied for each range, so that the message found below belongs to this search and not
        // to the one before.
        f.boxes.calls.clear();
        f.frame->onCommand(c.id);
        // The message comes at the end of the search, so it cannot be checked before this wait.
        EXPECT_TRUE(f.settle());
        EXPECT_EQ(f.date(StudyListSearch::kStartDateId)->GetEditText(), QLatin1String(c.start));
        EXPECT_EQ(f.date(StudyListSearch::kEndDateId)->GetEditText(), QStringLiteral("2024-03-10"));
        // The medium's studies are from 1997 to 2004: the search ran and found none.
        EXPECT_EQ(texts(f.boxes), QStringList({"Study not found."}));
    }
}

TEST(StudyListFrame, OpeningRefusalsInTheirOrder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f;
    // The list must be filled, yet nothing in it is selected: the last case is then about the
    // missing selection and not about an empty list.
    ASSERT_EQ(f.search({}), 6);
    _APP_BUSY_STATE_ &busy = *theGlobal().GetBusyState();
    // The first case meets all four refusals at once, and each later one drops the reason just
    // told while the rest remain. So the text that appears shows which check runs first: memory,
    // then the open window, then loading, then the selection.
    struct Case {
        const char *name;
        std::uint64_t memory;
        int presets, loading;
        const char *message;
    } cases[] = {
        {"memory first", 100 * kMiB, 1, 1,
         "Not enough memory.\r\nPlease close some open exams or reselect fewer images and try again."},
        {"a blocking window before the selection", 512 * kMiB, 1, 1, "Can't continue. Please close window first."},
        {"loading", 512 * kMiB, 0, 1, "Now Loading...\r\nStop loading or Try later."},
        {"nothing selected", 512 * kMiB, 0, 0, "No selected item."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.calls.clear();
        f.memory = c.memory;
        busy.PresetsOpen = c.presets;
        busy.LoadingStudies = c.loading;
        EXPECT_EQ(f.frame->OpenSelectedStudies(), 0);
        EXPECT_EQ(texts(f.boxes), QStringList({QString::fromUtf8(c.message)}));
    }
    // A refused opening leaves no trace: no request at the host, no files handed to the viewer and
    // the list as it was.
    EXPECT_EQ(f.host.openRequests, 0);
    EXPECT_TRUE(f.host.ViewerManager().GetFileList().isEmpty());
    EXPECT_EQ(f.studies(), 6);
}

TEST(StudyListFrame, RequestsForOtherStudiesEndWithTheirMessages)
{
    Frame f;
    // No search has run, so there is no study to move to or select. A wParam of -1 silences
    // 0x0C26, and 0x206B speaks up with lParam 2 but not with 0; the result is independent of
    // whether a box was shown.
    struct Case {
        int id;
        quintptr wParam;
        qintptr lParam;
        qintptr result;
        QStringList messages;
    } cases[] = {
        {0x0C26, 2, 0, 0, {"No more study."}},     {0x0C27, 0, 0, 0, {"No more study."}},
        {0x0C26, quintptr(-1), 0, 0, {}},          {0x0C28, 3, 0, 1, {}},
        {0x0C29, 4, 0, 1, {"No selected study."}}, {0x206B, 0, 0, 0, {}},
        {0x206B, 0, 2, 0, {"No selected study."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        f.boxes.calls.clear();
        EXPECT_EQ(platform::sendMessage(f.frame.get(), {c.id, c.wParam, c.lParam}), c.result);
        EXPECT_EQ(texts(f.boxes), c.messages);
    }
    f.boxes.calls.clear();
    // Nothing is selected here either, but the loading preview is what gets told, so that check
    // comes before the one for the selection.
    f.host.previewLoading = true;
    platform::sendMessage(f.frame.get(), {0x0C29, 1, 0});
    EXPECT_EQ(texts(f.boxes), QStringList({"Please wait while preview images are loading."}));
}

TEST(StudyListFrame, CursorFollowsToTheViewerOnlyBeyondTenPixels)
{
    Frame f(nullptr, false);
    // Made after the frame, so it is taken out again before the frame is destroyed.
    RecordingCursor cursor;
    _APP_BUSY_STATE_ &busy = *theGlobal().GetBusyState();
    struct Case {
        // The study list's button starts at 100. A viewer button at 110 is 10 away and the cursor
        // stays; at 111 or at 89 it is 11 away and the cursor moves. The 500 pixels between the
        // two in height do not count.
        int viewerLeft;
        bool moved;
    } cases[] = {{100, false}, {110, false}, {111, true}, {89, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.viewerLeft);
        cursor.moves.clear();
        // The rectangles hold left, top, right and bottom, so the viewer's button is 40 wide and
        // high. Its middle, viewerLeft + 20 and 520, is where the cursor must land.
        busy.StudyListRect = {100, 0, 140, 40};
        busy.ViewerRect = {c.viewerLeft, 500, c.viewerLeft + 40, 540};
        f.frame->onCommand(11010);
        EXPECT_EQ(cursor.moves.size(), c.moved ? 1u : 0u);
        if (c.moved) {
            EXPECT_EQ(cursor.moves[0], QPoint(c.viewerLeft + 20, 520));
        }
    }
    // With no viewer button recorded the viewer is still shown. The count of 5 is the four rounds
    // of the loop plus this command.
    busy.ViewerRect = {};
    f.frame->onCommand(11020);
    EXPECT_EQ(f.host.viewerShown, 5);
    // Moving the frame records its own button for the viewer's switch back.
    busy.StudyListRect = {};
    // The frame was created hidden; its button's rectangle on the screen is recorded when the
    // shown window moves.
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    f.frame->move(f.frame->pos() + QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(busy.StudyListRect.IsEmpty());
}

TEST(StudyListFrame, TabWalksTheSearchInputsAndWraps)
{
    Frame f;
    // Key focus needs an active window, and a test cannot rely on the window manager to activate
    // it.
    QApplication::setActiveWindow(f.frame.get());
    auto *end = f.date(StudyListSearch::kEndDateId);
    end->SetEditFocus();
    // The edit's window may not have the focus at once, and MoveFocusToNextInput starts from the
    // input that has it, so the test waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return end->EditWindow() && end->EditWindow()->hasFocus(); }, 2000));
    // The end date is the last of the five inputs, so the next one is the first again, 11810.
    EXPECT_TRUE(f.frame->MoveFocusToNextInput());
    EXPECT_TRUE(f.combo(11810)->HasEditFocus());
    EXPECT_TRUE(f.frame->MoveFocusToNextInput());
    EXPECT_TRUE(f.combo(11811)->HasEditFocus());
    // The keys themselves: Tab from an input to the next, F2 to the viewer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(f.combo(11812)->HasEditFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(f.host.viewerShown, 1);
    f.frame->GetListCtrl()->setFocus();
    // With the focus in the list no search input is current: the call returns false and there is
    // no next one to go to.
    EXPECT_FALSE(f.frame->MoveFocusToNextInput());
}

TEST(StudyListFrame, CloseAsksTheHostAndKeepsTheSelectors)
{
    // Lives outside the block, so the settings can be examined after the frame and its helpers are
    // gone.
    _WORKLIST_PARAM_ kept;
    {
        Frame f;
        f.host.allowClose = false;
        // close() returns false when the close event is refused. The window stays and the studies
        // must not have been closed on the way.
        EXPECT_FALSE(f.frame->close());
        EXPECT_TRUE(f.frame->isVisible());
        EXPECT_EQ(f.host.studiesClosed, 0);
        // The application closing: no question.
        theGlobal().GetBusyState()->ClosingApplication = 1;
        EXPECT_TRUE(f.frame->close());
        // Still 1 from the refused attempt: although the host would refuse again, it was not
        // asked.
        EXPECT_EQ(f.host.closeChecks, 1);
        EXPECT_EQ(f.host.studiesClosed, 1);
        f.combo(11800)->SelectItem(3);
        // Selecting an item does not run the frame's handler by itself, so the command is sent as
        // the combo would send it.
        f.frame->onCommand(11800);
        f.frame.reset();
        // Copied after the frame is destroyed, so it includes whatever the frame stores while it
        // closes and goes away.
        kept = f.settings;
    }
    EXPECT_EQ(kept.SearchCond.DicomDir.CondIndex[0], 3);
    // The second row's selector was not touched and keeps its starting field 1.
    EXPECT_EQ(kept.SearchCond.DicomDir.CondIndex[1], 1);
}

TEST(StudyListRibbon, ElementsWidthsAndStartingTexts)
{
    // The widths below hold for a ratio of 1.25; the window need not be shown, since they are set
    // when the ribbon is built.
    Frame f(nullptr, false, 1.25f);
    for (int id : StudyListSearch::kSelectorIds)
        EXPECT_EQ(f.combo(id)->GetWidth(), 150);
    for (int id : StudyListSearch::kValueBoxIds) {
        EXPECT_EQ(f.combo(id)->GetWidth(), 187);
        EXPECT_EQ(f.combo(id)->GetEditText(), QStringLiteral("*"));
    }
    for (int id : {StudyListSearch::kStartDateId, StudyListSearch::kEndDateId}) {
        EXPECT_EQ(f.date(id)->GetWidth(), 100);
        EXPECT_EQ(f.date(id)->GetEditText(), QStringLiteral("*"));
    }
    EXPECT_EQ(f.combo(11800)->GetCurSel(), 0);
    EXPECT_EQ(f.combo(11801)->GetCurSel(), 1);
    EXPECT_EQ(f.combo(11802)->GetCurSel(), 4);
    // The order of this list is the order Tab follows: the three value boxes first, then the two
    // dates.
    std::vector<int> order;
    for (CMyRibbonBaseElement *e : f.frame->GetRibbonBuilder().InputFocusList())
        order.push_back(e->GetID());
    EXPECT_EQ(order, std::vector<int>({11810, 11811, 11812, 11821, 11822}));
    for (int id : {11000, 11010, 11823, 11824, 11825, 11830, 11831, 11832, 11851, 11865, 10350})
        EXPECT_NE(f.bar()->FindByID(id, false), nullptr) << id;
    for (int id : {11860, 11861})
        EXPECT_NE(f.bar()->FindByID(id, false, true), nullptr) << id;
}

TEST(StudyListRibbon, StoredSelectorsOutOfRangeShowNoField)
{
    ProcessObjectsScope objects;
    CStudyListRibbonBuilder builder;
    QWidget owner;
    // The least a ribbon bar asks of its host; without a command target nothing can be sent, which
    // building does not need.
    struct Host : RibbonHost {
        FrameKind RibbonFrameKind() const override { return FrameKind::StudyList; }
        platform::CommandTarget *RibbonCommandTarget() override { return nullptr; }
    } host;
    CMyRibbonBar bar(&host, true, &owner);
    RibbonImageStrips a, b, c;
    builder.SetRibbonBar(&bar);
    builder.SetPanelImagesA(&a);
    builder.SetPanelImagesB(&b);
    builder.SetPanelImagesC(&c);
    // -1 and 9 name no field and leave their combos without a selection, while the valid 2 beside
    // them is kept. A damaged setting costs its own row only.
    builder.SetSelectorFields({-1, 9, 2});
    ASSERT_TRUE(builder.Build());
    EXPECT_EQ(dynamic_cast<CMyRibbonComboBox *>(bar.FindByID(11800, false))->GetCurSel(), -1);
    EXPECT_EQ(dynamic_cast<CMyRibbonComboBox *>(bar.FindByID(11801, false))->GetCurSel(), -1);
    EXPECT_EQ(dynamic_cast<CMyRibbonComboBox *>(bar.FindByID(11802, false))->GetCurSel(), 2);
    // Not laid out: nothing to adjust yet.
    EXPECT_FALSE(builder.AdjustDateRowWidth());
    EXPECT_FALSE(builder.IsAdjusted());

    // Without a ribbon bar both calls return false instead of reaching for it.
    CStudyListRibbonBuilder unbuilt;
    EXPECT_FALSE(unbuilt.Build());
    EXPECT_FALSE(unbuilt.AdjustDateRowWidth());
}

// The pictures drawn one at a time when first shown are the strips' pictures, pixel for pixel.
TEST(StudyListRibbon, PicturesDrawnWhenShownAreTheStripsPictures)
{
    for (const char which : {'A', 'B', 'C', 'S'}) {
        SCOPED_TRACE(which);
        // The strip S has two pictures, the other three have twelve.
        const int count = which == 'S' ? 2 : 12;
        RibbonImageStrips pictures;
        pictures.smallSize = QSize(16, 16);
        pictures.largeSize = QSize(32, 32);
        // Sets up the pictures to be drawn on request; the strips below are drawn whole, so the
        // loop compares two ways to the same picture.
        CStudyListRibbonBuilder::SetPictures(pictures, which, true);
        const QImage small = CStudyListRibbonBuilder::Strip(which, 16);
        const QImage large = CStudyListRibbonBuilder::Strip(which, 32);
        for (int i = 0; i < count; ++i) {
            // Picture i starts at i times its width in the strip: picture 3 of the small one
            // covers x 48 to 63. The first mismatch ends the test.
            ASSERT_EQ(pictures.image(i, false), small.copy(i * 16, 0, 16, 16)) << i;
            ASSERT_EQ(pictures.image(i, true), large.copy(i * 32, 0, 32, 32)) << i;
        }
        // The first index past the end must be reported as absent.
        EXPECT_FALSE(pictures.hasImage(count, true));
    }
}

// Every button of the study list's ribbon that carries a picture, on a panel, in a group or
// hidden, shows one that reads at both strip sizes, each command its own; the tab row's Presets too.
TEST(StudyListRibbon, EveryCommandHasAPictureOfItsOwn)
{
    Frame f(nullptr, false);
    CMyRibbonCategory *category = f.bar()->GetActiveCategory();
    ASSERT_TRUE(category);
    // The elements come from three places: the category's own, its hidden ones, and the first
    // element of the tab row, which belongs to no panel.
    std::vector<CMyRibbonBaseElement *> elements = category->GetAllElements();
    for (CMyRibbonBaseElement *hidden : category->GetHiddenElements())
        elements.push_back(hidden);
    elements.push_back(f.bar()->GetTabElements().front().get());
    // Maps a picture's index to the commands that show it. A set counts a command once even when
    // several elements carry it.
    std::map<int, std::set<int>> commandsOfPicture;
    for (CMyRibbonBaseElement *e : elements) {
        const int index = e->GetImageIndex(false);
        // Labels, boxes and buttons without a picture are passed over; an index below 0 means
        // there is none.
        if (!dynamic_cast<CMyRibbonButton *>(e) || index < 0)
            continue;
        SCOPED_TRACE(e->GetID());
        ASSERT_TRUE(e->GetParentCategory());
        for (bool large : {false, true}) {
            // A category may have no large version of a picture, which is no failure; the small
            // one is required.
            if (large && !e->GetParentCategory()->GetImages().hasImage(index, true))
                continue;
            const QImage picture = e->GetParentCategory()->GetImages().image(index, large);
            ASSERT_FALSE(picture.isNull());
            // Counts the pixels with an alpha above 40 and wants more than a twentieth of the
            // area: for 16 x 16 that is more than 12 of 256. A blank or nearly blank picture
            // fails.
            int inked = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    inked += qAlpha(picture.pixel(x, y)) > 40 ? 1 : 0;
            EXPECT_GT(inked, picture.width() * picture.height() / 20) << large;
        }
        // The two calendar buttons pick one date each: one action.
        commandsOfPicture[index].insert(
            e->GetID() == StudyListSearch::kEndCalendarId ? StudyListSearch::kStartCalendarId : e->GetID());
    }
    // Exit, Viewer Window, Presets, the calendar, Search, Clear, Reset Search Condition, View.
    EXPECT_EQ(commandsOfPicture.size(), 8u);
    // One command for each picture: together with the count of 8 above, no two commands share one.
    for (const auto &[index, commands] : commandsOfPicture)
        EXPECT_EQ(commands.size(), 1u) << index;
}

TEST(StudyListRibbon, DateRowWidthsFollowTheQuickDateRow)
{
    // Half the difference, rounded towards zero, goes to each date: 7 adds 3 to both, and -5 takes
    // 2 from both. A difference of 1 or -1 has no half to share and goes to the end date alone.
    struct Case {
        int difference, start, end;
    } cases[] = {{7, 83, 83}, {6, 83, 83}, {1, 80, 81}, {0, 80, 80}, {-1, 80, 79}, {-5, 78, 78}, {-2, 79, 79}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.difference);
        // The first argument is the width of the quick date row, the second that of the date row,
        // the third the present width of a date edit.
        const auto widths = CStudyListRibbonBuilder::DateRowWidths(200 + c.difference, 200, 80);
        EXPECT_EQ(widths.start, c.start);
        EXPECT_EQ(widths.end, c.end);
    }
}

TEST(StudyListRibbon, DateRowAdjustedOnceAfterTheLayout)
{
    Frame f(nullptr, false);
    f.frame->resize(1280, 800);
    EXPECT_FALSE(f.frame->IsRibbonReady());
    // An attempt before the layout fails and does not count as the one adjustment, so the frame
    // can still make it later.
    EXPECT_FALSE(f.frame->GetRibbonBuilder().AdjustDateRowWidth());
    EXPECT_FALSE(f.frame->GetRibbonBuilder().IsAdjusted());
    // The first show lays the ribbon out and the frame fits the date row after it.
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame->IsRibbonReady(); }, 2000));
    ASSERT_TRUE(f.frame->GetRibbonBuilder().IsAdjusted());
    QApplication::processEvents();
    CMyRibbonBaseElement *quick = f.bar()->FindByID(StudyListSearch::kTodayId, true, true)->GetParentElement();
    CMyRibbonBaseElement *dates = f.date(StudyListSearch::kStartDateId)->GetParentElement();
    // An odd difference cannot be split evenly, so one pixel may remain between the two rows.
    EXPECT_LE(std::abs(quick->GetRect().width() - dates->GetRect().width()), 1);
    const int start = f.date(StudyListSearch::kStartDateId)->GetWidth();
    f.frame->resize(1000, 700);
    QApplication::processEvents();
    // A later resize must not adjust again, or the dates would drift from the width once found.
    EXPECT_EQ(f.date(StudyListSearch::kStartDateId)->GetWidth(), start);
}

TEST(StudyListEndToEnd, SearchOpenMarkOnThePydicomMedium)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The snapshot covers names, sizes, times and hashes of the medium, so searching, opening and
    // marking are all shown to write nothing there.
    const QStringList before = media::snapshot(medium());
    _USER_PARAM_ config;
    ViewerWindows viewer(&config);
    ASSERT_TRUE(viewer.Start());
    viewer.MainWindow()->resize(800, 600);
    viewer.MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.MainWindow()));
    // Declared after the viewer, whose manager it uses, and therefore destroyed before it.
    Frame f(&viewer.ViewerManager());
    f.host.loadIntoScreen0 = true;
    // Stands in for the application's wiring: when the host has loaded a study, the frame is told
    // its UID and sets the read mark.
    f.host.onStudyRead = [&](const QString &uid) { f.frame->NotifyStudyRead(uid); };
    // Started on the medium as the command line gives it: its folder is the user's, chosen.
    f.frame->ApplyStart(ResolveStudyListStart(medium() + QStringLiteral("/DICOMDIR"), f.frame->GetDeviceManager()));
    EXPECT_EQ(f.frame->GetDicomDirCtrl()->GetLocation(), medium());

    EXPECT_EQ(f.search({}), 6);
    // The second row searches by patient ID, and two studies carry this one.
    EXPECT_EQ(f.search({"", "77654033"}), 2);
    // Start and end are the same day and three studies are found, so both ends belong to the
    // range.
    EXPECT_EQ(f.search({}, "2003-05-05", "2003-05-05"), 3);
    EXPECT_EQ(f.search({"*Doe Peter"}), 4);
    // None of the searches above came back empty, so no box may have appeared.
    EXPECT_TRUE(f.boxes.calls.empty());

    ASSERT_EQ(f.search({}), 6);
    CMyDicomItemEx *brain = f.study(QStringLiteral("Brain-MRA"));
    ASSERT_NE(brain, nullptr);
    CMyTreeCtrl *tree = f.frame->GetListCtrl()->GetTreeCtrl();
    const QModelIndex row = f.frame->GetListCtrl()->IndexOf(brain);
    // The row may lie outside the visible part, where a click at its rectangle would miss, so it
    // is scrolled into view first.
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &dbl);
    // The event is handled before sendEvent returns, so the request is there at once; the loading
    // takes longer and is waited for below.
    EXPECT_EQ(f.host.openRequests, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.host.loadsDone == 1; }, 30000));
    CStudyManager *screen0 = viewer.ViewerManager().GetStudyManager(0);
    ASSERT_EQ(screen0->GetStudyCount(), 1);
    EXPECT_EQ(screen0->GetFirstStudy()->GetSeriesCount(), 3);
    EXPECT_EQ(screen0->GetFirstStudy()->GetInstanceCount(), 11);
    EXPECT_EQ(brain->readMark, 1);
    const QString shots = qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR");
    // The pictures are saved only when the environment names a folder for them. The window gets
    // its old size back afterwards, so the rest of the test runs the same either way.
    if (!shots.isEmpty()) {
        tree->expand(row);
        QApplication::processEvents();
        f.frame->grab().save(shots + QStringLiteral("/study_list_frame.png"));
        f.frame->resize(640, 480);
        QApplication::processEvents();
        f.frame->grab().save(shots + QStringLiteral("/study_list_frame_small.png"));
        f.frame->resize(1280, 800);
    }

    // A new search takes the mark from the viewer; the viewer's unread notice clears it.
    ASSERT_EQ(f.search({}), 6);
    // The search has replaced the entries, so the old pointer may not be used any more.
    brain = f.study(QStringLiteral("Brain-MRA"));
    EXPECT_EQ(brain->readMark, 1);
    EXPECT_EQ(f.study(QStringLiteral("Carotids"))->readMark, 0);
    f.frame->NotifyStudyUnread(brain->info.studyInstanceUid);
    EXPECT_EQ(brain->readMark, 0);
    // A UID that no listed study has must mark nothing; it is not an error.
    f.frame->NotifyStudyRead(QStringLiteral("1.2.3.no-such-study"));
    for (const auto &entry : f.frame->GetResults())
        EXPECT_EQ(entry->readMark, 0);
    // The frame goes first, so that the last snapshot would also show anything written while it
    // closes.
    f.frame.reset();
    EXPECT_EQ(media::snapshot(medium()), before);
}

TEST(StudyListFrame, CalendarButtonsSetTheirDate)
{
    Frame f;
    auto pick = [](const QDate &date) {
        // The command opens the calendar and comes back when it is done, so the pick has to be
        // queued beforehand and runs in the calendar's own event loop. The date is captured by
        // value, since the argument is gone by then.
        QTimer::singleShot(0, [date] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *calendar = qobject_cast<CMyCalendarDlg *>(w); calendar && calendar->isVisible()) {
                    // It opens on the edit's date.
                    EXPECT_EQ(calendar->Calendar()->selectedDate(), QDate(2024, 3, 10));
                    // Sends the signal that a click on a day would send, which ends the calendar
                    // with that date.
                    emit calendar->Calendar()->clicked(date);
                }
        });
    };
    // The start edit still shows "*", which is no date; the calendar then opens on the clock's
    // day, 10 March 2024, as the check in the lambda expects.
    pick(QDate(2003, 5, 5));
    f.frame->onCommand(StudyListSearch::kStartCalendarId);
    EXPECT_EQ(f.date(StudyListSearch::kStartDateId)->GetEditText(), QStringLiteral("2003-05-05"));
    // Gives the end edit the date the lambda looks for, since the same check runs for both
    // buttons.
    f.date(StudyListSearch::kEndDateId)->SetEditText(QStringLiteral("2024-03-10"));
    pick(QDate(2004, 1, 2));
    f.frame->onCommand(StudyListSearch::kEndCalendarId);
    EXPECT_EQ(f.date(StudyListSearch::kEndDateId)->GetEditText(), QStringLiteral("2004-01-02"));
    // The second calendar must set its own edit and leave the start date as picked before.
    EXPECT_EQ(f.date(StudyListSearch::kStartDateId)->GetEditText(), QStringLiteral("2003-05-05"));
}

TEST(StudyListFrame, ReadMarksArriveAsCopiesFromAnyThread)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f;
    ASSERT_EQ(f.search({}), 6);
    CMyDicomItemEx *carotids = f.study(QStringLiteral("Carotids"));
    ASSERT_NE(carotids, nullptr);
    {
        QString uid = carotids->info.studyInstanceUid;
        CMainFrameWorklist::PostStudyMark(f.frame.get(), uid, true);
        uid.fill(u'x'); // the sender's record is gone before the mark arrives
    }
    // The mark is posted and not set at once, so the event loop has to run before it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return carotids->readMark == 1; }, 2000));
    // The UID is copied into the lambda on this thread, so the other thread does not touch the
    // list's entry.
    std::thread loader(
        [&, uid = carotids->info.studyInstanceUid] { CMainFrameWorklist::PostStudyMark(f.frame.get(), uid, false); });
    // After the join the post has surely been made, and the wait below is for its delivery alone.
    loader.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return carotids->readMark == 0; }, 2000));
    // No record travels as a pointer.
    EXPECT_EQ(platform::sendMessage(f.frame.get(), {CMainFrameWorklist::kMsgStudyRead, 0, 0}), 0);
    // A frame closed before the mark arrives drops it.
    CMainFrameWorklist::PostStudyMark(f.frame.get(), carotids->info.studyInstanceUid, true);
    // The mark is still in the queue when its frame is destroyed; running the events then must
    // find no receiver and not touch the freed frame.
    f.frame.reset();
    QApplication::processEvents();
}

TEST(StudyListFrame, CommandsReachTheirActions)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f;
    f.frame->onCommand(10350);
    EXPECT_EQ(f.host.presetsShown, 1);
    f.frame->onCommand(11865);
    // Nothing has been searched yet, so the view command has no selected study to show.
    EXPECT_EQ(texts(f.boxes), QStringList({"No selected item."}));

    // Both rows must match: the name pattern and the patient ID narrow the list to four studies.
    ASSERT_EQ(f.search({"Doe*", "98890234"}), 4);
    // A field another row searches puts the selector back.
    f.combo(11800)->SelectItem(1);
    // Field 1 is already searched by the second row. The handler finds the clash and sets this
    // selector back to 0, so no two rows search the same field.
    f.frame->onCommand(11800);
    EXPECT_EQ(f.combo(11800)->GetCurSel(), 0);
    // Resets the conditions alone, while kClearId below empties the list and the results as well
    // and puts the boxes back to "*".
    f.frame->onCommand(StudyListSearch::kResetId);
    EXPECT_EQ(f.combo(11800)->GetCurSel(), 0);
    EXPECT_EQ(f.combo(11810)->GetEditText(), QStringLiteral("*"));
    EXPECT_TRUE(f.combo(11810)->GetCount() == 0); // histories emptied
    EXPECT_EQ(f.studies(), 4);                    // the list stays
    f.combo(11811)->SetEditText(QStringLiteral("77654033"));
    f.frame->onCommand(StudyListSearch::kClearId);
    EXPECT_EQ(f.studies(), 0);
    EXPECT_TRUE(f.frame->GetResults().empty());
    EXPECT_EQ(f.combo(11811)->GetEditText(), QStringLiteral("*"));

    // Typing into a value box ends in a search; Exit closes the window after the command.
    f.combo(11811)->SetEditText(QStringLiteral("77654033"));
    // This is the command that the value box sends when its text is finished, and it starts a
    // search without the "Search" button.
    f.frame->onCommand(11811);
    EXPECT_TRUE(f.settle());
    EXPECT_EQ(f.studies(), 2);
    f.frame->onCommand(11000);
    // The window is still there when the command returns: the close is put off until the handler
    // has ended, so the frame is not closed from within a call of its own ribbon.
    EXPECT_TRUE(f.frame->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.frame->isVisible(); }, 2000));
}

TEST(StudyListFrame, ContextMenuAndCopyOfTheSelection)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f;
    ASSERT_EQ(f.search({}), 6);
    // Without a selection there is nothing to copy, so no menu comes up and the copy ends with 0.
    EXPECT_FALSE(f.frame->ShowStudyListMenu(QPoint(100, 100)));
    EXPECT_EQ(f.frame->CopySelectedImages(), 0);

    CMyDicomItemEx *carotids = f.study(QStringLiteral("Carotids"));
    CMyTreeCtrl *tree = f.frame->GetListCtrl()->GetTreeCtrl();
    const QModelIndex row = f.frame->GetListCtrl()->IndexOf(carotids);
    const QPoint at = tree->visualRect(row).center();
    // Press and release are sent as a pair to make a real selection through the tree. On the
    // release no button is held any more, so its button state is empty.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(tree->viewport(), &e);
    }
    ASSERT_EQ(carotids->selected, 1);
    ASSERT_TRUE(f.frame->ShowStudyListMenu(QPoint(100, 100)));
    // The menu is found through the manager, because ShowStudyListMenu returns while it is still
    // open.
    CMyPopupMenu *menu = GetMyContextMenuManager().ActivePopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(CMyPopupMenu::CommandId(menu->actions()[0]), 12145);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy Selected Image(s) to ..."));
    menu->close();

    QTemporaryDir out;
    // Takes the place of the folder dialog, which would wait for a user; the scripted IDOK answers
    // the box that the copy shows.
    f.frame->SetCopyFolderChooser([&] { return out.path(); });
    f.boxes.answers = {platform::IDOK};
    f.frame->onCommand(12145);
    // The files keep their path below the medium's folder, so images of equal name in different
    // series cannot overwrite each other. The DICOMDIR itself is not copied.
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("98892003/MR1/15820"))));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("98892003/MR2/15970"))));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("DICOMDIR"))));
    ASSERT_FALSE(f.boxes.calls.empty());
    EXPECT_TRUE(f.boxes.calls.back().text.contains(QStringLiteral("image(s) copied to")))
        << f.boxes.calls.back().text.toStdString();
}

TEST(StudyListFrame, AMediumTakenOutSinceTheSearchOpensNothing)
{
    QTemporaryDir dir;
    const QString medium = dir.filePath(QStringLiteral("CD"));
    // One series of two images; the returned list holds their two paths, so a failed write ends
    // the test here.
    ASSERT_EQ(media::makeStudyMedium(medium, "Gone^Jane", 1, 2).size(), 2);
    Frame f;
    f.frame->GetDicomDirCtrl()->SetLocation(medium);
    ASSERT_EQ(f.search({}), 1);
    f.frame->GetListCtrl()->SelectItem(f.frame->GetListCtrl()->GetItems().front(), 0);
    // Removed after the selection: the list still names the study while its files are gone, so
    // opening has to look at the medium again.
    ASSERT_TRUE(QDir(medium).removeRecursively());
    EXPECT_EQ(f.frame->OpenSelectedStudies(), 0);
    EXPECT_EQ(texts(f.boxes), QStringList({"Study not found."}));
    // The refusal comes before anything reaches the host or the viewer's file list.
    EXPECT_EQ(f.host.openRequests, 0);
    EXPECT_TRUE(f.host.ViewerManager().GetFileList().isEmpty());
    EXPECT_EQ(f.studies(), 1); // the list stays as it was
}

TEST(StudyListFrame, RelayHostRunsTheOpenRequestAfterTheHandler)
{
    CMyViewerManager viewer;
    StudyListRelayHost host(viewer);
    // With no callback set for it the host lets the window close.
    EXPECT_TRUE(host.CanClose());
    int opened = 0;
    host.openPendingFiles = [&] { ++opened; };
    host.RequestOpenPendingFiles();
    // The request is queued. It runs once control is back in the event loop, when the handler that
    // made it has finished.
    EXPECT_EQ(opened, 0);
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(&host.ViewerManager(), &viewer);
}

TEST(StudyListFrame, StartFromTheCommandLine)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    media::ImageSpec image;
    image.path = QStringLiteral("IMG1");
    ASSERT_TRUE(media::writeImage(folder, image));
    // The name is in small letters and the file is empty: the start looks at the name in any case
    // and does not read the content.
    QFile dicomDir(folder + QStringLiteral("/dicomdir"));
    ASSERT_TRUE(dicomDir.open(QIODevice::WriteOnly));
    dicomDir.close();
    // A service without volumes, so the fallback to a removable medium finds nothing, whatever is
    // plugged into the machine.
    platform::ScriptedVolumeService volumes;
    CDeviceManager drives(&volumes);
    drives.Refresh();
    // A folder, or the DICOMDIR in it, gives the folder; an image gives a file to show and no
    // folder; a missing path and no argument give neither.
    struct Case {
        QString argument;
        QString userFolder, dicomFile;
    } cases[] = {
        {folder, folder, {}},
        {folder + QStringLiteral("/dicomdir"), folder, {}},
        {folder + QStringLiteral("/IMG1"), {}, folder + QStringLiteral("/IMG1")},
        {folder + QStringLiteral("/missing"), {}, {}},
        {{}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const StudyListStart start = ResolveStudyListStart(c.argument, drives);
        EXPECT_EQ(start.userFolder, c.userFolder);
        EXPECT_EQ(start.dicomFile, c.dicomFile);
        // No removable medium with a DICOMDIR is mounted here.
        EXPECT_TRUE(start.location.isEmpty());
    }
    Frame f(nullptr, false);
    f.frame->ApplyStart(ResolveStudyListStart(folder, drives));
    EXPECT_EQ(f.frame->GetDicomDirCtrl()->GetLocation(), folder);
    // A folder chosen by path belongs to no drive entry, so it is added at the end of the combo
    // with " * " in front.
    EXPECT_EQ(f.frame->GetDicomDirCtrl()->GetDriveComboItems().last(), QStringLiteral(" * ") + folder);
}

TEST(DriveList, TheFrameListsTheVolumesAtCreationAndOnRefresh)
{
    QTemporaryDir usb, disk;
    platform::ScriptedVolumeService volumes;
    auto volume = [](const QString &root, const QString &name, platform::VolumeInfo::Media media,
                     platform::VolumeInfo::Bus bus) {
        platform::VolumeInfo v;
        v.rootPath = root;
        v.name = name;
        v.fileSystemType = QStringLiteral("ext4");
        v.media = media;
        v.bus = bus;
        v.bytesAvailable = 1000;
        v.bytesTotal = 4000;
        v.bytesFree = 1010;
        return v;
    };
    volumes.volumes = {volume(disk.path(), {}, platform::VolumeInfo::Media::Fixed, platform::VolumeInfo::Bus::Ata)};
    ProcessObjectsScope objects;
    StudyListHostDouble host;
    _WORKLIST_PARAM_ settings;
    // The manager gets the service directly and is handed to the frame, so the frame lists these
    // volumes and not the machine's.
    CDeviceManager drives(&volumes);
    CMainFrameWorklist frame(&host, &settings, nullptr, &drives);
    ASSERT_TRUE(frame.Create());
    const QString browse = QStringLiteral("Browse For Location...");
    EXPECT_EQ(frame.GetDicomDirCtrl()->GetDriveComboItems(), QStringList({"(" + disk.path() + ")", browse}));
    // The service is changed after Create; the frame does not notice by itself and shows the stick
    // after the refresh command.
    volumes.volumes.push_back(volume(usb.path(), QStringLiteral("STICK"), platform::VolumeInfo::Media::Removable,
                                     platform::VolumeInfo::Bus::Usb));
    frame.GetDicomDirCtrl()->onCommand(CMyDicomDirCtrl::kRefreshDriveListId);
    // The new drive takes its place in the service's order, and the entry for browsing stays last.
    EXPECT_EQ(frame.GetDicomDirCtrl()->GetDriveComboItems(),
              QStringList({"(" + disk.path() + ")", "STICK (" + usb.path() + ")", browse}));
}

// A left click at a point of a widget, as the mouse gives it.
void click(QWidget *widget, QPoint at)
{
    // Press and release are separate, since the ribbon's buttons act on the pair; events are then
    // run so that posted commands are carried out before the caller looks.
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// The first thing a user does: open the study list and click "Search". The date edits start
// from the search period of the study-list options ("All": "*" in both), and an edit left
// empty, which shows its mask, counts as "*".
TEST(StudyListFrame, AFreshWindowsSearchListsTheMedium)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f;
    for (int id : {StudyListSearch::kStartDateId, StudyListSearch::kEndDateId}) {
        ASSERT_NE(f.date(id)->EditWindow(), nullptr);
        EXPECT_EQ(f.date(id)->EditWindow()->text(), QStringLiteral("*"));
    }
    CMyRibbonBaseElement *search = f.bar()->FindByID(StudyListSearch::kSearchId, false);
    ASSERT_NE(search, nullptr);
    const QRect face = search->GetRect();
    // The click goes into the upper quarter of the button, across its middle.
    click(f.bar(), QPoint(face.center().x(), face.top() + face.height() / 4));
    EXPECT_TRUE(f.settle());
    EXPECT_EQ(f.studies(), 6);
    EXPECT_TRUE(f.boxes.calls.empty()) << qPrintable(texts(f.boxes).join(u'|'));

    // The user empties both edits: they show their mask, and the search still takes all.
    for (int id : {StudyListSearch::kStartDateId, StudyListSearch::kEndDateId}) {
        CMyRibbonRichDttmEditCtrl *edit = f.date(id)->EditWindow();
        edit->setFocus();
        edit->selectAll();
        // Deleting the selected text leaves the edit empty; moving the focus away afterwards is
        // what makes it show its mask.
        QTest::keyClick(edit, Qt::Key_Backspace);
        f.frame->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(edit->text(), QStringLiteral("YYYY-MM-DD"));
    }
    // Empties the list first, so the six studies counted below can come only from the second
    // search.
    f.frame->ClearStudyList(0);
    click(f.bar(), QPoint(face.center().x(), face.top() + face.height() / 4));
    EXPECT_TRUE(f.settle());
    EXPECT_EQ(f.studies(), 6);
    EXPECT_TRUE(f.boxes.calls.empty()) << qPrintable(texts(f.boxes).join(u'|'));
}

// The program's first search waits for the window's first paint on the screen. A display asks
// the window to update before it has put it on the screen, and that request paints nothing:
// the search must not start on it.
TEST(StudyListFrame, TheFirstSearchStartsAfterTheWindowHasPainted)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f(nullptr, false);
    struct PaintWatch : QObject {
        CMainFrameWorklist *frame = nullptr;
        bool painted = false, searchBeforePaint = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The filter sees the paint event before the frame does, and it looks only at the
            // first one. Returning false lets the event go on to the frame.
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                // Results count as well as a running search, since a quick search could have
                // started and ended before the paint.
                searchBeforePaint = frame->IsSearching() || !frame->GetResults().empty();
            }
            return false;
        }
    } watch;
    watch.frame = f.frame.get();
    f.frame->installEventFilter(&watch);
    f.frame->resize(1280, 800);
    f.frame->show();
    // Sent by hand right after show, to stand for the early request of the display whatever
    // platform the test runs on.
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(f.frame.get(), &request);
    f.frame->SearchAfterFirstPaint();
    // The call just arms the search; nothing may have started when it returns.
    EXPECT_FALSE(f.frame->IsSearching());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.painted; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.studies() == 6 && !f.frame->IsSearching(); }, 20000));
    EXPECT_FALSE(watch.searchBeforePaint);
}

TEST(StudyListFrame, DatesStartFromTheSearchPeriod)
{
    // The clock stands on 10 March 2024; period 1 is "1 Year".
    Frame f(nullptr, true, -1.0f, 1);
    // One year back from the clock's day, with month and day kept; the end is the clock's day
    // itself.
    EXPECT_EQ(f.date(StudyListSearch::kStartDateId)->EditWindow()->text(), QStringLiteral("2023-03-10"));
    EXPECT_EQ(f.date(StudyListSearch::kEndDateId)->EditWindow()->text(), QStringLiteral("2024-03-10"));
}

// The drive list's choice is searched at once; "Refresh Drive List" keeps it.
TEST(StudyListFrame, AChosenLocationIsListedAtOnceAndRefreshKeepsIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedFolderChooser chooser;
    Frame f;
    CMyDicomDirCtrl *control = f.frame->GetDicomDirCtrl();
    // Takes away the location set by the helper, so that the studies below can come from the
    // chosen folder alone.
    control->SetLocation(QString());
    chooser.answers = {medium()};
    // The position depends on how many volumes stand before the entry, so it is looked up by its
    // text.
    const int browse = int(control->GetDriveComboItems().indexOf(QStringLiteral("Browse For Location...")));
    ASSERT_GE(browse, 0);
    control->OnDriveComboChoice(browse);
    EXPECT_TRUE(f.settle());
    EXPECT_EQ(f.studies(), 6) << "listed without a second click on Search";
    control->onCommand(CMyDicomDirCtrl::kRefreshDriveListId);
    EXPECT_EQ(control->GetLocation(), medium());
    // Refreshing builds the combo anew, so the selection is read by text: it must again be the
    // chosen folder.
    EXPECT_EQ(control->GetDriveComboItems().value(control->GetDriveCombo()->GetCurSel()),
              QStringLiteral(" * ") + medium());
    EXPECT_EQ(f.search({}), 6);
}

// One caption bar: the window manager draws none, the ribbon's buttons work, and both the
// ribbon's close button and the window manager's close run the study list's close check.
TEST(StudyListFrame, CaptionButtonsAndTheWindowManagersCloseRunTheCloseCheck)
{
    Frame f;
    EXPECT_TRUE(f.frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_TRUE(f.bar()->ReplacesCaption());
    // The caption buttons are addressed by position: 2 is the close button, and 0, used at the
    // end, minimises.
    const QRect close = f.bar()->CaptionButton(2).GetRect();
    ASSERT_FALSE(close.isEmpty());

    f.host.allowClose = false;
    QTest::mouseMove(f.bar(), close.center());
    click(f.bar(), close.center());
    EXPECT_EQ(f.host.closeChecks, 1);
    EXPECT_TRUE(f.frame->isVisible()) << "refused: the frame stays";
    // Closing the native window takes another way into the frame than the ribbon's button, and it
    // must end in the same check.
    f.frame->windowHandle()->close(); // what the window manager's close asks
    QApplication::processEvents();
    EXPECT_EQ(f.host.closeChecks, 2);
    EXPECT_TRUE(f.frame->isVisible());
    // Two refusals so far, and the studies are still open; they are closed only once the host has
    // agreed.
    EXPECT_EQ(f.host.studiesClosed, 0);

    f.host.allowClose = true;
    QTest::mouseMove(f.bar(), close.center());
    click(f.bar(), close.center());
    EXPECT_EQ(f.host.closeChecks, 3);
    EXPECT_EQ(f.host.studiesClosed, 1);
    EXPECT_FALSE(f.frame->isVisible());

    // Minimise through the ribbon's own button.
    f.frame->show();
    // Closing has hidden the frame and not destroyed it, so it can be shown again for the last
    // part.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    const QRect minimise = f.bar()->CaptionButton(0).GetRect();
    QTest::mouseMove(f.bar(), minimise.center());
    click(f.bar(), minimise.center());
    EXPECT_TRUE(f.frame->isMinimized());
}

// Columns take the width of their texts at the first fill; the widths the user gives stay.
TEST(StudyListFrame, ColumnsTakeTheirTextsWidthAtTheFirstFill)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Frame f;
    CMyDcmDirListCtrl *list = f.frame->GetListCtrl();
    CMyHeaderCtrl *header = list->GetHeaderCtrl();
    // The first fill sets the widths, so they are measured after this search.
    ASSERT_EQ(f.search({}), 6);
    const platform::TextMeasurer &measure = platform::QtTextMeasurer::instance();
    const platform::Font font = list->ListRegularFont().toFont();
    // Column 0 is left out of the comparison; the others must fit both their longest study text
    // and their heading.
    for (int column = 1; column < list->GetColumnCount(0); ++column) {
        int widest = 0;
        for (const auto &entry : f.frame->GetResults())
            if (entry->level == CMyDicomItemEx::LevelStudy)
                widest
                    = std::max(widest,
                               int(std::ceil(measure.advance(font, CMyDcmDirListCtrl::FieldText(*entry, 0, column)))));
        // The row draws its text inset by the column margin on the left and 2 on the right.
        EXPECT_GE(header->sectionSize(column), widest + list->GetColumnTextMargin() + 2) << column;
        EXPECT_GE(header->sectionSize(column),
                  QFontMetrics(header->font()).horizontalAdvance(list->GetColumnDefinition(0, column).name))
            << column;
    }
    // 333 stands for a width dragged by the user. Neither a direct update nor the fill of a new
    // search may replace it.
    header->resizeSection(1, 333);
    list->UpdateColumnWidths();
    ASSERT_EQ(f.search({}), 6);
    EXPECT_EQ(header->sectionSize(1), 333);
}

namespace {

// A frame on a crafted medium of `images` image records.
struct BigMedium {
    // Writes the DICOMDIR at once into a folder that is deleted with the object. Declare it before
    // the Frame that reads it, so the file outlives the frame.
    explicit BigMedium(int images)
    {
        EXPECT_TRUE(dir.isValid());
        size = media::writeFlatDicomDir(dicomDir(), images);
        EXPECT_GT(size, 0);
    }
    QString dicomDir() const { return dir.filePath(QStringLiteral("DICOMDIR")); }
    QTemporaryDir dir;
    qint64 size = 0;
};

// Counts what has arrived so far, so it can also be asked while a search is running and the number
// is still growing.
int imagesListed(const CMainFrameWorklist &frame)
{
    int count = 0;
    for (const auto &entry : frame.GetResults())
        count += entry->level == CMyDicomItemEx::LevelImage;
    return count;
}

} // namespace

// The read runs beside the window: Search returns at once, events keep coming, the status bar
// shows the read's progress and a "Stop" pane, and a click on "Stop" ends the read keeping
// what was listed, without "Study not found.".
TEST(StudyListSearchWorker, TheWindowGoesOnAndStopKeepsWhatWasListed)
{
    // Large enough that the read takes a while and can be watched and stopped.
    BigMedium medium(200000);
    Frame f;
    f.frame->GetDicomDirCtrl()->SetLocation(medium.dir.path());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // 1 means that the search was started; its results come later through the event loop.
    ASSERT_EQ(f.frame->SearchDicomDir(), 1);
    ASSERT_TRUE(f.frame->IsSearching());
    CMyRibbonStatusBar *status = f.frame->GetStatusBar();
    ASSERT_NE(status->FindElement(RibbonProgressHost::kListProgressId), nullptr);
    CMyRibbonBaseElement *stop = status->FindElement(RibbonProgressHost::kListStopId);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetText(), QStringLiteral("Stop"));
    // Also ends when the search is over, so a very fast read does not leave the test waiting for
    // the full time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return imagesListed(*f.frame) > 0 || !f.frame->IsSearching(); }, 20000));
    EXPECT_GT(ticks, 0) << "the event loop ran while the medium was read";
    QApplication::processEvents();
    // A read that has already finished has removed its "Stop" pane, and there is nothing to click.
    if (f.frame->IsSearching()) {
        // Looked up again and not kept from before, because events have run since and the status
        // bar may have changed its elements.
        stop = status->FindElement(RibbonProgressHost::kListStopId);
        ASSERT_NE(stop, nullptr);
        click(status, stop->GetRect().center());
    }
    ASSERT_TRUE(f.settle());
    // Both panes belong to the running search and must go with it, stopped or not.
    EXPECT_EQ(status->FindElement(RibbonProgressHost::kListProgressId), nullptr);
    EXPECT_EQ(status->FindElement(RibbonProgressHost::kListStopId), nullptr);
    EXPECT_TRUE(f.boxes.calls.empty()) << qPrintable(texts(f.boxes).join(u'|'));
    // What was listed is whole: the study with its series, every image under it, and counted.
    ASSERT_GE(f.frame->GetResults().size(), 2u);
    const CMyDicomItemEx &study = *f.frame->GetResults().front();
    // The study's image count has to be that of the images actually listed, not the 200,000 of the
    // medium.
    EXPECT_EQ(study.info.relatedInstances, QString::number(imagesListed(*f.frame)));
    // Results and list must agree entry for entry in number, so no image was read without reaching
    // the list.
    EXPECT_EQ(int(f.frame->GetListCtrl()->GetItems().size()), int(f.frame->GetResults().size()));
}

// A new Search while one runs ends the first: the list holds the second's studies once.
TEST(StudyListSearchWorker, ANewSearchEndsTheRunningOne)
{
    ZAVRIX_REQUIRE_PYDICOM();
    BigMedium big(100000);
    Frame f;
    f.frame->GetDicomDirCtrl()->SetLocation(big.dir.path());
    ASSERT_EQ(f.frame->SearchDicomDir(), 1);
    // Changed while the first search is still reading; the running one must not go over to the new
    // medium or mix its images in.
    f.frame->GetDicomDirCtrl()->SetLocation(medium());
    EXPECT_EQ(f.search({}), 6);
    for (const auto &entry : f.frame->GetResults())
        EXPECT_NE(entry->info.patientName, QStringLiteral("CRAFTED PATIENT"));
    // Clear during a read ends it too.
    f.frame->GetDicomDirCtrl()->SetLocation(big.dir.path());
    ASSERT_EQ(f.frame->SearchDicomDir(), 1);
    f.frame->onCommand(StudyListSearch::kClearId);
    // Checked without a wait: when Clear returns the search has already ended.
    EXPECT_FALSE(f.frame->IsSearching());
    EXPECT_TRUE(f.frame->GetResults().empty());
    EXPECT_EQ(f.studies(), 0);
}

// The list of a search that has read its medium is sorted and fitted in steps; a search, a
// Clear or a close before its last step ends it: no row of it stays and nothing is told of it.
TEST(StudyListSearchWorker, WhatComesWhileTheListIsSortedEndsItsEnd)
{
    ZAVRIX_REQUIRE_PYDICOM();
    BigMedium big(2000);
    // 0 starts a new search, 1 clears and 2 closes the window, each with a frame of its own.
    for (const int what : {0, 1, 2}) {
        SCOPED_TRACE(what);
        Frame f;
        int finished = 0;
        QObject::connect(f.frame.get(), &CMainFrameWorklist::searchFinished, [&finished] { ++finished; });
        f.frame->GetDicomDirCtrl()->SetLocation(big.dir.path());
        ASSERT_EQ(f.frame->SearchDicomDir(), 1);
        CMyDcmDirListCtrl *list = f.frame->GetListCtrl();
        QElapsedTimer waited;
        waited.start();
        // Runs the events in small turns and looks after each one, since the stage between the end
        // of the read and the complete list is short. The time limit keeps a failure from hanging.
        while (f.frame->IsSearching() && !list->IsFinishingFill() && waited.elapsed() < 20000)
            QApplication::processEvents();
        ASSERT_TRUE(list->IsFinishingFill());
        EXPECT_TRUE(f.frame->IsSearching()) << "until the list is complete";
        if (what == 0) {
            f.frame->GetDicomDirCtrl()->SetLocation(medium());
            EXPECT_EQ(f.search({}), 6);
            // The signal came once, for the second search; the one that was cut off does not
            // report an end.
            EXPECT_EQ(finished, 1);
            for (const CMyDicomItemEx *entry : list->GetItems())
                EXPECT_NE(entry->info.patientName, QStringLiteral("CRAFTED PATIENT"));
        } else if (what == 1) {
            f.frame->onCommand(StudyListSearch::kClearId);
            EXPECT_FALSE(f.frame->IsSearching());
            EXPECT_TRUE(list->GetItems().empty());
            EXPECT_FALSE(list->IsFinishingFill());
        } else {
            EXPECT_TRUE(f.frame->close());
            EXPECT_FALSE(f.frame->IsSearching());
        }
        // Leaves time for steps of the old list that might still be queued, so that a late signal
        // or message would be seen below.
        QTest::qWait(50);
        EXPECT_EQ(finished, what == 0 ? 1 : 0);
        EXPECT_TRUE(f.boxes.calls.empty()) << qPrintable(texts(f.boxes).join(u'|'));
    }
}

// Closing the study list during a read ends the read with it.
TEST(StudyListSearchWorker, ClosingDuringTheRead)
{
    BigMedium medium(200000);
    Frame f;
    f.frame->GetDicomDirCtrl()->SetLocation(medium.dir.path());
    ASSERT_EQ(f.frame->SearchDicomDir(), 1);
    // Waits until images have arrived, so the close falls into a read that is really under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return imagesListed(*f.frame) > 0; }, 20000));
    EXPECT_TRUE(f.frame->close());
    // close() ends the search before it returns.
    EXPECT_FALSE(f.frame->IsSearching());
    f.frame.reset();
    // Delivers what the worker may have posted before it ended, now that the frame is gone.
    QApplication::processEvents();
}

// A DICOMDIR that fails half-way, or whose medium goes during the read: what was read stays
// listed and the failure is told once.
TEST(StudyListSearchWorker, AFailureHalfWayIsToldOnceAndKeepsTheList)
{
    {
        SCOPED_TRACE("cut");
        BigMedium medium(2000);
        // The image records follow one another at much the same length, so half of the file holds
        // about half of the 2,000 images.
        ASSERT_TRUE(QFile::resize(medium.dicomDir(), medium.size / 2));
        Frame f;
        f.frame->GetDicomDirCtrl()->SetLocation(medium.dir.path());
        EXPECT_EQ(f.search({}), 1);
        const int listed = imagesListed(*f.frame);
        EXPECT_GT(listed, 900); // about half of the 2,000
        EXPECT_LT(listed, 1100);
        // One box for the whole search: the failure must not be told for each piece, nor followed
        // by "Study not found.".
        ASSERT_EQ(f.boxes.calls.size(), 1u) << qPrintable(texts(f.boxes).join(u'|'));
        EXPECT_TRUE(f.boxes.calls[0].text.startsWith(QStringLiteral("The DICOMDIR could not be read to its end.\n")));
        EXPECT_TRUE(f.boxes.calls[0].text.contains(medium.dicomDir()));
    }
    {
        SCOPED_TRACE("medium taken out during the read");
        BigMedium medium(300000);
        Frame f;
        f.frame->GetDicomDirCtrl()->SetLocation(medium.dir.path());
        ASSERT_EQ(f.frame->SearchDicomDir(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return imagesListed(*f.frame) > 0 || !f.frame->IsSearching(); }, 20000));
        // Noted before the file is cut, since the read may end at any time.
        const bool during = f.frame->IsSearching();
        // Cutting the open file to 4,096 bytes has the effect of a medium that goes away: the
        // records still to be read are no longer there.
        ASSERT_TRUE(QFile::resize(medium.dicomDir(), 4096));
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.studies(), 1);
        // A message is required only if the read was still running and did not get all the images;
        // a read that had finished before the cut has nothing to report.
        if (during && imagesListed(*f.frame) < 300000) {
            ASSERT_EQ(f.boxes.calls.size(), 1u) << qPrintable(texts(f.boxes).join(u'|'));
            EXPECT_TRUE(f.boxes.calls[0].text.contains(medium.dicomDir()));
        }
    }
}

// Started on a path, the program shows it in the viewer, in front of the list: the list's first
// search, finding no study where it looks, says nothing (its notice once took the place of the
// viewer's own at start). A search the user asks for later says it as always.
TEST(StudyListFrame, AQuietFirstSearchSaysNothingOfNoStudy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const struct {
        const char *name;
        bool quiet;
        QStringList said;
    } cases[] = {
        {"started on a path the viewer shows", true, {}},
        {"started without one", false, {"Study not found."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.frame->GetDicomDirCtrl()->SetLocation(empty.path());
        // Set up before the search is asked for, so the signal cannot be missed.
        QSignalSpy finished(f.frame.get(), &CMainFrameWorklist::searchFinished);
        f.frame->SearchAfterFirstPaint(c.quiet);
        // Waits for the signal and not for the end of searching: the search starts after the first
        // paint, and until then the frame is not searching either, so settle() could return too
        // early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
        EXPECT_EQ(f.studies(), 0);
        EXPECT_EQ(texts(f.boxes), c.said);
        f.boxes.calls.clear();
        // The quiet holds for that one search: the same empty folder searched again gives the
        // notice in both cases.
        EXPECT_EQ(f.search({}), 0);
        EXPECT_EQ(texts(f.boxes), QStringList({"Study not found."}));
    }
}
