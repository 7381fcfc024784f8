/*
 * Runs the preset property sheet modally behind the PresetSheet interface and passes the font
 * changes of its pages on to the application. Each sheet object carries its own host, which the
 * dialog calls back while it runs; the result flags are read from the dialog after RunModal
 * returns.
 */
#include "application/settings_preset_sheet.h"

// Local
#include "application/zavrix_clinic_viewer_app.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dialogs/settings/preset_page_host.h"

namespace {

class AppPageHost : public PresetPageHost {
public:
    explicit AppPageHost(CZavrixClinicViewerApp &app)
        : m_app(app)
    { }
    bool ApplyRibbonFont(const QString &fontName, float ratio) override
    {
        return m_app.ApplyRibbonFont(fontName, ratio);
    }
    bool ApplyStudyListFont(const _STYLE_INFO_ &style) override { return m_app.ApplyStudyListFont(&style); }

private:
    CZavrixClinicViewerApp &m_app;
};

class SettingsPresetSheet : public PresetSheet {
public:
    explicit SettingsPresetSheet(CZavrixClinicViewerApp &app)
        : m_host(app)
    { }
    void RunModal(QWidget *parent) override
    {
        // Made here, as the parent is known only now; kept for the flags.
        m_sheet = std::make_unique<CMyPresetPropSheet>(parent, &m_host);
        m_sheet->DoModal();
    }
    // Null until RunModal has made the dialog; the flags below are false until then.
    QWidget *Window() const override { return m_sheet.get(); }
    bool EndedWithOk() const override { return m_sheet && m_sheet->IsConfirmed(); }
    bool ResetAllRequested() const override { return m_sheet && m_sheet->IsResetRequested(); }
    bool NeedsRestart() const override { return m_sheet && m_sheet->IsAnyPageRestartNeeded(); }

private:
    // Declared before m_sheet, so it is destroyed after the dialog that holds its address.
    AppPageHost m_host;
    std::unique_ptr<CMyPresetPropSheet> m_sheet;
};

} // namespace

PresetSheetFactory MakeSettingsPresetSheetFactory(CZavrixClinicViewerApp &app)
{
    return [&app] { return std::unique_ptr<PresetSheet>(std::make_unique<SettingsPresetSheet>(app)); };
}
