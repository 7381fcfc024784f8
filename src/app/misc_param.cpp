/*
 * Maintains the recent-study list and checks an index against its list; AddRecent matches by
 * StudyKey, MarkRead by the key text.
 */
#include "app/misc_param.h"

#include <algorithm>

void _RECENT_STUDY_LIST_::AddRecent(const _RECENT_STUDY_INFO_ &study)
{
    const auto same = std::find_if(Studies.begin(), Studies.end(),
                                   [&](const _RECENT_STUDY_INFO_ &entry) { return entry.StudyKey == study.StudyKey; });
    if (same != Studies.end())
        Studies.erase(same);
    Studies.push_back(study);
    // Sixteen entries with a MaxCount of 15 lose the front one; 0 empties the list, the new study
    // included, and a negative value sets no limit.
    while (MaxCount >= 0 && static_cast<int>(Studies.size()) > MaxCount)
        Studies.erase(Studies.begin());
}

void _RECENT_STUDY_LIST_::MarkRead(const QString &studyKeyText, bool read)
{
    for (_RECENT_STUDY_INFO_ &entry : Studies)
        if (entry.StudyKeyText == studyKeyText)
            entry.Read = read ? 1 : 0;
}

int _MISC_PARAM_::ClampedSelectedAETitleIndex() const
{
    return SelectedAETitleIndex >= 0 && SelectedAETitleIndex < SourceAETitleList.size() ? SelectedAETitleIndex : -1;
}
