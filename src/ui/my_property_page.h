#pragma once

// Qt
#include <QWidget>

class CMyConfigManager;

// The base of the settings pages: a page that knows whether its settings changed and whether a
// change needs a restart, which the settings sheet asks when it closes. Each page gives its
// controls their texts in SetControlTexts, through the language table. User-interface thread
// only.
class CMyPropertyPage : public QWidget {
    Q_OBJECT
public:
    // templateId and captionId name the page's layout and caption, as callers know them.
    explicit CMyPropertyPage(int templateId = 0, int captionId = 0, QWidget *parent = nullptr);

    virtual void SetControlTexts() = 0;
    virtual bool IsModified() const { return m_bModified; }
    virtual bool IsRestartRequired() const { return m_bRestartRequired; }
    void SetModified(bool modified = true) { m_bModified = modified; }
    void SetRestartRequired(bool required = true) { m_bRestartRequired = required; }

    // The page's title in the sheet.
    void SetPageTitle(const QString &title);
    QString GetPageTitle() const { return m_strCaption; }
    // Enables or disables every control of the page, then the page.
    void EnablePage(bool enable);

    int GetTemplateId() const { return m_templateId; }
    int GetCaptionId() const { return m_captionId; }

    // Whether the page has been shown once (its OnInitDialog ran): the sheet acts only on pages
    // that have, as it holds pages that never get a window.
    bool HasWindow() const { return m_bInitialised; }

    // The configuration the pages edit; set once by the settings sheet.
    static void SetConfigManager(CMyConfigManager *manager);
    static CMyConfigManager *GetConfigManager();

protected:
    // Runs once, before the page is first shown: the page builds its controls here.
    virtual bool OnInitDialog() { return true; }
    void showEvent(QShowEvent *event) override;

    bool m_bModified = false;
    bool m_bRestartRequired = false;

private:
    int m_templateId = 0;
    int m_captionId = 0;
    QString m_strCaption;
    bool m_bInitialised = false;
};
