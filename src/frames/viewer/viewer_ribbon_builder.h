#pragma once

// Qt
#include <QImage>
#include <QStringList>
// std
#include <functional>
#include <memory>
#include <vector>
// Local
#include "ui/menu_spec.h"
#include "ui/ribbon/ribbon_element.h"

class CMyRibbonBar;
class CMyRibbonButton;
class CMyRibbonCategory;
class CMyRibbonStatusBar;
struct _WINDOW_LEVEL_DATA_;
struct ViewerRibbonPanelSpec;

// Fills a viewer frame's ribbon and status bar once, while the frame is created: the "Presets"
// command on the tab row, the categories "Viewer" (10850), "Annotation" (10851), "Measurement"
// (10852) and "Veterinary" (10853) with their panels, and the status bar's pane 10500 and its
// "Show/Hide" group with the Thumbnail button (10504). Each element carries only a command id;
// the frame dispatches it and gives its state.
//
// The split buttons whose menus come from the configuration (window/level presets, marks, free
// lines, curve lines, clock faces) are filled by one menu builder, at build time and at every
// refresh alike: ["Default"] + the items + "Edit". Every item of a split button's menu is also
// a hidden element of its category, so that the quick-access toolbar and the frame toolbars know
// its texts and image.
//
// The artwork is one set of 197 command pictures at 16, 32 and 64 pixels whose indices the
// elements name; picture_tables.h says which picture file each index shows, and every command has
// one of its own. The builder owns nothing of the ribbon; it keeps the two small image sets
// the tab-row and status-bar buttons draw from, so it must outlive the bar and the status bar.
// User-interface thread only.
class CViewerRibbonBuilder {
public:
    static constexpr int kViewerKey = 10850;
    static constexpr int kAnnotationKey = 10851;
    static constexpr int kMeasurementKey = 10852;
    static constexpr int kVeterinaryKey = 10853;
    static constexpr int kImageCount = 197;

    CViewerRibbonBuilder();
    ~CViewerRibbonBuilder();
    CViewerRibbonBuilder(const CViewerRibbonBuilder &) = delete;
    CViewerRibbonBuilder &operator=(const CViewerRibbonBuilder &) = delete;

    bool SetRibbonBar(CMyRibbonBar *bar);
    bool SetPanelImages(RibbonImageStrips *images);
    bool SetSmallImages(RibbonImageStrips *images);
    bool SetStatusBar(CMyRibbonStatusBar *statusBar);
    // "UseLargeRibbonIcon": taken from the configuration when the process has one, unless set.
    void SetLargeIcons(bool large) { m_largeIcons = large ? 1 : 0; }
    // Where the menus' items come from; each call returns the current list. Unset: empty.
    struct Sources {
        std::function<std::vector<_WINDOW_LEVEL_DATA_>()> presets;
        std::function<QStringList()> marks;
        std::function<QStringList()> freeLines;
        std::function<QStringList()> curveLines;
        std::function<QStringList()> clockFaces;
        std::function<std::vector<int>()> offeredLayouts; // layout codes the monitors can show
    };
    void SetSources(Sources sources) { m_sources = std::move(sources); }

    // The tab row, the four categories and the status bar, in this order; false at the first
    // that fails (what was built stays).
    bool Build();

    // Rebuild the menus of the elements built here (their quick-access copies included).
    void RefreshPresetMenu();
    // 15370 marks, 15500 free lines, 15520 curve lines, 17030 clock faces; others do nothing.
    void RefreshUserItemMenu(int id);
    // The "Layout" menu for the layout codes the monitors can show now; without any, the
    // button is disabled and its tip says why.
    void RefreshLayoutMenu();

    // The window/level preset menu: the first ten presets as "[n] modality - title (W:w L:c)",
    // numbered 1..9 and 0, ids 14920.., then "Edit" 14930.
    static MenuSpec PresetMenu(const std::vector<_WINDOW_LEVEL_DATA_> &presets);
    // A user-item menu: "Default" (when defaultId is not 0), one item per name from firstId (at
    // most editId - firstId, names shown as stored), then "Edit" editId when the list has an
    // editor (the curve lines' has none).
    static MenuSpec UserItemMenu(const QStringList &names, int defaultId, int firstId, int editId,
                                 bool editable = true);
    // The layouts grouped by the monitors they cover ("2 Monitors" to "4 Monitors"), of the
    // plain types or, when an offered code is one of theirs, of the plus types; an item (and a
    // group) is enabled only when offered.
    static MenuSpec LayoutMenu(const std::vector<int> &offered);
    // The artwork: the 197 images side by side at size x size pixels; which 'R' for the ribbon
    // set, 'S' for the two-image tab-row strip, 'G' for the ten-image status-bar strip.
    static QImage Strip(char which, int size);
    // The same artwork as Strip's, each image drawn when first shown.
    static void SetPictures(RibbonImageStrips &strips, char which, bool withLarge);
    // One picture of the ribbon set at size x size logical pixels, drawn at the screens' pixel
    // ratio; null where the set has none.
    static QImage Picture(int index, int size);

private:
    bool buildTabElements();
    bool buildCategory(int key, const char *name, const std::vector<ViewerRibbonPanelSpec> &panels);
    bool addPanel(CMyRibbonCategory *category, const ViewerRibbonPanelSpec &panel);
    bool buildStatusBar();
    bool largeIcons() const;
    RibbonImageStrips categoryStrips() const;
    void fillUserItemButton(CMyRibbonButton *button, int family);
    void fillPresetButton(CMyRibbonButton *button);

    CMyRibbonBar *m_bar = nullptr;
    RibbonImageStrips *m_panelImages = nullptr;
    RibbonImageStrips *m_smallImages = nullptr;
    CMyRibbonStatusBar *m_statusBar = nullptr;
    int m_largeIcons = -1;
    Sources m_sources;
    std::vector<CMyRibbonButton *> m_layoutButtons; // owned by their panels
    // Image holders for the elements that stand outside a category (tab row, status bar).
    std::unique_ptr<CMyRibbonCategory> m_tabImages;
    std::unique_ptr<CMyRibbonCategory> m_statusImages;
};
