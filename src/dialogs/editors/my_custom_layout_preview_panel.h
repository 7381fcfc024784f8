#pragma once

// Qt
#include <QPointer>
// std
#include <vector>
// Local
#include "dialogs/editors/custom_layout_geometry.h"
#include "ui/my_wnd.h"

class CMyCustomLayoutElement;
class QScrollBar;

// The scrolling panel of format thumbnails of the custom format dialog: four a row, 8 pixels
// apart and from the edges, each 1.3 times as high as wide, whole rows scrolled with the bar at
// the right or the wheel. A click on a thumbnail makes it the only chosen one and is passed on
// (chosen). The panel owns its thumbnails. User-interface thread only.
class CMyCustomLayoutPreviewPanel : public CMyWnd {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kMargin = 8;

    explicit CMyCustomLayoutPreviewPanel(QWidget *parent = nullptr);
    ~CMyCustomLayoutPreviewPanel() override;

    // Becomes a hidden child of parent.
    void Create(QWidget *parent);
    // Takes the thumbnail (re-parented to the panel) at the end.
    void AddElement(CMyCustomLayoutElement *element);
    int GetCount() const { return int(m_elements.size()); }
    // Null past the end.
    CMyCustomLayoutElement *GetElement(int index) const;
    // Deletes every chosen thumbnail and scrolls back to the top.
    void RemoveChosen();
    void ScrollToEnd();
    void RecalcLayout();

    int ScrollPosition() const { return m_nPosition; }
    int MaximumPosition() const { return m_nMaximum; }
    int VisibleRows() const { return m_nVisibleRows; }
    QScrollBar *ScrollBar() const { return m_scroll; }
    // The thumbnails' width: the panel less the scroll bar.
    int ThumbnailsWidth() const;

signals:
    void chosen(QPointer<CMyCustomLayoutElement> element);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void onChosen(QPointer<CMyCustomLayoutElement> element);
    void onScrolled(int value);

    std::vector<CMyCustomLayoutElement *> m_elements; // children
    QScrollBar *m_scroll = nullptr;
    int m_nVisibleRows = 1;
    int m_nPosition = 0;
    int m_nMaximum = 0;
    bool m_bLayingOut = false;
};
