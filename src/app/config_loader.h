#pragma once

#include <QString>

struct _USER_PARAM_;
class _REVIEW_STUDY_TABLE_;

// First pass: application.ini and the nineteen further files of the record's ConfigFolder (the
// shipped "Config" folder), in their fixed order. Second pass: the user copies of the seven
// overlay files lying directly in ConfigFolder (then the base folder), each replacing what the
// shipped file gave, and the window-state sections of the copies of worklist.ini and viewer.ini.
// Both return 1, or 0 for a null record, an empty folder or a failing reader (the members read so
// far keep their values). Neither writes a file.
int ReadConfigFiles(_USER_PARAM_ *param, bool withReviewFile = true);
int ReadUserConfigFiles(_USER_PARAM_ *param);

// The first pass reads the review file last (ReadConfigReviewFile) unless told not to, for a
// caller that reads it apart: from the folder saves write to (the parent of the "Config" folder)
// when it is there, else the shipped one; a file that exists but cannot be read is logged and
// leaves the table as it is, without failing the start.
void ReadConfigReviewFile(const QString &configFolder, _REVIEW_STUDY_TABLE_ &table);

// "FontSizeRatio" as the interface uses it: a text that is no positive number keeps 1.0 (a
// zero ratio would make every font size 0); other values are held within 0.5 to 3.
float FontSizeRatioFromText(const QString &text);
