#pragma once

// Qt
#include <QWidget>

namespace platform {
class Graphics;
}

// The rows-by-columns grid picker: maxRows x maxColumns cells of 15 pixels on an 18-pixel pitch
// under a header that reads the block's size ("3x4"). Moving the mouse highlights the block from
// the top-left cell to the one under it; a press and release inside the grid picks it. Inside a
// layout popup the pick goes to the popup's button (OnLayoutSelected); under any other parent the
// parent is sent Message{WM_LAYOUT_CTRL_PICKED, kControlId, MakeLParam(rows, columns)}. When it is
// shown it moves the mouse cursor (through the cursor service) onto the block's last cell.
class CMyRibbonLayoutCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1234;

    explicit CMyRibbonLayoutCtrl(QWidget *parent = nullptr);

    // maxColumns x 18 + 6 by maxRows x 18 + text height + 11.
    QSize GetPreferredSize() const;
    // Both clamp to 1 ... the maximum.
    void SetLayout(int rows, int columns);
    void SetMaxLayout(int maxRows, int maxColumns);
    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    int GetMaxRows() const { return m_nMaxRows; }
    int GetMaxColumns() const { return m_nMaxColumns; }
    // The centre of a cell (rows and columns from 1), in the grid's coordinates.
    QPoint CellCenter(int row, int column) const;

    void Draw(platform::Graphics &g) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void picked();

    int m_nRows = 1;
    int m_nColumns = 1;
    int m_nMaxRows = 10;
    int m_nMaxColumns = 10;
    bool m_bButtonDown = false;
};
