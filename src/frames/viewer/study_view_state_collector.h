#pragma once

class CStudy;
struct KSTUDYSTATEInfoEx;
struct _REVIEW_STUDY_INFO_;

// The review-file record of a study's view: its key, the view mode of its study window, the
// rows and columns of that mode's layout, the window's apply scope and whether it is the active
// study window; the state string is built from them. False for a null study or record, a study
// without a study window or without a record. User-interface thread.
bool BuildStudyViewState(const CStudy *study, KSTUDYSTATEInfoEx *state);

// The study's key and its status (the view state text with the Study Instance UID) into a
// review record; the record's images are left as they are. False for a null argument or when the view state
// could not be built.
bool CollectStudyViewState(const CStudy *study, _REVIEW_STUDY_INFO_ *review);
