#pragma once

#include <QString>

namespace platform {

// What a command's button or menu item shows; filled by CommandTarget::updateCommand.
struct CommandState
{
    bool enabled = true;
    bool checked = false;
    bool hasText = false; // set by setText: only then does `text` replace the caption
    QString text;
    // Why a disabled command cannot run now; its tool tip says so.
    QString disabledReason;

    void setText(const QString &t)
    {
        text = t;
        hasText = true;
    }
};

// Frames and views that take numbered commands (ribbon buttons, menu items, keys).
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;
    // True when this target handled the command; false passes it on.
    virtual bool onCommand(int id) { return false; }
    // Called before the command's control is shown; the state starts enabled and
    // unchecked. True when this target knows the command.
    virtual bool updateCommand(int id, CommandState &state) { return false; }
};

} // namespace platform
