#pragma once

// std
#include <functional>
#include <vector>

class CInstance;
class CStudyManager;
class CUIInstanceBase;
class QObject;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct _USER_PARAM_;

// The images' records in the review file: an image opened gets its keys from its UIDs and its
// view state, annotations and saved calibration from the configuration's review table; an image
// changed goes back into the table (replacing its old record), which the saver then writes.
// Without a saver nothing is written and nothing is collected at the end. The configuration
// outlives this object. User-interface thread only.
class CViewerReviewRecords {
public:
    explicit CViewerReviewRecords(_USER_PARAM_ *configuration)
        : m_configuration(configuration)
    { }

    // Writes the review table where it is kept; main passes the configuration manager's save,
    // tests their own file.
    void SetSaver(std::function<void()> saver) { m_saver = std::move(saver); }
    bool HasSaver() const { return bool(m_saver); }

    // The review keys of an image: derived from its Study, Series and SOP Instance UIDs.
    static void AssignKeys(_INSTANCE_ATTRIBUTE_INFO_ *record);
    // The opened image's keys, and its state and annotations when the table has its record.
    void Restore(CInstance *instance);
    // The record of the image into the table; false when it could not be collected or has no keys.
    bool Store(const CInstance *instance);
    // Each image into the table, then the saver once; nothing without a saver.
    void Save(const std::vector<CInstance *> &instances);
    // The cell's image is saved once the event under way is over: annotation notices arrive
    // while the annotation is still listed (deleted) or being selected. Dropped when the cell
    // or the context goes first.
    void SaveLater(QObject *context, CUIInstanceBase *cell);

    // Every image the study manager holds (its studies, series and instances, in order).
    static std::vector<CInstance *> OpenInstances(const CStudyManager *studies);

private:
    _USER_PARAM_ *m_configuration;
    std::function<void()> m_saver;
};
