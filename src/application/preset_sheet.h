#pragma once

// std
#include <functional>
#include <memory>

class QWidget;

// The "Presets" settings sheet as the application runs it: modal, then asked how it ended.
// The settings dialogs provide it through SetPresetSheetFactory; without a factory the
// presets command is disabled.
class PresetSheet {
public:
    virtual ~PresetSheet() = default;
    // Runs the sheet modally over `parent`; returns when the user closed it.
    virtual void RunModal(QWidget *parent) = 0;
    // The sheet's window once RunModal has made it; null before.
    virtual QWidget *Window() const { return nullptr; }
    // The sheet ended with OK.
    virtual bool EndedWithOk() const = 0;
    // The user asked the sheet to reset all settings.
    virtual bool ResetAllRequested() const = 0;
    // Some page reports a changed setting that takes effect only after a restart.
    virtual bool NeedsRestart() const = 0;
};

using PresetSheetFactory = std::function<std::unique_ptr<PresetSheet>()>;
