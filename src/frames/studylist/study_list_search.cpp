/*
 * Turns the texts of the search inputs into a search record and keeps the value histories. Each
 * row pairs a field index in m_fields with a box in m_boxes, and refreshValueBox rebuilds the box
 * from the field's history. A search passes through BeginSearch first; the old entries go only
 * once it succeeds, then the reader fills the list and EndSearch reports an empty one. Dates are
 * held as text in the mask: SetCalendarDate writes them and DateFromText reads them back.
 * Histories change in the settings' filter at once, but a chosen row field gets there only through
 * StoreSelectors.
 */
#include "frames/studylist/study_list_search.h"

// Qt
#include <QRegularExpression>

// Local
#include "app/date_time_format.h"
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "platform/clock.h"
#include "platform/message_box_service.h"
#include "ui/ribbon/date_time_mask.h"

namespace {

const QString kAny = QStringLiteral("*");

// Guards the index into the filter's histories: a stored field of 7 or -1 must not reach
// m_filter.Values.
bool isField(int field)
{
    return field >= 0 && field < StudyListSearch::kFieldCount;
}

// Null for a row without a field, so that row adds no pattern to the record.
DicomText *fieldOf(DicomItemFields &info, int field)
{
    switch (field) {
    case StudyListSearch::PatientName:
        return &info.patientName;
    case StudyListSearch::PatientId:
        return &info.patientId;
    case StudyListSearch::PatientSex:
        return &info.patientSex;
    case StudyListSearch::StudyId:
        return &info.studyId;
    case StudyListSearch::AccessionNumber:
        return &info.accessionNumber;
    default:
        return nullptr;
    }
}

void show(const char *text, unsigned type, QWidget *owner)
{
    platform::messageBox(Translate(QString::fromLatin1(text)), type, owner);
}

} // namespace

StudyListSearch::StudyListSearch(_SEARCH_COND_INFO_ &conditions)
    : StudyListSearch(conditions, platform::Clock::system())
{ }

StudyListSearch::StudyListSearch(_SEARCH_COND_INFO_ &conditions, platform::Clock &clock)
    : m_conditions(conditions)
    , m_filter(conditions.DicomDir)
    , m_clock(clock)
    , m_memory(&StudyListSearch::AvailableMemory)
{
    for (int row = 0; row < kRowCount; ++row) {
        const int field = m_filter.CondIndex[row];
        m_fields[std::size_t(row)] = isField(field) ? field : -1;
        refreshValueBox(row);
    }
}

int StudyListSearch::Selector(int row) const
{
    return row >= 0 && row < kRowCount ? m_fields[std::size_t(row)] : -1;
}

void StudyListSearch::SetValueText(int row, const QString &text)
{
    if (row >= 0 && row < kRowCount)
        m_boxes[std::size_t(row)].text = text;
}

QString StudyListSearch::DateText(int dateId) const
{
    return dateId == kEndDateId ? m_endDate : m_startDate;
}

// Any id but kEndDateId yields the start date, so writers check the id before calling.
QString &StudyListSearch::dateText(int dateId)
{
    return dateId == kEndDateId ? m_endDate : m_startDate;
}

void StudyListSearch::SetDateText(int dateId, const QString &text)
{
    if (dateId == kStartDateId || dateId == kEndDateId)
        dateText(dateId) = text;
}

QString StudyListSearch::DateMask() const
{
    return m_dateMask.isEmpty() ? GetDateMaskText() : m_dateMask;
}

int StudyListSearch::rowOfSelector(int selectorId) const
{
    for (int row = 0; row < kRowCount; ++row)
        if (kSelectorIds[row] == selectorId)
            return row;
    return -1;
}

// Overwrites the box's text, so a caller that wants to keep or force a text must set it after this
// call.
void StudyListSearch::refreshValueBox(int row)
{
    ValueBox &box = m_boxes[std::size_t(row)];
    const int field = m_fields[std::size_t(row)];
    box.items.clear();
    if (field == PatientSex) {
        box.readOnly = true;
        box.searchOnCommand = false;
        box.items = {kAny, QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("O")};
        box.text = box.items.front();
        return;
    }
    box.readOnly = false;
    box.searchOnCommand = true;
    if (isField(field))
        box.items = m_filter.Values[std::size_t(field)];
    // With a history the box starts blank above its list; without one it shows "*". Both search
    // the same way, since GetSearchConditions turns "*" into an empty pattern.
    box.text = box.items.isEmpty() ? kAny : QString();
}

int StudyListSearch::UpdateConditionValueBox(int selectorId, int field)
{
    const int row = rowOfSelector(selectorId);
    if (row < 0)
        return 0;
    // Two rows must not search one field: with fields 0, 1, 4, choosing 1 in selector 11800 is
    // refused. A row is not compared with itself, and "no field" may occur in several rows.
    if (isField(field)) {
        for (int other = 0; other < kRowCount; ++other)
            if (other != row && m_fields[std::size_t(other)] == field)
                return 0;
    }
    m_fields[std::size_t(row)] = isField(field) ? field : -1;
    refreshValueBox(row);
    return 1;
}

// The history is ordered newest first and holds a value once, whatever its case: adding "smith" to
// "Lee", "SMITH" gives "smith", "Lee".
int StudyListSearch::AddSearchHistory(int kind, int field, const QString &text)
{
    if (kind != kHistoryKind || !isField(field))
        return 0;
    const QString value = text.trimmed();
    if (value.isEmpty() || value == kAny)
        return 0;
    QStringList &history = m_filter.Values[std::size_t(field)];
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (history.at(i).compare(value, Qt::CaseInsensitive) == 0) {
            history.removeAt(i);
            break;
        }
    }
    history.prepend(value);
    // One removal is enough because a call adds at most one entry: a new value makes 15 into 16,
    // while a repeated one was taken out first and leaves 15.
    if (history.size() > kHistoryLimit)
        history.removeLast();
    return 1;
}

QDate StudyListSearch::DateFromText(const QString &text, const QString &mask)
{
    const QString typed = text.trimmed();
    const DateTimeMask dates(mask);
    const DateTimeValue value = dates.parse(typed, DateTimeValue::zero());
    // The mask clamps each field into its range; only a text that reads back unchanged
    // names the day the user meant.
    const std::optional<QString> written = dates.render(value);
    if (!value.valid || !written || *written != typed)
        return QDate();
    // A day the month lacks, such as 31 February, still gives an invalid QDate here, so callers
    // test isValid() rather than rely on the check above alone.
    return QDate(value.year, value.month, value.day);
}

bool StudyListSearch::GetSearchDateRange(CMyDicomItemEx &record, int *invalidDateId) const
{
    const QString mask = DateMask();
    // Both bounds are cleared first so that a reused record keeps no bound from an earlier search.
    record.startDate = QDateTime();
    record.endDate = QDateTime();
    // "*" leaves a side of the range open: no study date is too early or too late for it.
    // So does an edit left empty, which shows its mask.
    const auto open = [&mask](const QString &text) {
        const QString typed = text.trimmed();
        return typed.isEmpty() || typed == kAny || typed == mask;
    };
    // The start is checked before the end, so when both texts are bad the start edit is the one
    // reported.
    if (!open(m_startDate)) {
        const QDate day = DateFromText(m_startDate, mask);
        if (!day.isValid()) {
            if (invalidDateId)
                *invalidDateId = kStartDateId;
            return false;
        }
        record.startDate = QDateTime(day, QTime(0, 0));
    }
    if (!open(m_endDate)) {
        const QDate day = DateFromText(m_endDate, mask);
        if (!day.isValid()) {
            if (invalidDateId)
                *invalidDateId = kEndDateId;
            return false;
        }
        // The last second of the day keeps the whole end day in the range; midnight would cut off
        // a study made at 15:30.
        record.endDate = QDateTime(day, QTime(23, 59, 59));
    }
    return true;
}

int StudyListSearch::GetSearchConditions(CMyDicomItemEx &record)
{
    for (int row = 0; row < kRowCount; ++row) {
        const int field = m_fields[std::size_t(row)];
        // A copy, not a reference: refreshValueBox below replaces the box's text, and the typed
        // one is needed afterwards.
        const QString text = m_boxes[std::size_t(row)].text;
        if (DicomText *target = fieldOf(record.info, field)) {
            QString pattern = text == kAny ? QString() : text;
            // The reader shows a name's component separator as a space.
            if (field == PatientName)
                pattern.replace(u'^', u' ');
            *target = pattern;
        }
        // The history gets the text as typed, not the pattern: "DOE^JOHN" searches "DOE JOHN" but
        // is remembered with its '^'. The read-only row offers fixed choices and keeps no history.
        if (!m_boxes[std::size_t(row)].readOnly && AddSearchHistory(kHistoryKind, field, text)) {
            refreshValueBox(row);
            m_boxes[std::size_t(row)].text = text;
        }
    }
    return 1;
}

int StudyListSearch::BeginSearch(CMyDicomItemEx &record, const Hooks &hooks)
{
    // The checks that can refuse come before GetSearchConditions, so a refused search adds nothing
    // to the histories.
    if (!CMemoryStatus::IsEnough(ProbeMemory())) {
        show("Not enough memory.\r\nPlease close some open exams and try again.",
             platform::MB_OK | platform::MB_ICONWARNING, m_owner);
        return 0;
    }
    int invalidDate = 0;
    if (!GetSearchDateRange(record, &invalidDate)) {
        show(invalidDate == kStartDateId ? "Study's Start Date is invalid." : "Study's End Date is invalid.",
             platform::MB_OK | platform::MB_ICONERROR, m_owner);
        if (hooks.focusDateEdit)
            hooks.focusDateEdit(invalidDate);
        return 0;
    }
    GetSearchConditions(record);
    return 1;
}

void StudyListSearch::EndSearch(const DicomItemList &results)
{
    if (results.empty())
        show("Study not found.", platform::MB_OK | platform::MB_ICONINFORMATION, m_owner);
}

int StudyListSearch::SearchDicomDir(DicomDirReader &reader, DicomItemList &results, const Hooks &hooks)
{
    CMyDicomItemEx record;
    if (!BeginSearch(record, hooks))
        return 0;
    // Flag 0 empties the list but leaves the inputs showing what was searched.
    ClearStudyList(0, results, hooks);
    reader.SetResultList(&results);
    reader.LoadDicomDir(&record);
    for (const auto &entry : results) {
        const QString uid = entry->info.studyInstanceUid;
        // An entry without a UID cannot be matched to an open study, so it stays unmarked, as does
        // every entry when the hook is missing.
        entry->readMark = !uid.isEmpty() && hooks.isStudyLoaded && hooks.isStudyLoaded(uid) ? 1 : 0;
    }
    EndSearch(results);
    return 1;
}

void StudyListSearch::ClearStudyList(int flag, DicomItemList &results, const Hooks &hooks)
{
    if (hooks.clearList)
        hooks.clearList();
    results.clear();
    if (flag != 1)
        return;
    for (int row = 0; row < kRowCount; ++row) {
        refreshValueBox(row);
        // Set after the refresh, which leaves the text blank for a field that has a history.
        m_boxes[std::size_t(row)].text = kAny;
    }
    m_startDate = kAny;
    m_endDate = kAny;
}

void StudyListSearch::ResetSearchConditions()
{
    // Must come first: m_filter refers to the filter inside m_conditions, so the loop below reads
    // the fields just reset.
    m_conditions.ResetDicomDir();
    for (int row = 0; row < kRowCount; ++row) {
        const int field = m_filter.CondIndex[row];
        m_fields[std::size_t(row)] = isField(field) ? field : -1;
        refreshValueBox(row);
        m_boxes[std::size_t(row)].text = kAny;
    }
    m_startDate = kAny;
    m_endDate = kAny;
}

bool StudyListSearch::ApplyQuickRange(int id)
{
    // Days before today, with today itself counted in the range: on 10 March the week is 4 to 10
    // March, seven days, and the month button covers thirty.
    int days = 0;
    switch (id) {
    case kTodayId:
        days = 0;
        break;
    case kWeekId:
        days = 6;
        break;
    case kMonthId:
        days = 29;
        break;
    default:
        return false;
    }
    // The clock is read once so that both ends agree even if midnight passes in between.
    const QDateTime now = m_clock.currentDateTime();
    SetCalendarDate(kStartDateId, now.date().addDays(-days));
    SetCalendarDate(kEndDateId, now.date());
    return true;
}

// Goes back the full length, unlike the quick ranges: "1 Week" on 10 March starts on 3 March,
// where kWeekId starts on 4 March.
QDate StudyListSearch::PeriodStart(const QString &period, const QDate &today)
{
    // "All" and any name that is not "<n> <unit>" leave the range open.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*(day|week|month|year)s?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(period);
    if (!match.hasMatch() || !today.isValid())
        return QDate();
    const int n = match.captured(1).toInt();
    const QString unit = match.captured(2).toLower();
    if (unit == QStringLiteral("day"))
        return today.addDays(-n);
    // Widened to 64 bits because seven times a large count would overflow int.
    if (unit == QStringLiteral("week"))
        return today.addDays(-7 * qint64(n));
    // Qt moves to the month's last day when the day does not exist: three months before 31 May is
    // the end of February.
    if (unit == QStringLiteral("month"))
        return today.addMonths(-n);
    return today.addYears(-n);
}

void StudyListSearch::ApplySearchPeriod(const QString &period)
{
    const QDate today = m_clock.currentDateTime().date();
    const QDate start = PeriodStart(period, today);
    if (!start.isValid()) {
        m_startDate = kAny;
        m_endDate = kAny;
        return;
    }
    SetCalendarDate(kStartDateId, start);
    SetCalendarDate(kEndDateId, today);
}

QDate StudyListSearch::CalendarDate(int dateId) const
{
    const QDate day = DateFromText(DateText(dateId), DateMask());
    return day.isValid() ? day : m_clock.currentDateTime().date();
}

void StudyListSearch::SetCalendarDate(int dateId, const QDate &date)
{
    if ((dateId != kStartDateId && dateId != kEndDateId) || !date.isValid())
        return;
    // Written in the mask DateFromText reads with, so the text is accepted by the next search. If
    // the mask cannot render the day, the edit keeps its former text.
    const std::optional<QString> text
        = DateTimeMask(DateMask()).render(DateTimeValue::of(date.year(), date.month(), date.day()));
    if (text)
        dateText(dateId) = *text;
}

void StudyListSearch::StoreSelectors()
{
    // A row without a field stores -1, which the constructor reads back as no field.
    for (int row = 0; row < kRowCount; ++row)
        m_filter.CondIndex[row] = m_fields[std::size_t(row)];
}

std::uint64_t StudyListSearch::AvailableMemory()
{
    if (ProcessObjectsExist()) {
        CMemoryStatus &status = *theGlobal().GetMemoryStatus();
        // The value is a snapshot, so it is refreshed before each reading.
        status.Refresh();
        return status.ullAvailVirtual;
    }
    CMemoryStatus status;
    status.Refresh();
    return status.ullAvailVirtual;
}
