#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <array>
#include <memory>
#include <vector>
// Local
#include "ui/ribbon/ribbon_element.h"

class CMyRibbonApplicationButton;
class CMyRibbonBar;
class CMyRibbonBaseElement;
class CMyRibbonButton;
class CMyRibbonStatusBar;

// Builds the study list's ribbon once, while its frame is created: the application button, the
// "Presets" command (10350), and the category "DICOM DIR" (10802) with the panels "Common",
// "Search Condition", "Study Date" and "Search". Once the ribbon has been laid out it makes the
// row of the two date edits as wide as the row of the quick-date buttons below it.
//
// The image strips, the application button and the status bar are the frame's; the builder
// only fills the strips (the command pictures picture_tables.h names) and keeps the tab order of the search inputs.
// User-interface thread only.
class CStudyListRibbonBuilder {
public:
    static constexpr int kCategoryKey = 10802;
    static constexpr int kPresetsId = 10350;
    static constexpr int kExitId = 11000;
    static constexpr int kViewerWindowId = 11010;
    static constexpr int kTildeId = 11825;
    static constexpr int kViewId = 11865;
    static constexpr int kCopyId = 12145;
    // Base widths, multiplied by FontSizeRatio and truncated.
    static constexpr int kSelectorWidth = 120;
    static constexpr int kValueWidth = 150;
    static constexpr int kDateWidth = 80;

    CStudyListRibbonBuilder();
    ~CStudyListRibbonBuilder();
    CStudyListRibbonBuilder(const CStudyListRibbonBuilder &) = delete;
    CStudyListRibbonBuilder &operator=(const CStudyListRibbonBuilder &) = delete;

    bool SetRibbonBar(CMyRibbonBar *bar);
    bool SetPanelImagesA(RibbonImageStrips *images);
    bool SetPanelImagesB(RibbonImageStrips *images);
    bool SetPanelImagesC(RibbonImageStrips *images);
    bool SetSmallImages(RibbonImageStrips *images);
    bool SetApplicationButton(CMyRibbonApplicationButton *button);
    bool SetStatusBar(CMyRibbonStatusBar *statusBar);
    // The settings the build reads: FontSizeRatio, UseLargeRibbonIcon and the stored fields
    // of the three condition selectors (an index outside 0..4 selects none). Taken from the
    // configuration when the process has one, unless set.
    void SetFontSizeRatio(float ratio) { m_ratio = ratio; }
    void SetLargeIcons(bool large) { m_largeIcons = large; }
    void SetSelectorFields(const std::array<int, 3> &fields) { m_selectorFields = fields; }

    // BuildTabElements, then BuildDicomDirCategory; true once both succeeded.
    bool Build();
    bool IsBuilt() const { return m_built; }
    bool IsAdjusted() const { return m_adjusted; }

    // The new widths of the two date edits for the widths of the quick-date row and the date
    // row. A difference below 2 either way goes to the end edit alone; a larger one is split
    // evenly over both, an odd difference first moved one step towards zero.
    struct DateEditWidths {
        int start = 0;
        int end = 0;
    };
    static DateEditWidths DateRowWidths(int quickRowWidth, int dateRowWidth, int startEditWidth);
    // Makes the date row as wide as the quick-date row once both are laid out: false (and
    // nothing changed) before the build or while either row has no rectangle; true when done,
    // and on every later call without changing anything.
    bool AdjustDateRowWidth();

    // The search inputs in tab order: the value inputs 11810-11812, the date edits 11821, 11822.
    const std::vector<CMyRibbonBaseElement *> &InputFocusList() const { return m_focusList; }
    const QStringList &SearchFieldNames() const { return m_fieldNames; }
    // A base width times the ratio, truncated.
    static int ScaledWidth(int base, float ratio) { return int(float(base) * ratio); }
    // The builder's artwork: a strip of count images of size x size pixels ('A', 'B', 'C' for
    // the panel strips, 'S' for the two-image tab-row strip).
    static QImage Strip(char which, int size);
    // The same artwork as Strip's, each image drawn when first shown.
    static void SetPictures(RibbonImageStrips &strips, char which, bool withLarge);

private:
    bool BuildTabElements();
    bool BuildDicomDirCategory();
    bool AddCommonPanel(class CMyRibbonCategory *category);
    bool AddSearchConditionPanel(CMyRibbonCategory *category);
    bool AddStudyDatePanel(CMyRibbonCategory *category);
    bool AddSearchPanel(CMyRibbonCategory *category);
    float ratio() const;
    bool largeIcons() const;

    bool m_built = false;
    bool m_adjusted = false;
    CMyRibbonBar *m_bar = nullptr;
    RibbonImageStrips *m_imagesA = nullptr;
    RibbonImageStrips *m_imagesB = nullptr;
    RibbonImageStrips *m_imagesC = nullptr;
    RibbonImageStrips *m_smallImages = nullptr;
    CMyRibbonApplicationButton *m_appButton = nullptr;
    CMyRibbonStatusBar *m_statusBar = nullptr;
    std::unique_ptr<CMyRibbonButton> m_presets; // until the category takes it
    QStringList m_fieldNames;
    std::vector<CMyRibbonBaseElement *> m_focusList;
    float m_ratio = -1.0f;
    int m_largeIcons = -1;
    std::array<int, 3> m_selectorFields {-2, -2, -2};
};
