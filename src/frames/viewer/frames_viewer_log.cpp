/*
 * Defines the one logging category object that the header only declares.
 */
#include "frames/viewer/frames_viewer_log.h"

Q_LOGGING_CATEGORY(lcFramesViewer, "zavrix.frames.viewer")
