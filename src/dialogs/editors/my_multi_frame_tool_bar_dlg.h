#pragma once

// Qt
#include <QDialog>
#include <QPointer>
#include <QRect>

class CMyToolBar;
class QSlider;
class QSpinBox;
class QLineEdit;

// The frame-rate pop-up of a cine toolbar: a small borderless window laid over the toolbar from
// the frame-rate button to the toolbar's right end (less a viewer cell's margin). A spin box of
// 1..99 frames a second, whose text cannot be typed into, sets the view's rate at every step;
// the pop-up closes when it loses activation (a click elsewhere) or by its close button, and
// the rate set stays. It opens with the spin box focused: the arrow keys step the rate at once. The views are a viewer cell (button 20199, its own rate) and a study
// viewer (button 19915, the cine view's rate); any other owner gets no pop-up.
// RegisterFrameRatePopup makes the cine toolbars open it. User-interface thread only.
class CMyMultiFrameToolBarDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 40;

    explicit CMyMultiFrameToolBarDlg(QWidget *parent = nullptr);
    ~CMyMultiFrameToolBarDlg() override;

    void SetOwnerView(QObject *view) { m_pOwnerView = view; }
    void SetToolBar(CMyToolBar *toolbar);
    // Places the pop-up and reads the view's rate; false (no pop-up) without a toolbar window
    // or when less than 40 pixels remain from the button to the toolbar's end.
    bool Prepare();
    // The rate of the owner view (0 for an owner that is no cine view).
    int CurrentRate() const;
    // A new text of the rate: 100 or more is refused (the view's rate shows again); anything
    // smaller goes to the view at once. Empty counts as 0, which the view takes as 1.
    void ApplyRateText(const QString &text);
    QSpinBox *Spin() const { return m_pSpin; }
    QLineEdit *Edit() const;
    QRect CloseButtonRect() const { return m_rcClose; }
    // The pop-up's place in screen coordinates, as Prepare computed it.
    QRect PopupRect() const { return m_rcPopup; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutControls();
    void setViewRate(int rate);

    QSpinBox *m_pSpin = nullptr;
    QSlider *m_pSlider = nullptr;
    QPointer<QObject> m_pOwnerView;
    QPointer<CMyToolBar> m_pToolBar;
    QRect m_rcClose;
    QRect m_rcPopup;
    bool m_bCloseHot = false;
    bool m_bClosePushed = false;
    bool m_bApplying = false;
};

// Makes the cine toolbars of viewer cells and study viewers open the pop-up (one at a time).
void RegisterFrameRatePopup();
