#pragma once

#include <QLoggingCategory>

// Debug-log category of the study list ("zavrix.frames.studylist"): skipped DICOMDIRs,
// cut record chains, stray records and refused file IDs, beside the counts callers get.
Q_DECLARE_LOGGING_CATEGORY(lcStudyList)
