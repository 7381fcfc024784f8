#pragma once

// Local
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;

// The first page of the "Presets" sheet: the program's release date and version (read-only),
// and the interface language, picked from the tables of the language folder. The pick is kept
// on the page; the sheet stores it in the configuration on OK. The restart flag is set while
// the pick differs (ignoring case) from the configured language.
//
// Controls, built on first show: version grid "id1074", language grid "id1075" with the
// "Language" row (data id 1000). User-interface thread only.
class CMyPresetAboutPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kVersionGridId = 1074;
    static constexpr int kLanguageGridId = 1075;
    static constexpr int kLanguageId = 1000;

    explicit CMyPresetAboutPage(QWidget *parent = nullptr);
    ~CMyPresetAboutPage() override;

    void SetControlTexts() override { }

    void SetLanguage(const QString &language) { m_strLanguage = language; }
    QString GetLanguage() const { return m_strLanguage; }
    // Shows the language name again; nothing before the page was first shown.
    void RefreshLanguageGrid();

    // A grid's row changed: true when handled (the changed flag is then set).
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);

    // Where the languages are listed from; empty: the program's "MultiLanguage" folder.
    static void SetLanguageFolder(const QString &folder);
    static QString GetLanguageFolder();

    // The release date and version shown.
    static QString ReleaseDate();
    static QString VersionText();

    CMyPropertyGridCtrl *VersionGrid() const { return m_wndVersionGrid; }
    CMyPropertyGridCtrl *LanguageGrid() const { return m_wndLanguageGrid; }

protected:
    bool OnInitDialog() override;

private:
    void BuildVersionGrid();
    void BuildLanguageGrid();
    bool OnLanguageGridChanged(CMyPropertyGridProperty *property);

    CMyPropertyGridCtrl *m_wndVersionGrid = nullptr;  // child, made on first show
    CMyPropertyGridCtrl *m_wndLanguageGrid = nullptr; // child, made on first show
    QString m_strLanguage = QStringLiteral("English");
};
