/*
 * Builds, places, refreshes and removes the cine toolbar of a multi-frame viewer cell.
 * SetFrameToolBar records in m_cineBarWanted that the cell should have one, while the widget
 * exists only as long as the cell has a surface: OnSurfaceTaken builds it and OnSurfaceReleased
 * deletes it. Its texts are read from the cell through updateCommand, so a rebuilt toolbar picks
 * up the current state.
 */
#include "view/layout/ui_instance_viewer.h"

// Local
#include "model/instance.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/toolbar_codes.h"
#include "view/layout/study_viewer_artwork.h"
#include "view/layout/ui_study_viewer.h"

bool CUIInstanceViewer::SetFrameToolBar(int flag)
{
    // Stored even when the call fails. An existing toolbar keeps its icon size; the new flag
    // counts the next time one is built.
    m_status.frameToolbarFlag = flag;
    if (!m_status.frameToolbarAllowed)
        return false;
    if (m_cineBar)
        return true;
    const CInstance *instance = GetInstance();
    if (!GetStudyViewer() || !instance || !instance->IsMultiFrame() || m_status.thumbnailFlag)
        return false;
    m_cineBarWanted = true;
    // The toolbar is a child of the cell's window: a cell off its page gets it when it is shown.
    if (Surface())
        buildCineBar();
    return true;
}

// Needs a surface, which both callers make sure of.
void CUIInstanceViewer::buildCineBar()
{
    const bool large = m_status.frameToolbarFlag != 0;
    const int size = large ? 32 : 16;
    // Both strips are made once, at the first toolbar, and shared by all cells.
    static const QImage small = CineToolbarStrip(16);
    static const QImage big = CineToolbarStrip(32);
    CMyToolBar *bar = CreateViewerToolBar(Surface(), large ? big : small, size);
    // The release notice comes to the cell itself, whatever window the toolbar is in by then.
    bar->SetButtonUpNotifyWnd(this);
    // Must be set before the refresh at the end, which does nothing while m_cineBar is null.
    m_cineBar = bar;
    bar->InsertButton(std::make_unique<CMyToolBarButton>(kCinePrevious, 0, translated("Previous Frame")));
    bar->InsertButton(std::make_unique<CMyToolBarButton>(kCineNext, 3, translated("Next Frame")));
    bar->InsertSeparator();
    bar->InsertButton(std::make_unique<CMyToolBarButton>(kCinePlay, 1, translated("Play")));
    bar->InsertButton(std::make_unique<CMyToolBarButton>(kCineStop, 2, translated("Stop")));
    bar->InsertSeparator();
    // The starting texts of the rate, direction and counter buttons are placeholders;
    // RefreshCineToolBar replaces them with what updateCommand reports.
    bar->InsertButton(
        std::make_unique<CMyToolBarTextButton>(kCineRate, -1, QStringLiteral("1 %1").arg(translated("fps"))));
    bar->InsertSeparator();
    bar->InsertButton(std::make_unique<CMyToolBarTextButton>(kCineDirection, -1, translated("Forward")));
    bar->InsertSeparator();
    bar->InsertButton(
        std::make_unique<CMyToolBarTextButton>(kCineFrameCounter, -1, QStringLiteral("1/1 %1").arg(translated("frame"))));
    bar->EnableCustomizeButton(true, 0, QString());
    bar->SetLongPressCommand(kCinePlay, kCinePlayAll);
    bar->SetLongPressCommand(kCineStop, kCineStopAll);
    RecalcLayout();
    RefreshCineToolBar();
}

bool CUIInstanceViewer::DestroyFrameToolBar()
{
    // Cleared so that the next OnSurfaceTaken does not bring the toolbar back. Deleting the widget
    // sets the QPointer to null by itself.
    m_cineBarWanted = false;
    if (m_cineBar)
        delete m_cineBar.data();
    m_status.toolbarStripRect.setEmpty();
    return true;
}

void CUIInstanceViewer::OnSurfaceTaken()
{
    if (m_cineBarWanted && !m_cineBar)
        buildCineBar();
}

void CUIInstanceViewer::OnSurfaceReleased()
{
    // Nothing of the toolbar is kept: it is built again, with the cell's state, on the page.
    if (m_cineBar)
        delete m_cineBar.data();
}

void CUIInstanceViewer::RefreshCineToolBar()
{
    CMyToolBar *bar = m_cineBar.data();
    if (!bar)
        return;
    bar->UpdateButtons();
    bool changed = false;
    for (int i = 0; i < bar->GetCount(); ++i) {
        auto *text = dynamic_cast<CMyToolBarTextButton *>(bar->GetButton(i));
        if (!text)
            continue;
        platform::CommandState state;
        // Only a text that differs is set, so a refresh at each frame lays the toolbar out once at
        // most, and not at all when no text changed.
        if (updateCommand(text->GetID(), state) && state.hasText && state.text != text->Text()) {
            text->SetButtonText(state.text);
            changed = true;
        }
    }
    if (changed)
        bar->AdjustLayout();
    bar->update();
}

void CUIInstanceViewer::LayoutFrameToolBar()
{
    CMyToolBar *bar = m_cineBar.data();
    const CInstance *instance = GetInstance();
    if (!bar || m_status.thumbnailFlag || !instance || !instance->IsMultiFrame()) {
        m_status.toolbarStripRect.setEmpty();
        if (bar)
            bar->hide();
        return;
    }
    const int height = bar->sizeHint().height() + 1;
    // Starts from the full cell each time, so repeated layouts do not shrink the image area
    // further and further.
    m_status.contentRect = m_status.cellRect;
    platform::Rect strip = m_status.contentRect;
    strip.left -= 1;
    strip.right += 1;
    // With a height of 36 and a cell bottom of 300 the strip runs from 265 to 301 and the image
    // area ends at 264. The strip also reaches one pixel past the cell on the left and right.
    strip.top = strip.bottom - height + 1;
    strip.bottom += 1;
    m_status.toolbarStripRect = strip;
    bar->setGeometry(strip.toQRect());
    bar->show();
    m_status.contentRect.bottom -= height;
}

qintptr CUIInstanceViewer::onMessage(const platform::Message &message)
{
    // Other messages return 0, unhandled. The toolbar click carries no position, so the flag alone
    // tells OnLButtonUp where it came from.
    if (message.id == WM_LBUTTONUP && message.wParam == kToolBarButtonUpNotice) {
        OnLButtonUp(kCellToolbarClick, QPoint());
        return 1;
    }
    return 0;
}
