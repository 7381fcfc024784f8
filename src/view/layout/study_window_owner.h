#pragma once

// Qt
#include <QRect>
#include <QString>
// std
#include <array>

class CUIStudyBase;

// What a study window asks of the study manager window that owns it (its parent widget).
// The manager of the screen implements it; a study window whose parent does not implement it
// lays nothing out and answers the neutral values its operations name. User-interface thread
// only; the study passes itself where the manager needs to know which window asks.
class StudyWindowOwner {
public:
    virtual ~StudyWindowOwner() = default;

    // Monitors the screen spans: 1, or the number a merged screen covers.
    virtual int GetMonitorCount() const = 0;
    // The manager shows a single study window (its own grid is 1 x 1); only then may a study
    // window span several monitors.
    virtual bool IsSingleStudyLayout() const = 0;
    // Up to three docked side panes at the left or right edge of the monitors, in global
    // (screen) coordinates; empty rectangles for none.
    virtual std::array<QRect, 3> GetSidePaneRects() const = 0;
    // Fills every unset (zero) grid value of the study's layout records from the default
    // layout of the study's modality. True when it found defaults to apply.
    virtual bool FillModalityDefaults(CUIStudyBase *study) = 0;
    // The study window became active by a click or a selection (flags: mouse key flags or
    // the window's kind code); the manager makes it its active study and switches the active
    // flag of its study windows (CStudy::SetActiveAll).
    virtual void OnStudyActivated(unsigned flags, CUIStudyBase *study) = 0;
    // The manager's substitution of a user-visible text; the text itself without one.
    virtual QString TranslateText(const QString &text) const = 0;
    // Position of the study window in the manager's study list, -1 when absent.
    virtual int GetStudyIndex(const CUIStudyBase *study) const = 0;
    // The four side flag words of the manager's display status (the thumbnail manager sets
    // the fourth: its thumbnails show the series expand button).
    virtual std::array<int, 4> GetSideFlags() const = 0;
};
