#pragma once

#include <QString>

struct _USER_PARAM_;

// First pass: application.ini and the nineteen further files of the record's ConfigFolder (the
// shipped "Config" folder), in their fixed order. Second pass: the user copies of the seven
// overlay files lying directly in ConfigFolder (then the base folder), each replacing what the
// shipped file gave. Both return 1, or 0 for a null record, an empty folder or a failing
// reader (the members read so far keep their values). Neither writes a file.
int ReadConfigFiles(_USER_PARAM_ *param);
int ReadUserConfigFiles(_USER_PARAM_ *param);

// The review file has a table of its own; its code installs the reader that the first
// configuration pass calls last, with the record's configuration folder. Without one the pass
// leaves the review table as it is.
using ReviewStudyFileReader = int (*)(const QString &configFolder, _USER_PARAM_ *param);
void SetReviewStudyFileReader(ReviewStudyFileReader reader);

// "FontSizeRatio" as the interface uses it: a text that is no positive number keeps 1.0 (a
// zero ratio would make every font size 0); other values are held within 0.5 to 3.
float FontSizeRatioFromText(const QString &text);
