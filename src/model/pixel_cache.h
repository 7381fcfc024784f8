#pragma once

// std
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
// Qt
#include <QHashFunctions> // std::hash<QString>, before the map below instantiates it
#include <QString>

class _INSTANCE_PIXEL_DATA_;
struct _INSTANCE_ATTRIBUTE_INFO_;

// Pixel-data objects of images whose pixels are generated from their record (source kind 2),
// shared by the instances of every screen that show the same frame. One process-wide cache
// (Global()); separate caches only for tests.
//
// Every Acquire counts one user and every Release removes one; the object leaves the cache
// with its last user. Holders keep a shared_ptr, so a cell still drawing an object that has
// left the cache keeps it alive until it lets go. Thread-safe: the loading worker acquires
// while the user-interface thread releases.
class PixelCache
{
public:
    PixelCache() = default;
    PixelCache(const PixelCache &) = delete;
    PixelCache &operator=(const PixelCache &) = delete;

    static PixelCache &Global();

    // SOP Instance UID for frame 0, else "<uid>.<frame index>".
    static QString CacheKey(const _INSTANCE_ATTRIBUTE_INFO_ &record);

    // The object of the record's key, created (and listed as pending) when new, with one
    // more user counted.
    std::shared_ptr<_INSTANCE_PIXEL_DATA_> Acquire(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    // One user less: 1 when this release took the object out of the cache, else 0 (also for
    // a key that is not cached).
    int Release(const _INSTANCE_ATTRIBUTE_INFO_ &record);

    int UserCount(const QString &key) const;
    bool Contains(const QString &key) const;
    int Size() const;

    // Objects created here that still wait for their pixels, in creation order.
    std::vector<std::shared_ptr<_INSTANCE_PIXEL_DATA_>> PendingPixels() const;
    // True when no object of the study (by its Study Instance UID) still waits for its pixels.
    bool IsNotPending(const QString &studyInstanceUid) const;
    // Drops the pending entries of one study (by its Study Instance UID) and those whose
    // pixels have arrived; the objects stay cached.
    void ClearPending(const QString &studyInstanceUid);

private:
    struct Entry
    {
        std::shared_ptr<_INSTANCE_PIXEL_DATA_> data;
        int users = 0;
    };
    mutable std::mutex m_lock;
    std::unordered_map<QString, Entry> m_entries;
    std::vector<std::shared_ptr<_INSTANCE_PIXEL_DATA_>> m_pending;
};
