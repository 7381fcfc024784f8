#pragma once

// Qt
#include <QString>
// std
#include <deque>
#include <vector>

class QWidget;

namespace platform {

// Asks the user for a folder of the file system. The program asks through the one installed
// chooser: the desktop's folder dialog in the program, a scripted one in tests. User-interface
// thread only.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The folder chosen, without a trailing '/'; empty when the user cancelled or chose nothing
    // that is a folder of the file system. allowNewFolder offers creating a folder on the way.
    virtual QString choose(QWidget *owner, const QString &title, bool allowNewFolder) = 0;

    // The installed chooser, else the desktop's folder dialog. The caller keeps ownership of
    // what it installs and uninstalls it (null) before destroying it.
    static FolderChooser &instance();
    static void install(FolderChooser *chooser);
};

// The desktop's folder dialog (directories only).
class QtFolderChooser : public FolderChooser {
public:
    QString choose(QWidget *owner, const QString &title, bool allowNewFolder) override;
};

// Answers from a list instead of asking, and keeps the titles it was asked with; installs
// itself for its lifetime.
class ScriptedFolderChooser : public FolderChooser {
public:
    ScriptedFolderChooser() { install(this); }
    ~ScriptedFolderChooser() override { install(nullptr); }
    ScriptedFolderChooser(const ScriptedFolderChooser &) = delete;
    ScriptedFolderChooser &operator=(const ScriptedFolderChooser &) = delete;

    QString choose(QWidget *owner, const QString &title, bool allowNewFolder) override;

    std::vector<QString> titles;
    std::deque<QString> answers; // taken from the front; none left: cancelled
};

} // namespace platform
