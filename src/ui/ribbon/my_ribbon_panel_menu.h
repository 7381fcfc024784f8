#pragma once

// Qt
#include <QPointer>
#include <QWidget>
// std
#include <vector>

class CMyRibbonBar;
class CMyRibbonBaseElement;
class CMyRibbonCategory;
class CMyRibbonPanel;

// The surface inside a ribbon popup that lays out, draws and clicks what the popup shows: a
// collapsed panel's elements, a minimised ribbon's category, or a row of elements (the
// quick-access toolbar's hidden ones). The elements stay the bar's; while shown here they are
// drawn and placed in this widget.
class CMyRibbonPanelMenuBar : public QWidget {
    Q_OBJECT
public:
    CMyRibbonPanelMenuBar(CMyRibbonBar *bar, CMyRibbonPanel *panel, QWidget *parent);
    CMyRibbonPanelMenuBar(CMyRibbonBar *bar, CMyRibbonCategory *category, int width, QWidget *parent);
    CMyRibbonPanelMenuBar(CMyRibbonBar *bar, std::vector<CMyRibbonBaseElement *> elements, QWidget *parent);

    CMyRibbonPanel *GetPanel() const { return m_panel; }
    CMyRibbonCategory *GetCategory() const { return m_category; }
    std::vector<CMyRibbonBaseElement *> Elements() const;
    CMyRibbonBaseElement *HitTest(QPoint point) const;
    // Lays the content out; returns the size it needs.
    QSize Relayout();
    // Gives the elements back to the bar.
    void Release();
    // The bar is going away: nothing is given back.
    void Abandon()
    {
        m_released = true;
        m_bar = nullptr;
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPointer<CMyRibbonBar> m_bar;
    CMyRibbonPanel *m_panel = nullptr;
    CMyRibbonCategory *m_category = nullptr;
    std::vector<CMyRibbonBaseElement *> m_elements;
    int m_categoryWidth = 0;
    bool m_released = false;
};

// A popup of the ribbon (a collapsed panel, a minimised ribbon's category, the quick-access
// toolbar's hidden elements), with the flat border. It closes when the user clicks outside it
// or presses Escape, and gives its elements back to the bar when it closes; it deletes itself.
class CMyRibbonPanelMenu : public QWidget {
    Q_OBJECT
public:
    CMyRibbonPanelMenu(CMyRibbonBar *bar, CMyRibbonPanel *panel);
    CMyRibbonPanelMenu(CMyRibbonBar *bar, CMyRibbonCategory *category, int width);
    CMyRibbonPanelMenu(CMyRibbonBar *bar, std::vector<CMyRibbonBaseElement *> elements);
    ~CMyRibbonPanelMenu() override;

    CMyRibbonPanelMenuBar *GetMenuBar() const { return m_menuBar; }
    // Sizes the popup to its content and shows it with its top-left at the screen point, kept
    // inside the work area of the screen there.
    void ShowAt(QPoint global);
    // The element that opened it (its dropped-down mark is cleared on close).
    void SetOwnerElement(CMyRibbonBaseElement *element) { m_ownerElement = element; }
    // The bar is going away: the popup closes without touching it.
    void Abandon();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void init();
    QPointer<CMyRibbonBar> m_bar;
    CMyRibbonPanelMenuBar *m_menuBar = nullptr;
    CMyRibbonBaseElement *m_ownerElement = nullptr;
};
