/*
 * Keeps a map from frame key to shared object and user count, and a list of objects still waiting
 * for pixels, both under one mutex. Acquire can add to both; Release takes the object out of both
 * once its last user goes. The two rebuild the key from the record, so a caller must pass the same
 * UID and frame index to each for the counts to balance.
 */
#include "model/pixel_cache.h"

// std
#include <algorithm>

#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"

PixelCache &PixelCache::Global()
{
    static PixelCache cache;
    return cache;
}

QString PixelCache::CacheKey(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    if (record.frameIndex == 0)
        return record.sopInstanceUid;
    return QStringLiteral("%1.%2").arg(record.sopInstanceUid).arg(record.frameIndex);
}

std::shared_ptr<_INSTANCE_PIXEL_DATA_> PixelCache::Acquire(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    const QString key = CacheKey(record);
    std::lock_guard<std::mutex> guard(m_lock);
    // A new key gets an entry with a null pointer and 0 users; the null is what marks it as not
    // yet created.
    Entry &entry = m_entries[key];
    if (!entry.data) {
        try {
            entry.data = std::make_shared<_INSTANCE_PIXEL_DATA_>();
            if (entry.data->Deferred && !entry.data->Loaded)
                m_pending.push_back(entry.data);
        } catch (...) {
            // Left in place, the entry of a failed creation would have 0 users yet still be found
            // by Contains and counted by Size.
            m_entries.erase(key);
            throw;
        }
    }
    ++entry.users;
    return entry.data;
}

int PixelCache::Release(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    const QString key = CacheKey(record);
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return 0;
    if (--found->second.users > 0)
        return 0;
    // The pending list holds its own shared_ptr, so an object left there would outlive its last
    // user and could keep IsNotPending false.
    const auto pending = std::find(m_pending.begin(), m_pending.end(), found->second.data);
    if (pending != m_pending.end())
        m_pending.erase(pending);
    m_entries.erase(found);
    return 1;
}

int PixelCache::UserCount(const QString &key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? 0 : found->second.users;
}

bool PixelCache::Contains(const QString &key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.count(key) != 0;
}

int PixelCache::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_entries.size());
}

std::vector<std::shared_ptr<_INSTANCE_PIXEL_DATA_>> PixelCache::PendingPixels() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, so the caller can walk it without the lock while other threads change the
    // list.
    return m_pending;
}

bool PixelCache::IsNotPending(const QString &studyInstanceUid) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::none_of(m_pending.begin(), m_pending.end(), [&](const std::shared_ptr<_INSTANCE_PIXEL_DATA_> &data) {
        // Loaded objects stay listed until ClearPending or Release removes them, so being listed
        // is not enough to count as waiting.
        return data->StudyInstanceUid == studyInstanceUid && !data->Loaded;
    });
}

void PixelCache::ClearPending(const QString &studyInstanceUid)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const std::shared_ptr<_INSTANCE_PIXEL_DATA_> &data) {
                                       return data->StudyInstanceUid == studyInstanceUid || data->Loaded;
                                   }),
                    m_pending.end());
}
