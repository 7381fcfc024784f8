#pragma once

// Qt
#include <QColor>
#include <QPointer>
#include <QWidget>
// Local
#include "app/custom_image_layout_info.h"
#include "dialogs/editors/custom_layout_geometry.h"

namespace platform {
class Graphics;
}

// A window that shows one custom print format, and is that format's record: as a thumbnail of
// the custom format dialog, the grid in a square with the alias (or "rows x columns") in the
// band below, hovered and chosen with the mouse; as the base of the designer, the grid over
// the whole window with block numbers. Block rectangles follow the window's size; numbers
// given by an order stay through resizes. User-interface thread only.
class CMyCustomLayoutElement : public QWidget, public _CUSTOM_IMAGE_LAYOUT_INFO_ {
    Q_OBJECT
public:
    explicit CMyCustomLayoutElement(QWidget *parent = nullptr);
    ~CMyCustomLayoutElement() override;

    // Becomes a hidden child of parent.
    void Create(QWidget *parent);
    // Rows and columns held within 2..10; the grid is built anew: merges, order, selection and
    // numbers are gone, the blocks numbered row-major.
    void SetGridSize(int rows, int columns);
    void Rebuild();
    virtual void RecalcLayout();
    // Clears every selection but the given cell's (null clears all).
    virtual void SelectBlock(const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ *cell);
    // The block under a point in window pixels: the master for any point of a merged block.
    _CUSTOM_IMAGE_LAYOUT_ELEMENT_ *HitTest(QPoint point);
    // Takes a copy of the record (no selection), repaired where it does not hold together.
    void SetLayout(const _CUSTOM_IMAGE_LAYOUT_INFO_ &layout);
    const _CUSTOM_IMAGE_LAYOUT_INFO_ &GetLayout() const { return *this; }
    QString GetAlias() const { return Alias; }
    void SetAlias(const QString &alias);
    int GetRows() const { return Rows; }
    int GetColumns() const { return Columns; }
    // A format with a merged block is a custom layout; one without is a standard one.
    bool HasMergedBlock() const;
    bool IsCurrent() const { return m_bCurrent; }
    void ClearCurrent();
    bool IsHovered() const { return m_bHovered; }
    bool IsOrderMode() const { return m_order.orderMode; }

    // What the window paints.
    void Draw(platform::Graphics &g) const;
    // The pen width and colour of the frame and lines in the current state.
    float PenWidth() const;
    QColor PenColor() const;

signals:
    // The thumbnail was clicked: it is the chosen one now.
    void chosen(QPointer<CMyCustomLayoutElement> element);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    customlayout::Edges clientEdges() const;

    QColor m_clrBackground {0, 0, 0};
    QColor m_clrLine {255, 255, 255};
    QColor m_clrHighlight {255, 255, 0};
    bool m_bHovered = false;
    bool m_bPressed = false;
    bool m_bCurrent = false;
    bool m_bSquareWithCaption = true;
    bool m_bShowNumbers = false;
    customlayout::OrderState m_order;
};
