#pragma once

#include <QLoggingCategory>

// Debug-log category of the viewer frames ("zavrix.frames.viewer"): refused layout codes and
// frame indexes, beside the results callers get.
Q_DECLARE_LOGGING_CATEGORY(lcFramesViewer)
