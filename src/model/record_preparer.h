#pragma once

// std
#include <functional>

class CMyViewerManager;
struct _INSTANCE_ATTRIBUTE_INFO_;

// What the readers of a viewer manager call with each record read, before the record joins a
// screen, so that its saved view state (window, orientation, filters, shutters, annotations) is
// in place when the image is first made. It runs on the reading thread. Null removes it; a
// manager going away should remove its own.
using RecordPreparer = std::function<void(_INSTANCE_ATTRIBUTE_INFO_ &record)>;
void SetRecordPreparer(const CMyViewerManager *manager, RecordPreparer preparer);
// Calls the manager's preparer, when it has one.
void PrepareRecord(const CMyViewerManager *manager, _INSTANCE_ATTRIBUTE_INFO_ &record);
