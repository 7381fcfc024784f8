// The study list's search without its window: condition rows, histories, date bounds,
// quick ranges on a scripted clock, the refusals and their texts, and searches of
// pydicom's medium and of media made here.
#include "frames/studylist/study_list_search.h"

// Qt
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>

#include "app/date_time_format.h"
#include "dicomdir_media.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "platform/clock.h"
#include "platform/message_box_service.h"
#include "test_data.h"

namespace {

using platform::ScriptedMessageBoxService;

// The memory probe answers in bytes. A search goes ahead at 200 * kMiB = 209715200 bytes and is
// refused at one byte less, so the tests write their amounts in this unit.
constexpr std::uint64_t kMiB = 1048576;

QString medium()
{
    return testdata::pydicomFile(QStringLiteral("dicomdirtests"));
}

// Entries of other levels in the same list do not count. A result is therefore judged by its
// studies, whatever else the search puts beside them.
int studyCount(const DicomItemList &entries)
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const auto &e) { return e->level == CMyDicomItemEx::LevelStudy; }));
}

// What every search test starts from: the settings' conditions, a clock on 10 March 2024,
// 15:30, and the list the searches fill.
struct Env {
    // The clock stands still until a test advances it, which lets the expected dates be written as
    // literals. The afternoon hour matters too: nine hours on from 15:30 is 00:30 the next day.
    Env()
    {
        InitDateTimeFormats();
        clock.setCurrentDateTime(QDateTime(QDate(2024, 3, 10), QTime(15, 30)));
    }

    // A search of pydicom's medium with the rows' texts (empty: leave the row at "*")
    // and the two date texts; the number of studies listed.
    int searchMedium(StudyListSearch &search, const QStringList &rowTexts, const QString &start, const QString &end)
    {
        // Rows past the end of rowTexts are not touched either, so an empty list searches by the
        // dates alone.
        for (int row = 0; row < rowTexts.size(); ++row)
            if (!rowTexts[row].isEmpty())
                search.SetValueText(row, rowTexts[row]);
        search.SetDateText(StudyListSearch::kStartDateId, start);
        search.SetDateText(StudyListSearch::kEndDateId, end);
        DicomDirReader reader;
        reader.SetLocation(medium());
        // EXPECT rather than ASSERT: GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns an int.
        EXPECT_EQ(search.SearchDicomDir(reader, results), 1);
        return studyCount(results);
    }

    // The search works on this record itself: selectors and histories it stores show up here.
    // Declare Env before the search so that the record outlives it. Several searches made from one
    // Env share the histories.
    _SEARCH_COND_INFO_ conditions;
    platform::ManualClock clock;
    DicomItemList results;
};

} // namespace

// A field belongs to one row at a time. Choosing it in a second row is refused with 0, and that
// row keeps its selector and its text.
TEST(StudyListSearch, RowsChooseTheirFieldsOnce)
{
    Env env;
    StudyListSearch search(env.conditions, env.clock);
    EXPECT_EQ(search.Selector(0), StudyListSearch::PatientName);
    EXPECT_EQ(search.Selector(1), StudyListSearch::PatientId);
    EXPECT_EQ(search.Selector(2), StudyListSearch::AccessionNumber);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(search.ValueBoxOf(row).text, QStringLiteral("*"));

    // Patient Sex in the second row: a fixed choice that does not search by itself.
    EXPECT_EQ(search.UpdateConditionValueBox(11801, StudyListSearch::PatientSex), 1);
    // Selector ids follow the rows: 11800 is row 0 and 11801 is row 1, so the call above changed
    // the second box.
    const StudyListSearch::ValueBox &sex = search.ValueBoxOf(1);
    EXPECT_TRUE(sex.readOnly);
    EXPECT_FALSE(sex.searchOnCommand);
    EXPECT_EQ(sex.items, (QStringList {"*", "M", "F", "O"}));
    EXPECT_EQ(sex.text, QStringLiteral("*"));

    // The same field in another row: the selector goes back, nothing changes.
    search.SetValueText(0, QStringLiteral("Doe*"));
    // Row 1 still holds Patient Sex at this point, which is what makes the choice a duplicate. The
    // typed "Doe*" shows that a refusal does not rebuild the box.
    EXPECT_EQ(search.UpdateConditionValueBox(11800, StudyListSearch::PatientSex), 0);
    EXPECT_EQ(search.Selector(0), StudyListSearch::PatientName);
    EXPECT_EQ(search.ValueBoxOf(0).text, QStringLiteral("Doe*"));

    // Back to an editable field.
    EXPECT_EQ(search.UpdateConditionValueBox(11801, StudyListSearch::StudyId), 1);
    // The box's flags follow the field and not the row: the fixed list made row 1 read-only, and
    // Study ID makes the same row editable again.
    EXPECT_FALSE(search.ValueBoxOf(1).readOnly);
    EXPECT_TRUE(search.ValueBoxOf(1).searchOnCommand);
    EXPECT_EQ(search.UpdateConditionValueBox(11805, 0), 0); // no selector of this list

    // The settings keep the field by row: index 1 is the second row, and the value stored there is
    // the field chosen last.
    search.StoreSelectors();
    EXPECT_EQ(env.conditions.DicomDir.CondIndex[1], StudyListSearch::StudyId);
}

// Selectors read from the settings may hold any number. One below or above the known fields
// becomes -1, a row without a field, and its text then takes no part in the search.
TEST(StudyListSearch, StoredSelectorsOutOfRangeSearchNothing)
{
    Env env;
    // One value below the range and one above it, so that both ends of the check are covered.
    env.conditions.DicomDir.CondIndex[0] = -1;
    env.conditions.DicomDir.CondIndex[1] = 9;
    StudyListSearch search(env.conditions, env.clock);
    EXPECT_EQ(search.Selector(0), -1);
    EXPECT_EQ(search.Selector(1), -1);
    search.SetValueText(0, QStringLiteral("Nobody"));
    search.SetValueText(1, QStringLiteral("Nothing"));
    CMyDicomItemEx record;
    // Rows without a field are no error: the conditions are still built and the call returns 1.
    EXPECT_EQ(search.GetSearchConditions(record), 1);
    EXPECT_TRUE(record.info.patientName.isEmpty());
    EXPECT_TRUE(record.info.patientId.isEmpty());
    // Histories are indexed by field, and 0 is the patient's name. "Nobody" was typed in row 0,
    // but without a field it must not land in the name history.
    EXPECT_TRUE(env.conditions.DicomDir.Values[0].isEmpty());
    // Two rows without a field do not block each other.
    EXPECT_EQ(search.UpdateConditionValueBox(11800, StudyListSearch::PatientId), 1);
}

// A history keeps the newest value first and holds at most 15. Values that differ only in case
// count as one, and the latest spelling replaces the earlier.
TEST(StudyListSearch, HistoriesKeepTheLatestValuesOnce)
{
    Env env;
    StudyListSearch search(env.conditions, env.clock);
    // A reference to the stored list, not a copy, so each check below sees what the calls before
    // it have done.
    QStringList &names = env.conditions.DicomDir.Values[StudyListSearch::PatientName];

    CMyDicomItemEx record;
    search.SetValueText(0, QStringLiteral("DOE*"));
    search.GetSearchConditions(record);
    // Building the conditions is what records the typed value; no separate AddSearchHistory call
    // is needed.
    EXPECT_EQ(names, QStringList {"DOE*"});
    // The box lists the history and still shows what was searched.
    EXPECT_EQ(search.ValueBoxOf(0).items, QStringList {"DOE*"});
    EXPECT_EQ(search.ValueBoxOf(0).text, QStringLiteral("DOE*"));

    search.SetValueText(0, QStringLiteral("doe*"));
    // The same name in lower case: "DOE*" goes and "doe*" takes its place, so the list still has
    // one entry.
    search.GetSearchConditions(record);
    EXPECT_EQ(names, QStringList {"doe*"});

    // "*", blanks and other kinds change nothing.
    EXPECT_EQ(search.AddSearchHistory(2, 0, QStringLiteral("*")), 0);
    EXPECT_EQ(search.AddSearchHistory(2, 0, QStringLiteral("   ")), 0);
    // The refusals here come from the first argument, 1 in place of 2, and in the next line from
    // field 7. The text "Smith" itself would be acceptable.
    EXPECT_EQ(search.AddSearchHistory(1, 0, QStringLiteral("Smith")), 0);
    EXPECT_EQ(search.AddSearchHistory(2, 7, QStringLiteral("Smith")), 0);
    EXPECT_EQ(names, QStringList {"doe*"});

    // The blanks around each name are cut before storing. With "doe*" already there, name14 fills
    // the list to 15 entries, and name15 goes in front and pushes "doe*" off the end.
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(search.AddSearchHistory(2, 0, QStringLiteral(" name%1 ").arg(i)), 1);
    ASSERT_EQ(names.size(), 15);
    EXPECT_EQ(names.front(), QStringLiteral("name15"));
    EXPECT_EQ(names.back(), QStringLiteral("name1")); // "doe*" was the sixteenth

    // A row whose field has a history opens empty, with the history to pick from.
    EXPECT_EQ(search.UpdateConditionValueBox(11800, StudyListSearch::PatientName), 1);
    // Row 0 already had this field. Choosing it again in the same row is not a duplicate, so the
    // call returns 1 and builds the box anew, which drops the old text.
    EXPECT_EQ(search.ValueBoxOf(0).text, QString());
    EXPECT_EQ(search.ValueBoxOf(0).items.size(), 15);
}

// Each bound is read by itself: an open one leaves the other in force, and an unreadable one is
// reported by the id of its edit, 11821 for the start or 11822 for the end.
TEST(StudyListSearch, DateBoundsAreReadAlone)
{
    Env env;
    // An invalid QDate in from or to stands for an open bound, which the record shows as an
    // invalid QDateTime.
    struct Case {
        const char *name;
        const char *mask;
        const char *start, *end;
        int invalid; // 0, or the edit named invalid
        QDate from, to;
    } cases[] = {
        {"both open", "YYYY-MM-DD", "*", "*", 0, {}, {}},
        {"one day", "YYYY-MM-DD", "2003-05-05", "2003-05-05", 0, {2003, 5, 5}, {2003, 5, 5}},
        {"open start keeps the end", "YYYY-MM-DD", "*", "2001-01-01", 0, {}, {2001, 1, 1}},
        {"open end keeps the start", "YYYY-MM-DD", "2001-01-01", " * ", 0, {2001, 1, 1}, {}},
        {"regional mask", "DD/MM/YYYY", "05/05/2003", "*", 0, {2003, 5, 5}, {}},
        {"month 13 is no December", "YYYY-MM-DD", "2023-13-45", "*", 11821, {}, {}},
        {"31 April", "YYYY-MM-DD", "2023-04-31", "*", 11821, {}, {}},
        {"letters", "YYYY-MM-DD", "*", "abc", 11822, {}, {}},
        {"an empty end is open", "YYYY-MM-DD", "2001-01-01", "", 0, {2001, 1, 1}, {}},
        {"an empty edit shows its mask: open", "YYYY-MM-DD", "YYYY-MM-DD", " ", 0, {}, {}},
        {"the start is checked first", "YYYY-MM-DD", "abc", "abc", 11821, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new search for each case, so no mask or date text is left over from the one before.
        StudyListSearch search(env.conditions, env.clock);
        search.SetDateMask(QLatin1String(c.mask));
        search.SetDateText(11821, QLatin1String(c.start));
        search.SetDateText(11822, QLatin1String(c.end));
        CMyDicomItemEx record;
        // Starts at 0 so that a range without fault can be told from one where an edit was named.
        int invalid = 0;
        EXPECT_EQ(search.GetSearchDateRange(record, &invalid), c.invalid == 0);
        EXPECT_EQ(invalid, c.invalid);
        // After a refusal only the return value and the named edit are checked. The dates in the
        // record are not part of what is promised.
        if (c.invalid)
            continue;
        // The start is taken at midnight and the end at 23:59:59, so both days belong to the range
        // whole. With 2003-05-05 in both edits the range runs from 00:00:00 to 23:59:59 of that
        // day.
        EXPECT_EQ(record.startDate, c.from.isValid() ? QDateTime(c.from, QTime(0, 0)) : QDateTime());
        EXPECT_EQ(record.endDate, c.to.isValid() ? QDateTime(c.to, QTime(23, 59, 59)) : QDateTime());
    }
}

// A quick range writes both date edits, counting back from the clock's day with today included.
TEST(StudyListSearch, QuickRangesEndTodayOnTheClock)
{
    Env env;
    StudyListSearch search(env.conditions, env.clock);
    struct Case {
        int id;
        const char *start, *end;
    } cases[] = {
        {11830, "2024-03-10", "2024-03-10"},
        {11831, "2024-03-04", "2024-03-10"}, // seven calendar days with today
        {11832, "2024-02-10", "2024-03-10"}, // thirty, over the leap day
    };
    // Seven days with today means going back six, from 10 to 4 March. Thirty means going back 29:
    // ten days lead to 29 February 2024 and nineteen more to 10 February.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(search.ApplyQuickRange(c.id));
        EXPECT_EQ(search.DateText(11821), QLatin1String(c.start));
        EXPECT_EQ(search.DateText(11822), QLatin1String(c.end));
    }
    // An id that is no quick range is answered with false, so a caller can tell it was not
    // handled.
    EXPECT_FALSE(search.ApplyQuickRange(11851));

    // The clock's day moves with it.
    env.clock.advance(qint64(9) * 3600 * 1000);
    // The clock now reads 00:30 on 11 March. The range has to be computed from the clock at each
    // call; a day remembered at construction would still end on 10 March.
    search.ApplyQuickRange(11831);
    EXPECT_EQ(search.DateText(11821), QStringLiteral("2024-03-05"));
    EXPECT_EQ(search.DateText(11822), QStringLiteral("2024-03-11"));

    // The calendars open on the edit's day, else on today.
    EXPECT_EQ(search.CalendarDate(11821), QDate(2024, 3, 5));
    search.SetDateText(11822, QStringLiteral("*"));
    // "*" names no day, so the calendar falls back to the clock's date, which has moved on to 11
    // March.
    EXPECT_EQ(search.CalendarDate(11822), QDate(2024, 3, 11));
    search.SetCalendarDate(11822, QDate(2024, 12, 24));
    EXPECT_EQ(search.DateText(11822), QStringLiteral("2024-12-24"));
}

// A refused search returns 0, shows one message and touches neither the result list nor the list
// control. A search that finds nothing returns 1 and does empty both.
TEST(StudyListSearch, RefusalsShowTheirMessagesAndKeepTheList)
{
    Env env;
    ZAVRIX_REQUIRE_PYDICOM();
    ScriptedMessageBoxService boxes;
    StudyListSearch search(env.conditions, env.clock);
    std::uint64_t available = 199 * kMiB + kMiB - 1;
    // The probe reads the variable by reference, so each case below can change the reported memory
    // without installing another probe.
    search.SetMemoryProbe([&available] { return available; });
    // One entry from an earlier search, there to show whether a refusal leaves the old results
    // alone.
    env.results.push_back(std::make_unique<CMyDicomItemEx>());
    int cleared = 0;
    int focused = 0;
    StudyListSearch::Hooks hooks;
    hooks.clearList = [&cleared] { ++cleared; };
    // The hook receives the id of the faulty edit. Since no control has the id 0, focused stays 0
    // when no edit was asked for.
    hooks.focusDateEdit = [&focused](int id) { focused = id; };
    DicomDirReader reader;
    reader.SetLocation(medium());

    struct Case {
        const char *start, *end;
        std::uint64_t memory;
        const char *text;
        unsigned icon;
        int focus;
    } cases[] = {
        {"*", "*", 199 * kMiB + kMiB - 1, "Not enough memory.\r\nPlease close some open exams and try again.",
         platform::MB_ICONWARNING, 0},
        {"2023-13-45", "*", 200 * kMiB, "Study's Start Date is invalid.", platform::MB_ICONERROR, 11821},
        {"*", "abc", 200 * kMiB, "Study's End Date is invalid.", platform::MB_ICONERROR, 11822},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        boxes.calls.clear();
        focused = 0;
        available = c.memory;
        search.SetDateText(11821, QLatin1String(c.start));
        search.SetDateText(11822, QLatin1String(c.end));
        EXPECT_EQ(search.SearchDicomDir(reader, env.results, hooks), 0);
        // ASSERT, because the next line reads the first call and must not run on an empty list.
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QLatin1String(c.text));
        // The type also carries the buttons, so the mask leaves just the icon for the comparison.
        EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, c.icon);
        EXPECT_EQ(focused, c.focus);
        EXPECT_EQ(env.results.size(), 1u);
        EXPECT_EQ(cleared, 0);
    }

    // Nothing found: the list is emptied, the search counts as done.
    boxes.calls.clear();
    // The last case left "abc" in the end edit. Without opening both dates again this search would
    // be refused before it looked for anything.
    search.SetDateText(11821, QStringLiteral("*"));
    search.SetDateText(11822, QStringLiteral("*"));
    search.SetValueText(0, QStringLiteral("Smith*"));
    EXPECT_EQ(search.SearchDicomDir(reader, env.results, hooks), 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(env.results.empty());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Study not found."));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
}

// Counts the studies found for single conditions. The day 2003-05-05 is part of the range as
// start, as end and as both, and a name matches with a blank or with "^" between its parts.
TEST(StudyListSearch, SearchesThePydicomMedium)
{
    Env env;
    ZAVRIX_REQUIRE_PYDICOM();
    ScriptedMessageBoxService boxes;
    struct Case {
        const char *name;
        QStringList rows; // Patient's Name, Patient ID, Accession Number
        const char *start, *end;
        int studies;
    } cases[] = {
        {"everything", {}, "*", "*", 6},
        {"patient id", {"", "77654033", ""}, "*", "*", 2},
        {"one day on both bounds", {}, "2003-05-05", "2003-05-05", 3},
        {"the day as the end alone", {}, "*", "2003-05-05", 6},
        {"the day as the start alone", {}, "2003-05-05", "*", 3},
        {"name as the list shows it", {"*Doe Peter", "", ""}, "*", "*", 4},
        {"name as DICOM writes it", {"*Doe^Peter", "", ""}, "*", "*", 4},
    };
    // Each case gets a search of its own and so starts without conditions, although the histories
    // of the earlier cases stay in env.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudyListSearch search(env.conditions, env.clock);
        // A fixed answer keeps the outcome independent of the memory the test machine has free.
        search.SetMemoryProbe([] { return 200 * kMiB; });
        EXPECT_EQ(env.searchMedium(search, c.rows, QLatin1String(c.start), QLatin1String(c.end)), c.studies);
    }
    // Found studies are listed without a word; a box here would mean that one of the searches was
    // refused or came back empty.
    EXPECT_TRUE(boxes.calls.empty());
}

// The search asks isStudyLoaded about a study by its UID and puts the answer into the entry's read
// mark.
TEST(StudyListSearch, ReadMarksComeFromTheViewer)
{
    Env env;
    ZAVRIX_REQUIRE_PYDICOM();
    StudyListSearch search(env.conditions, env.clock);
    search.SetMemoryProbe([] { return 200 * kMiB; });
    const QString open = QStringLiteral("1.3.6.1.4.1.5962.1.1.0.0.0.1196527414.5534.0.1");
    StudyListSearch::Hooks hooks;
    hooks.isStudyLoaded = [&open](const QString &uid) { return uid == open; };
    DicomDirReader reader;
    reader.SetLocation(medium());
    ASSERT_EQ(search.SearchDicomDir(reader, env.results, hooks), 1);
    int read = 0;
    for (const auto &entry : env.results) {
        if (entry->level == CMyDicomItemEx::LevelStudy) {
            EXPECT_EQ(entry->readMark, entry->info.studyInstanceUid == open ? 1 : 0);
            read += entry->readMark;
        }
    }
    // The comparison in the loop would also hold if the open study were not listed at all. The sum
    // proves that it was there and was marked.
    EXPECT_EQ(read, 1);
}

// An open bound must not be replaced by some earliest or latest date. One study lies in 1899 and
// one in 2035, long after the clock's day in 2024.
TEST(StudyListSearch, OpenBoundsKeepStudiesOfAnyYear)
{
    Env env;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList paths;
    const char *dates[] = {"18990101", "20350101", "20240102"};
    for (int i = 0; i < 3; ++i) {
        media::ImageSpec spec;
        spec.path = QStringLiteral("IMAGES/IM%1").arg(i);
        spec.studyDate = dates[i];
        // A patient of its own for each image, so the three are not taken for the same person's.
        spec.patientId = QByteArray("P") + QByteArray::number(i);
        ASSERT_TRUE(media::writeImage(dir.path(), spec));
        paths << spec.path;
    }
    QString error;
    ASSERT_TRUE(media::makeDicomDir(dir.path(), paths, &error)) << qPrintable(error);

    StudyListSearch search(env.conditions, env.clock);
    search.SetMemoryProbe([] { return 200 * kMiB; });
    DicomDirReader reader;
    reader.SetLocation(dir.path());
    ASSERT_EQ(search.SearchDicomDir(reader, env.results), 1);
    EXPECT_EQ(studyCount(env.results), 3);

    // With a start of 2000 only the study of 1899 drops out. The end is still open, so 2035 stays.
    search.SetDateText(11821, QStringLiteral("2000-01-01"));
    ASSERT_EQ(search.SearchDicomDir(reader, env.results), 1);
    // Two and not five: a new search replaces the earlier results instead of adding to them.
    EXPECT_EQ(studyCount(env.results), 2);
}

// Clearing empties the results and the typed values but keeps the chosen fields and the histories.
// Resetting does the reverse for the results, which stay, and puts fields and histories back to
// their start.
TEST(StudyListSearch, ClearEmptiesTheListAndResetKeepsIt)
{
    Env env;
    StudyListSearch search(env.conditions, env.clock);
    env.conditions.DicomDir.Values[1] << QStringLiteral("77654033");
    // Row 1 has to give up Patient ID first; while it holds the field, the next line would be
    // refused as a duplicate.
    search.UpdateConditionValueBox(11801, StudyListSearch::StudyId);
    search.UpdateConditionValueBox(11800, StudyListSearch::PatientId);
    search.SetValueText(2, QStringLiteral("A1"));
    search.SetDateText(11821, QStringLiteral("2001-01-01"));
    env.results.push_back(std::make_unique<CMyDicomItemEx>());
    std::vector<int> order;
    StudyListSearch::Hooks hooks;
    // Records how many results exist at the moment of the call. A 1 means the control was cleared
    // while the entries it may point to were still alive.
    hooks.clearList = [&] { order.push_back(int(env.results.size())); };

    search.ClearStudyList(1, env.results, hooks);
    EXPECT_EQ(order, std::vector<int> {1}); // the list control let go first
    EXPECT_TRUE(env.results.empty());
    EXPECT_EQ(search.Selector(0), StudyListSearch::PatientId);
    EXPECT_EQ(search.ValueBoxOf(0).items, QStringList {"77654033"});
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(search.ValueBoxOf(row).text, QStringLiteral("*"));
    EXPECT_EQ(search.DateText(11821), QStringLiteral("*"));

    env.results.push_back(std::make_unique<CMyDicomItemEx>());
    search.SetDateText(11822, QStringLiteral("2001-01-01"));
    search.ResetSearchConditions();
    EXPECT_EQ(env.results.size(), 1u);
    EXPECT_EQ(search.Selector(0), StudyListSearch::PatientName);
    EXPECT_EQ(search.Selector(1), StudyListSearch::PatientId);
    EXPECT_EQ(search.Selector(2), StudyListSearch::AccessionNumber);
    EXPECT_TRUE(env.conditions.DicomDir.Values[1].isEmpty());
    EXPECT_EQ(search.ValueBoxOf(1).text, QStringLiteral("*"));
    EXPECT_EQ(search.DateText(11822), QStringLiteral("*"));
}

// A period text is a number and a unit in either case. "All", an empty text and a unit without its
// number leave the start open.
TEST(StudyListSearch, SearchPeriodsEndToday)
{
    const QDate today(2024, 3, 10);
    struct Case {
        const char *period;
        QDate start; // invalid: open
    } cases[] = {
        {"All", {}},           {"1 Year", {2023, 3, 10}}, {"6 Months", {2023, 9, 10}}, {"3 Months", {2023, 12, 10}},
        {"2 weeks", {2024, 2, 25}}, {"10 Days", {2024, 2, 29}}, {"", {}},            {"Year", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.period);
        // Months and years go by the calendar, so 3 Months leads from 10 March to 10 December.
        // Weeks and days are counted: 2 weeks is 14 days back, over the leap day to 25 February.
        EXPECT_EQ(StudyListSearch::PeriodStart(QLatin1String(c.period), today), c.start);
    }
    Env env;
    StudyListSearch search(env.conditions, env.clock);
    search.ApplySearchPeriod(QStringLiteral("3 Months"));
    EXPECT_EQ(search.DateText(StudyListSearch::kStartDateId), QStringLiteral("2023-12-10"));
    EXPECT_EQ(search.DateText(StudyListSearch::kEndDateId), QStringLiteral("2024-03-10"));
    // "All" opens the end as well, which the period before had set to today.
    search.ApplySearchPeriod(QStringLiteral("All"));
    EXPECT_EQ(search.DateText(StudyListSearch::kStartDateId), QStringLiteral("*"));
    EXPECT_EQ(search.DateText(StudyListSearch::kEndDateId), QStringLiteral("*"));
}
