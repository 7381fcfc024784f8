/*
 * Turns a snapshot of facts about the clicked point into one of three outcomes: click left alone,
 * click swallowed without a menu, or a menu to show. Nothing here queries the ribbon, so the
 * caller has to fill the whole context first. BuildRibbonContextMenu tests the cases that get no
 * menu, then adds the items for the clicked element, and closes with the minimise item. The
 * access-toolbar wording follows the category's key group.
 */
#include "ui/ribbon/ribbon_context_menu.h"

// Local
#include "ui/ui_text.h"

// The result is also the index into both text tables of accessText, so a new group needs an entry
// in each of them.
int RibbonKeyGroup(int key)
{
    if (key >= 10850 && key <= 10853)
        return 1;
    if (key == 10860)
        return 2;
    if (key == 10870)
        return 3;
    return 0;
}

namespace {

// Group 0 gives an empty string, which callers read as "add no item"; the early return also keeps
// the null at index 0 from being used. Key 10860 is group 2 and gives the Print wording.
QString accessText(bool add, int key)
{
    static const char *const adds[] = {nullptr, "Add to Viewer Access Toolbar...", "Add to Print Access Toolbar...",
                                       "Add to Stitch Access Toolbar..."};
    static const char *const removes[] = {nullptr, "Remove from Viewer Access Toolbar...",
                                          "Remove from Print Access Toolbar...",
                                          "Remove from Stitch Access Toolbar..."};
    const int group = RibbonKeyGroup(key);
    if (group == 0)
        return QString();
    return TranslateUiText(QString::fromLatin1(add ? adds[group] : removes[group]));
}

} // namespace

RibbonMenuDecision BuildRibbonContextMenu(const RibbonMenuContext &c)
{
    RibbonMenuDecision d;
    // Returning d untouched means NotHandled, whereas the study list below claims the click.
    if (c.bothButtonsDown || c.collapsedPanelButton)
        return d;
    if (c.frame == RibbonMenuContext::Frame::StudyList) {
        d.result = RibbonMenuDecision::Result::HandledNoMenu;
        return d;
    }
    if (c.frame != RibbonMenuContext::Frame::Viewer)
        return d;
    if (c.hasElement) {
        if (c.subItemOfFlaggedButton) {
            d.result = RibbonMenuDecision::Result::HandledNoMenu;
            return d;
        }
        if (c.foundInQuickAccess) {
            // Comes down to this: there is a category, and the element is a toolbar copy or the
            // menu is not the customize button's.
            if (c.hasCategory && ((!c.quickAccessCopy && !c.customizeButtonMenu) || c.quickAccessCopy)) {
                const QString text = accessText(false, c.categoryKey);
                // 105 + 1 is RibbonMenuRemoveFromQuickAccess.
                if (!text.isEmpty())
                    d.menu.AppendItem(RibbonMenuAddToQuickAccess + 1, text);
            }
        } else if (c.canAddToQuickAccess && c.viewerAccessAllows) {
            QString text;
            // A toolbar copy, or an element without a category, gets the viewer wording whatever
            // the key.
            if (c.hasCategory && !c.quickAccessCopy)
                text = accessText(true, c.categoryKey);
            else
                text = TranslateUiText(QStringLiteral("Add to Viewer Access Toolbar..."));
            if (!text.isEmpty()) {
                // An element already held somewhere in the toolbar's tree keeps its item, but
                // disabled, unless a toolbar button has the id in its menu.
                const bool greyed = !c.inQuickAccessMenu && c.quickAccessHasAnywhere;
                d.menu.AppendItem(RibbonMenuAddToQuickAccess, text, false, !greyed);
            }
        }
        const bool viewMode = c.hasCategory && c.categoryKey >= 10850 && c.categoryKey <= 10853;
        if (viewMode && !c.quickAccessCopy && !c.customizeButtonMenu) {
            if (c.study.enabled && c.study.allows) {
                if (c.study.contains)
                    d.menu.AppendItem(RibbonMenuRemoveFromStudyToolbar,
                                      TranslateUiText(QStringLiteral("Remove from Study Toolbar...")));
                else
                    d.menu.AppendItem(RibbonMenuAddToStudyToolbar,
                                      TranslateUiText(QStringLiteral("Add to Study Toolbar...")));
            }
            if (c.enlarged.enabled && c.enlarged.allows) {
                // The kind is inserted before translation, so the translator is given the complete
                // sentence.
                const QString kind = c.screenSizeMode ? QStringLiteral("Screen Size") : QStringLiteral("Real Size");
                if (c.enlarged.contains)
                    d.menu.AppendItem(RibbonMenuRemoveFromEnlargedToolbar,
                                      TranslateUiText(QStringLiteral("Remove from %1 Toolbar...").arg(kind)));
                else
                    d.menu.AppendItem(RibbonMenuAddToEnlargedToolbar,
                                      TranslateUiText(QStringLiteral("Add to %1 Toolbar...").arg(kind)));
            }
        }
    }
    // A click on no element adds nothing above, and the menu must not open with a separator.
    if (!d.menu.IsEmpty())
        d.menu.AppendSeparator();
    const QString minimize = TranslateUiText(QStringLiteral("Minimize the Ribbon..."));
    if (c.minimised)
        d.menu.AppendItem(RibbonMenuRestore, minimize, true);
    else
        d.menu.AppendItem(RibbonMenuMinimize, minimize);
    d.result = RibbonMenuDecision::Result::Menu;
    return d;
}
