#pragma once

// Qt
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
// std
#include <array>
#include <cstdint>
#include <functional>
// Local
#include "app/frame_params.h"
#include "frames/studylist/my_dicom_item_ex.h"

class DicomDirReader;

namespace platform {
class Clock;
}

// What the study list's search inputs hold and what a search does with them, without any
// window: the frame copies the ribbon's texts in, runs the operation and puts the results
// back on the ribbon. Three condition rows (a field chosen per row and the pattern searched
// in it), the study-date range, the quick ranges, the value histories, clearing and
// resetting. Messages go through the message-box service and the language table.
//
// The histories live in the filter it is given (the settings' study-list filter), whose
// fields the rows take at construction and get back from StoreSelectors; the texts live
// here. User-interface thread only.
class StudyListSearch {
public:
    // Fields a row can search (the selectors' item indexes).
    enum Field { PatientName = 0, PatientId = 1, PatientSex = 2, StudyId = 3, AccessionNumber = 4 };
    static constexpr int kFieldCount = 5;
    static constexpr int kRowCount = 3;
    // The history kind of the study list's value histories.
    static constexpr int kHistoryKind = 2;
    static constexpr int kHistoryLimit = 15;

    // Ribbon ids of the inputs and commands.
    static constexpr int kSelectorIds[kRowCount] = {11800, 11801, 11802};
    static constexpr int kValueBoxIds[kRowCount] = {11810, 11811, 11812};
    static constexpr int kStartDateId = 11821;
    static constexpr int kEndDateId = 11822;
    static constexpr int kStartCalendarId = 11823;
    static constexpr int kEndCalendarId = 11824;
    static constexpr int kTodayId = 11830;
    static constexpr int kWeekId = 11831;
    static constexpr int kMonthId = 11832;
    static constexpr int kSearchId = 11851;
    static constexpr int kClearId = 11860;
    static constexpr int kResetId = 11861;

    // The value box of one row.
    struct ValueBox {
        QString text = QStringLiteral("*");
        bool readOnly = false;       // the Patient Sex row: a choice of "*", "M", "F", "O"
        bool searchOnCommand = true; // whether its command starts a search
        QStringList items;           // its drop-down list
    };

    // What a search needs from its surroundings; a missing function is skipped.
    struct Hooks {
        // Called before the previous entries are deleted: the list control lets go of them.
        std::function<void()> clearList;
        // Whether a study (by Study Instance UID) is open in the viewer.
        std::function<bool(const QString &)> isStudyLoaded;
        // A date edit (kStartDateId, kEndDateId) whose text is not a date gets the focus.
        std::function<void(int)> focusDateEdit;
    };

    // Bytes of memory a search or an opening may still take.
    using MemoryProbe = std::function<std::uint64_t()>;

    // The settings' search conditions (their DicomDir filter is the study list's) and the
    // clock must outlive the search. The rows take the filter's fields.
    explicit StudyListSearch(_SEARCH_COND_INFO_ &conditions);
    StudyListSearch(_SEARCH_COND_INFO_ &conditions, platform::Clock &clock);

    // The field row 0..2 searches; -1 when the stored index names none (out of 0..4).
    int Selector(int row) const;
    const ValueBox &ValueBoxOf(int row) const { return m_boxes.at(std::size_t(row)); }
    void SetValueText(int row, const QString &text);
    // The text of a date edit (kStartDateId or kEndDateId); "*" is an open bound.
    QString DateText(int dateId) const;
    void SetDateText(int dateId, const QString &text);
    // The mask of the date edits ("YYYY-MM-DD"); the configured one unless set.
    void SetDateMask(const QString &mask) { m_dateMask = mask; }
    QString DateMask() const;
    void SetMemoryProbe(MemoryProbe probe) { m_memory = std::move(probe); }
    // What the probe reports now (the study list's opening checks it too).
    std::uint64_t ProbeMemory() const { return m_memory ? m_memory() : AvailableMemory(); }

    // A field chosen in a selector (kSelectorIds). A field another row searches puts the
    // selector back (returns 0, nothing changes; Selector() gives the former field);
    // otherwise the row takes the field and its value box is refilled (returns 1).
    int UpdateConditionValueBox(int selectorId, int field);
    // Puts the text at the head of the field's history (kind 2 only): 1 when the history
    // changed; an empty text or "*" changes nothing.
    int AddSearchHistory(int kind, int field, const QString &text);

    // The study-date range of the search record; an open bound ("*", or an edit left empty
    // that shows its mask) stays null. False with
    // the edit (kStartDateId, kEndDateId) whose text is no date in *invalidDateId.
    bool GetSearchDateRange(CMyDicomItemEx &record, int *invalidDateId = nullptr) const;
    // The rows' patterns into the record's fields ("*" leaves a field empty, a '^' in a
    // Patient's Name is the space the reader reads there), and the typed values into the
    // histories. Returns 1.
    int GetSearchConditions(CMyDicomItemEx &record);

    // The start of a search: the memory check, the date range and the conditions into the
    // record (the typed values join the histories). 1 when it may read, 0 when refused (its
    // message shown, the list left as it is).
    int BeginSearch(CMyDicomItemEx &record, const Hooks &hooks = {});
    // The end of a read: "Study not found." when nothing was listed.
    void EndSearch(const DicomItemList &results);
    // The whole search at once: BeginSearch, then the entries of the reader's location
    // replace those of the list, with their read marks, then EndSearch. 1 when the list was
    // refreshed (also when nothing was found), 0 when refused.
    int SearchDicomDir(DicomDirReader &reader, DicomItemList &results, const Hooks &hooks = {});
    // Empties the list; with flag 1 the inputs go back to "*" too (fields and histories
    // stay).
    void ClearStudyList(int flag, DicomItemList &results, const Hooks &hooks = {});
    // The default rows (Patient's Name, Patient ID, Accession Number), histories emptied,
    // every input "*". The list stays.
    void ResetSearchConditions();
    // kTodayId, kWeekId or kMonthId: the date edits get the range ending today; true for
    // those ids. The caller searches afterwards.
    bool ApplyQuickRange(int id);
    // The date edits at the start of a search period of the study-list options ("All",
    // "1 Year", "6 Months", "3 Months", or any "<n> Days|Weeks|Months|Years"): from that
    // long before today to today; "All" (or a name of no period) leaves both open ("*").
    void ApplySearchPeriod(const QString &period);
    // The first day of a period ending today; invalid for "All" and names of no period.
    static QDate PeriodStart(const QString &period, const QDate &today);
    // The day a date edit's calendar opens on: its date, else today.
    QDate CalendarDate(int dateId) const;
    // The day picked in a date edit's calendar.
    void SetCalendarDate(int dateId, const QDate &date);
    // The rows' fields into the filter, for the settings (when the frame closes).
    void StoreSelectors();

    // The day a date text names in the mask; invalid unless the text is exactly the day
    // written in the mask (a month 13 is not read as December).
    static QDate DateFromText(const QString &text, const QString &mask);
    // The memory the process may still take, as the memory status reports it.
    static std::uint64_t AvailableMemory();
    // The window the search's messages belong to (the study list).
    void SetMessageOwner(QWidget *owner) { m_owner = owner; }

private:
    void refreshValueBox(int row);
    int rowOfSelector(int selectorId) const;
    QString &dateText(int dateId);

    _SEARCH_COND_INFO_ &m_conditions;
    SearchFilter<kFieldCount> &m_filter;
    platform::Clock &m_clock;
    std::array<int, kRowCount> m_fields {};
    std::array<ValueBox, kRowCount> m_boxes;
    QString m_startDate = QStringLiteral("*");
    QString m_endDate = QStringLiteral("*");
    QString m_dateMask;
    MemoryProbe m_memory;
    QPointer<QWidget> m_owner;
};
