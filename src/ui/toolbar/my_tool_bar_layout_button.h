#pragma once

// Local
#include "ui/toolbar/my_tool_bar_combo_box_button.h"

class CMyToolBarLayoutButtonPopupMenu;

// The layout picker of a toolbar: a flat box showing the layout as "%dx%d" (rows, columns). A click
// opens a grid of maxRows x maxColumns cells; a pick updates the box and posts the toolbar's owner
// Message{WM_COMMAND, MakeWParam(id, CBN_SELENDOK), MakeLParam(rows, columns)}.
// Rows and columns always lie between 1 and their maximum. Note the argument orders, kept as the
// callers know them: the constructor and SetMaxLayout take the maximum columns first, the popup and
// the grid take the maximum rows first.
class CMyToolBarLayoutButton : public CMyToolBarComboBoxButton {
public:
    // 1 x 1 of at most 10 x 10.
    CMyToolBarLayoutButton();
    CMyToolBarLayoutButton(int id, int image, const QString &label, unsigned comboStyle, int width, int rows,
                           int columns, int maxColumns, int maxRows);
    // Closes a grid still open.
    ~CMyToolBarLayoutButton() override;

    std::unique_ptr<ToolBarButton> CreateSame() const override;
    // The combo copy, then the layout, its text and its maximum (a copy of the 4 x 4 picker stays
    // 4 x 4).
    void CopyFrom(const ToolBarButton &source) override;
    // Opens the grid. False without a parent toolbar, or when another popup was open (it is closed).
    bool OpenPopup() override;
    bool IsDroppedDown() const override;

    // Stores the layout (clamped) and repaints; false, changing nothing, on no toolbar. The current
    // values return true without a repaint.
    virtual bool SetLayout(int rows, int columns);
    bool GetLayout(int &rows, int &columns) const;
    bool SetMaxLayout(int maxColumns, int maxRows);
    int GetMaxRows() const { return m_nMaxRows; }
    int GetMaxColumns() const { return m_nMaxColumns; }
    // The pick made in the grid: SetLayout, the command to the owner, the grid closed. False on no
    // toolbar.
    virtual bool OnLayoutSelected(int rows, int columns);
    CMyToolBarLayoutButtonPopupMenu *GetLayoutPopup() const;

protected:
    void StoreLayout(int rows, int columns);

    int m_nRows = 1;
    int m_nColumns = 1;
    int m_nMaxColumns = 10;
    int m_nMaxRows = 10;
    QPointer<CMyToolBarLayoutButtonPopupMenu> m_pLayoutPopup;
};

// The item standing for a hidden layout button in a toolbar's overflow menu: it opens the same grid
// with the hidden button's maximum; a pick is posted to the overflow menu's message window and
// closes the whole menu (the hidden button itself follows when the owner updates it).
class CMyToolBarLayoutMenuButton : public CMyToolBarLayoutButton {
public:
    CMyToolBarLayoutMenuButton() = default;
    CMyToolBarLayoutMenuButton(int id, int image, const QString &label, unsigned comboStyle, int width, int rows,
                               int columns)
        : CMyToolBarLayoutButton(id, image, label, comboStyle, width, rows, columns, 10, 10)
    { }
    std::unique_ptr<ToolBarButton> CreateSame() const override;
    bool OpenPopup() override;
    bool OnLayoutSelected(int rows, int columns) override;
};
