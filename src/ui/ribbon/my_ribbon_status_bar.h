#pragma once

// Qt
#include <QWidget>
// std
#include <memory>
#include <vector>
// Local
#include "platform/command_target.h"
#include "ui/ribbon/ribbon_element.h"

// The bottom bar of a frame: main elements from the left, extended elements from the right (the
// last one rightmost), 10 pixels apart; in information mode a text replaces the main elements.
// Dark (RGB(33,33,33)); a right click shows no menu. Elements can be added and removed at run time
// by id (a load's progress bar and "Stop" pane). Clicks go to the command target. Owns its
// elements. User-interface thread only.
class CMyRibbonStatusBar : public QWidget, public RibbonElementOwner {
    Q_OBJECT
public:
    explicit CMyRibbonStatusBar(QWidget *parent = nullptr);
    ~CMyRibbonStatusBar() override;

    // Where clicks go and states come from; not owned, may be null.
    void SetCommandTarget(platform::CommandTarget *target) { m_target = target; }

    CMyRibbonBaseElement *AddElement(std::unique_ptr<CMyRibbonBaseElement> element);
    CMyRibbonBaseElement *AddExtendedElement(std::unique_ptr<CMyRibbonBaseElement> element);
    // Elements added while a frame runs (the status bar owns them from now on); main side.
    CMyRibbonBaseElement *AddDynamicElement(std::unique_ptr<CMyRibbonBaseElement> element);
    // Removes and deletes the first element with the id; false when there is none.
    bool RemoveElement(int id);
    CMyRibbonBaseElement *FindElement(int id) const;
    int GetCount() const { return int(m_main.size()); }
    int GetExCount() const { return int(m_extended.size()); }
    CMyRibbonBaseElement *GetElement(int index) const;
    CMyRibbonBaseElement *GetExElement(int index) const;

    void SetInformation(const QString &text);
    QString GetInformation() const { return m_information; }
    bool IsInformationMode() const { return !m_information.isEmpty(); }
    QRect InformationRect() const { return m_infoRect; }

    void RecalcLayout();
    void Draw(platform::Graphics &g);
    QSize sizeHint() const override;
    // Never shorter than its items: a status bar of a main window lays out by the least size.
    QSize minimumSizeHint() const override;

    // The layout as a function of sizes: extended items right to left (leaving those that do not
    // fit empty), then 10 pixels, then main items left to right while they fit, separators first,
    // doubled or last left empty.
    struct Item {
        QSize size;
        bool visible = true;
        bool separator = false;
    };
    struct Layout {
        std::vector<QRect> main;
        std::vector<QRect> extended;
        QRect information;
    };
    static Layout LayoutItems(const QRect &client, const std::vector<Item> &main, const std::vector<Item> &extended,
                              bool informationMode);

    // RibbonElementOwner
    void SendCommand(int id) override;
    bool QueryCommandState(int id, platform::CommandState &state) override;
    void ElementResized(CMyRibbonBaseElement *) override { RecalcLayout(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CMyRibbonBaseElement *hitTest(QPoint point) const;
    CMyRibbonBaseElement *adopt(std::unique_ptr<CMyRibbonBaseElement> element);

    platform::CommandTarget *m_target = nullptr;
    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_main;
    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_extended;
    QString m_information;
    QRect m_infoRect;
    CMyRibbonBaseElement *m_hot = nullptr;
    CMyRibbonBaseElement *m_pressed = nullptr;
};
