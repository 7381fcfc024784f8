/*
 * Builds and refreshes the two toolbars of a study window: the study bar, with the same built-in
 * buttons in every view mode, and the view mode bar, whose buttons follow m_nViewMode. Both
 * builders clear the bar, insert the buttons and end in RefreshToolbars, which copies the current
 * state from m_status and updateCommand into the buttons. UpdateToolbarBoxes supplies the items of
 * the two combo boxes. Relayout and UpdateStatusText run the base work first and then the same
 * refresh, so the bars show the result. The close button's tooltip is answered here too.
 */
#include "view/layout/ui_study_viewer.h"

// Qt
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
// Local
#include "app/style_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/instance_attribute_info.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_viewer_artwork.h"
#include "view/layout/ui_instance_viewer.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base_manager.h"

using namespace studyviewer;

namespace {

// The study pictures, drawn when a button first shows one.
CMyToolBar *studyPicturesToolBar(QWidget *owner, bool large)
{
    return CreateViewerToolBar(owner, kStudyToolbarImageCount, StudyToolbarPicture, large ? 32 : 16);
}

// One strip per size for the process: the pictures never change.
const QImage &cineStrip(bool large)
{
    // Both sizes are made on the first call, whichever is asked for. The returned reference stays
    // valid until the process ends.
    static const QImage small = CineToolbarStrip(16);
    static const QImage big = CineToolbarStrip(32);
    return large ? big : small;
}

} // namespace

// Null while no study bar exists, so callers that can run before SetLargeToolbarIcons has to test
// the result.
CMyToolBar *CUIStudyViewer::GetStudyToolBar() const
{
    return qobject_cast<CMyToolBar *>(m_pStudyToolbar.data());
}

CMyToolBar *CUIStudyViewer::GetViewModeToolBar() const
{
    return qobject_cast<CMyToolBar *>(m_pViewModeToolbar.data());
}

// Also the way to build the study bar for the first time. A call with the size already in use
// keeps the bar but still replaces its buttons and the frame toolbars of the image cells.
bool CUIStudyViewer::SetLargeToolbarIcons(bool large)
{
    const bool wasLarge = m_status.m_bLargeToolbarIcons != 0;
    // The picture size is fixed when a bar is created, so a change of size needs a new bar.
    // Deleting it clears the guarded pointer, and the test below then creates the replacement.
    if (large != wasLarge && m_pStudyToolbar)
        delete m_pStudyToolbar.data();
    m_status.m_bLargeToolbarIcons = large ? 1 : 0;
    if (!m_pStudyToolbar)
        m_pStudyToolbar = studyPicturesToolBar(this, large);
    CMyToolBar *bar = GetStudyToolBar();
    // Button widths follow the style's scale; without a style they keep their base size. At a
    // scale of 1.5 the layout button is int(70 * 1.5) = 105 wide.
    const float s = m_pStyleInfo ? m_pStyleInfo->ScaleValue : 1.0f;
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = m_status.CurrentLayout();
    const int rows = layout ? layout->m_nRows : 1;
    const int columns = layout ? layout->m_nColumns : 1;

    {
        // The hold spans the whole refill and ends with this block, before the window is laid out
        // around the finished bar.
        const CMyToolBar::LayoutHold hold(bar);
        bar->RemoveAllButtons();
        bar->InsertButton(std::make_unique<CMyToolBarLayoutButton>(kCmdImageLayout, -1, uiText("Image Layout"),
                                                                   CMyToolBarComboBoxButton::CBS_DROPDOWNLIST,
                                                                   int(70 * s), rows, columns, 10, 10));
        bar->InsertSeparator();
        // The width is truncated twice: at scale 1 it is int(95 * 1.3) = 123, at scale 1.5 it is
        // int(142 * 1.3) = 184.
        bar->InsertButton(std::make_unique<CMyToolBarComboBoxButton>(kCmdViewModeBox, -1, uiText("View Mode"),
                                                                     CMyToolBarComboBoxButton::CBS_DROPDOWNLIST,
                                                                     int(int(95 * s) * 1.3)));
        bar->InsertButton(std::make_unique<CMyToolBarComboBoxButton>(kCmdSelectedSeries, -1, uiText("Selected Series"),
                                                                     CMyToolBarComboBoxButton::CBS_DROPDOWNLIST,
                                                                     int(95 * s)));
        bar->InsertSeparator();
        bar->InsertButton(
            std::make_unique<CMyToolBarButton>(kCmdSelectedImagesOnly, 41, uiText("Show Selected Images Only")));
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdKeyImagesOnly, 42, uiText("Show Key Images Only")));
        bar->InsertSeparator();
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdApplyThisSeries, 45, uiText("Apply To This Series")));
        bar->InsertButton(
            std::make_unique<CMyToolBarButton>(kCmdApplySelectedImages, 46, uiText("Apply To Selected Images")));
        bar->InsertSeparator();
        // A starting text only. The RefreshToolbars call at the end replaces it, and the zero
        // counts below, wherever updateCommand supplies a text for the button.
        m_status.m_strPageText = uiText("1 of 1");
        bar->InsertButton(std::make_unique<CMyToolBarTextButton>(kCmdPageText, -1, m_status.m_strPageText));
        bar->InsertSeparator();
        bar->InsertButton(
            std::make_unique<CMyToolBarTextButton>(kCmdCountText, -1,
                                                   studylayout::FillNumbers(uiText("Srs:%d Img:%d"), {0, 0})));
        bar->InsertSeparator();
        bar->EnableCustomizeButton(true, 0, QString());
        // The buttons the user added to every study toolbar of the screen.
        if (auto *manager = qobject_cast<CUIStudyBaseManager *>(parentWidget()))
            manager->AddCustomToolbarButtons(this);
    }

    // A new bar knows nothing of the stored enabled state, so it is applied again before the
    // layout.
    EnableToolbars(m_status.m_bToolbarsEnabled != 0);
    RecalcLayout();
    Relayout();
    for (CUISeriesBase *series : m_seriesCells) {
        for (int j = 0; j < series->GetCellCount(); ++j) {
            if (auto *cell = qobject_cast<CUIInstanceViewer *>(series->GetCellAt(j))) {
                // Frame toolbars have an icon size too, so each is destroyed and set up again.
                // Only a cell whose SetFrameToolBar succeeds is laid out again.
                cell->DestroyFrameToolBar();
                if (cell->SetFrameToolBar(large ? 1 : 0))
                    cell->RecalcLayout();
            }
        }
    }
    RefreshToolbars();
    return true;
}

// Has to run again after m_nViewMode changes, since the set of buttons is chosen only here. The
// old bar is always destroyed first, because the cine mode (20) draws from a different picture
// strip than the other modes.
bool CUIStudyViewer::BuildViewModeToolbar(bool large)
{
    DestroyViewModeToolbar();
    const bool cine = m_status.m_nViewMode == 20;
    m_pViewModeToolbar
        = cine ? CreateViewerToolBar(this, cineStrip(large), large ? 32 : 16) : studyPicturesToolBar(this, large);
    CMyToolBar *bar = GetViewModeToolBar();
    bar->RemoveAllButtons();
    // A negative image index makes a button that shows its text and no picture; any other index
    // selects a picture from the strip the bar was created with.
    const auto button = [&](int id, int image, const char *text) {
        auto b = std::make_unique<CMyToolBarButton>(id, image, uiText(text));
        if (image < 0) {
            b->SetShowText(true);
            b->SetShowImage(false);
        }
        bar->InsertButton(std::move(b));
    };
    switch (m_status.m_nViewMode) {
    case 10:
        button(kCmdVerticalScroll, -1, "Vertical Scroll");
        button(kCmdLinkAll, -1, "Link All");
        bar->InsertSeparator();
        button(kCmdPreviousSeries, -1, "Previous Series");
        button(kCmdNextSeries, -1, "Next Series");
        bar->InsertSeparator();
        button(kCmdShowSeries, -1, "Show Series");
        break;
    case 20:
        button(kCmdCineFirstFrame, 4, "First Frame");
        button(kCmdCinePreviousFrame, 0, "Previous Frame");
        button(kCmdCineNextFrame, 3, "Next Frame");
        button(kCmdCineLastFrame, 5, "Last Frame");
        bar->InsertSeparator();
        button(kCmdCinePlay, 1, "Play");
        button(kCmdCineStop, 2, "Stop");
        bar->InsertSeparator();
        // The rate starts as "1 fps", with only the unit translated. The number is put in
        // separately so that translations need not carry it.
        bar->InsertButton(std::make_unique<CMyToolBarTextButton>(
            kCmdCineRateText, -1, QStringLiteral("1 %1").arg(uiText("fps"))));
        bar->InsertSeparator();
        bar->InsertButton(std::make_unique<CMyToolBarTextButton>(kCmdCineDirectionText, -1, uiText("Forward")));
        bar->InsertSeparator();
        button(kCmdShowSeries, -1, "Show Series");
        break;
    case 30:
        button(kCmdSplitScout, -1, "Split Scout Image");
        button(kCmdSyncSlicePosition, -1, "Synchronize Slice Position");
        button(kCmdAllLines, -1, "All Lines");
        button(kCmd3DCursor, -1, "3D Cursor");
        bar->InsertSeparator();
        button(kCmdShowSeries, -1, "Show Series");
        break;
    case 50:
        // Template commands are numbered from kCmdTemplateFirst, and the offset tells the handler
        // which template is meant, so the offsets 1 and 3 must not be renumbered to close the gap.
        button(kCmdTemplateFirst + 1, -1, "FMX 16");
        button(kCmdTemplateFirst + 3, -1, "FMX 20");
        button(kCmdShowToothCode, -1, "Show Tooth Code");
        button(kCmdShowImageInfo, -1, "Show Image Info");
        break;
    case 60:
        button(kCmdPreviousView, -1, "Previous View");
        button(kCmdNextView, -1, "Next View");
        button(kCmdApplyAllViewTypes, -1, "Apply to All Selected View Type");
        button(kCmdShowViewType, -1, "Show View Type");
        bar->InsertSeparator();
        button(kCmdShowSeries, -1, "Show Series");
        break;
    // Any other mode gets a bar without built-in buttons, which can still be customized.
    default:
        break;
    }
    bar->EnableCustomizeButton(true, 0, QString());
    bar->setEnabled(m_status.m_bToolbarsEnabled != 0);
    // The direction button is created with "Forward", so the stored direction is applied once the
    // button is in the bar.
    if (cine)
        SetCineDirection(m_status.m_cineLayout.m_nDirection);
    RefreshToolbars();
    return true;
}

void CUIStudyViewer::UpdateToolbarBoxes()
{
    CMyToolBar *bar = GetStudyToolBar();
    if (!bar)
        return;
    if (auto *box = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdViewModeBox))) {
        // The modes offered depend on the study's modality and are filled in only while the box is
        // empty. Later calls just move the selection; replacing the buttons gives an empty box
        // that is filled again.
        if (box->GetCount() == 0) {
            const QString modality = m_pStudy ? m_pStudy->GetAttributeInfo()->modality : QString();
            for (const BoxItem &item : ViewModeItems(modality))
                box->AddItem(uiText(item.text.toLatin1().constData()), item.data);
        }
        box->SelectItemByData(m_status.m_nViewMode);
    }
    if (auto *box = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdSelectedSeries))) {
        // Unlike the modes, the series list is rebuilt on each call, because series windows can
        // come and go.
        box->RemoveAllItems();
        QStringList descriptions;
        for (CUISeriesBase *series : m_seriesCells) {
            if (!series || !series->GetSeries())
                continue;
            descriptions.append(series->GetSeries()->GetAttributeInfo()->seriesDescription);
        }
        const QStringList items = SeriesItems(descriptions, uiText("All Series"));
        for (const QString &item : items)
            box->AddItem(item);
        const int focused = m_status.m_nFocusedSeries;
        // A focus index outside the series entries selects the last item. With four items, focus 2
        // selects item 2, while focus -1 or 3 selects item 3.
        box->SelectItem(focused >= 0 && focused < box->GetCount() - 1 ? focused : box->GetCount() - 1);
    }
    UpdateToolbarTexts();
}

void CUIStudyViewer::UpdateToolbarTexts()
{
    CMyToolBar *bar = GetViewModeToolBar();
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = m_status.CurrentLayout();
    if (!bar || !layout)
        return;
    // The star marks that something is hidden: "*Show Series" as against "Show Series". It is put
    // before the translated text, so translations stay free of it.
    if (auto *b = dynamic_cast<CMyToolBarButton *>(bar->FindButtonById(kCmdShowSeries)))
        b->SetButtonText((layout->AnyHidden() ? QStringLiteral("*") : QString()) + uiText("Show Series"), false);
    // Only mode 60 inserts this button; in the other modes the lookup finds nothing and the block
    // is skipped.
    if (auto *b = dynamic_cast<CMyToolBarButton *>(bar->FindButtonById(kCmdShowViewType))) {
        const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &mammo = m_status.m_mammoLayout;
        bool hidden = false;
        for (int i = 0; i < int(mammo.m_pViewHidden.size()); ++i)
            hidden = hidden || mammo.IsViewHidden(i);
        b->SetButtonText((hidden ? QStringLiteral("*") : QString()) + uiText("Show View Type"), false);
    }
    // The texts may have changed width, so the bar is arranged once after both are set.
    bar->AdjustLayout();
    bar->update();
}

void CUIStudyViewer::EnableToolbars(bool enable)
{
    CUIStudyBase::EnableToolbars(enable);
    if (m_pViewModeToolbar)
        m_pViewModeToolbar->setEnabled(enable);
}

void CUIStudyViewer::RefreshToolbars()
{
    // Either bar may be missing, for example before the view mode bar is first built; the other is
    // still refreshed.
    for (CMyToolBar *bar : {GetStudyToolBar(), GetViewModeToolBar()}) {
        if (!bar)
            continue;
        bar->UpdateButtons();
        bool changed = false;
        for (int i = 0; i < bar->GetCount(); ++i) {
            ToolBarButton *button = bar->GetButton(i);
            if (!button || button->IsSeparator() || button->GetID() <= 0)
                continue;
            // Boxes take their selection from m_status rather than from updateCommand. The series
            // box is left alone while it has no items, as there is no last entry to fall back on.
            if (button->GetID() == kCmdViewModeBox || button->GetID() == kCmdSelectedSeries) {
                auto *box = dynamic_cast<CMyToolBarComboBoxButton *>(button);
                const int focused = m_status.m_nFocusedSeries;
                if (box && button->GetID() == kCmdViewModeBox)
                    box->SelectItemByData(m_status.m_nViewMode);
                else if (box && box->GetCount() > 0)
                    box->SelectItem(focused >= 0 && focused < box->GetCount() - 1 ? focused : box->GetCount() - 1);
                continue;
            }
            if (auto *layoutButton = dynamic_cast<CMyToolBarLayoutButton *>(button)) {
                const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = m_status.CurrentLayout();
                if (layout)
                    layoutButton->SetLayout(layout->m_nRows, layout->m_nColumns);
                continue;
            }
            if (auto *text = dynamic_cast<CMyToolBarTextButton *>(button)) {
                platform::CommandState state;
                // The text is set only when it differs, so a refresh that changes nothing costs no
                // new arrangement. Going from "1 of 1" to "1 of 12" sets changed, and the bar is
                // arranged once after the loop.
                if (updateCommand(button->GetID(), state) && state.hasText && text->Text() != state.text) {
                    text->SetButtonText(state.text);
                    changed = true;
                }
            }
        }
        if (changed)
            bar->AdjustLayout();
        bar->update();
    }
}

void CUIStudyViewer::Relayout()
{
    CUIStudyBase::Relayout();
    RefreshToolbars();
}

void CUIStudyViewer::UpdateStatusText()
{
    CUIStudyBase::UpdateStatusText();
    RefreshToolbars();
}

bool CUIStudyViewer::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The close button can be hit only while both the title and the button are shown; its
        // rectangle alone does not tell that.
        if (m_status.m_bShowTitle && m_status.m_bShowCloseButton && CloseButtonRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), uiText("Close the selected study"), this);
            return true;
        }
        QToolTip::hideText();
        // Ignoring the event lets Qt offer the tooltip request to the parent widget, while
        // returning true keeps it from the base class.
        event->ignore();
        return true;
    }
    return CUIStudyBase::event(event);
}
