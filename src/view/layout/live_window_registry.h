#pragma once

// Qt
#include <QHash>
#include <QObject>
#include <QPointer>

// Numbers for windows (and image cells, which are windows only while on their page) that drag
// data can name instead of addresses. A window gets its id on
// first use and keeps it; an id whose window is gone resolves to null, and ids are never
// reused within a run, so a stale or forged number can only name nothing or a live window.
// User-interface thread only.
class LiveWindowRegistry {
public:
    static LiveWindowRegistry &instance();

    // The window's id (from 1), given on the first call; 0 for null.
    int idOf(QObject *window);
    // The live window of an id, else null.
    QObject *resolve(int id) const;
    template <class T>
    T *resolveAs(int id) const
    {
        return qobject_cast<T *>(resolve(id));
    }
    int size() const { return int(m_windows.size()); }

private:
    void prune();

    QHash<int, QPointer<QObject>> m_windows;
    int m_next = 1;
};
