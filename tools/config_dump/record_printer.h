#pragma once

class QTextStream;
struct _USER_PARAM_;

// Writes the settings the configuration files fill, one "member = value" line each, grouped by
// the file that fills them. Lists print one element per line.
void PrintConfigRecord(const _USER_PARAM_ &param, QTextStream &out);
