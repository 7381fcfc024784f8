#pragma once

// Qt
#include <QDialog>
#include <QFont>
// std
#include <array>
// Local
#include "platform/message.h"
#include "platform/rect.h"
#include "ui/my_ribbon_caption_button.h"

namespace platform {
class Graphics;
}

// The base of the program's dialogs: a frameless dialog that draws its own flat caption (title,
// and a close button; minimise and maximise only where a dialog asks for them), a one-pixel
// border in the highlight colour while active, a black body and 11-pixel fonts on every control.
// It moves by its caption and, when resizable, sizes by its edges, through the window manager.
//
// Derived dialogs put their controls into body(), the area below the caption inside the border,
// and do their set-up in OnInitDialog, which runs once before the dialog is first shown.
// Answers: exec()/DoModal() return the id the dialog ended with; Escape and the close button end
// it with IDCANCEL (2). User-interface thread only.
class CMyFlatDialog : public QDialog, public platform::MessageReceiver {
    Q_OBJECT
public:
    explicit CMyFlatDialog(QWidget *parent = nullptr);
    ~CMyFlatDialog() override;

    // Runs the dialog modally. The outermost modal dialog holds the global modal-dialog flag
    // while it runs; a dialog opened from it leaves the flag alone.
    virtual int DoModal();
    // Shows the dialog without a modal run, over parent.
    bool CreateModeless(QWidget *parent);
    // Moves the dialog, at its present size, to the middle of `over` (a window or a widget in
    // one; null: no move), kept on the screen's free area where it fits.
    void CentreOver(const QWidget *over);

    // The area for the dialog's controls; made on first use.
    QWidget *body();
    platform::Rect BodyRect() const;

    // Sets the font of the dialog and of every control in it.
    virtual void SetFontAll(const QFont &font);
    // The caption height: one more than the system caption above 20 pixels, else 22.
    virtual int GetCaptionHeight() const;
    // Whether OnInitDialog applies the 11-pixel fonts; set before the dialog is first shown.
    void SetApplyDefaultFont(bool apply) { m_bCreateDefaultFonts = apply; }
    bool GetApplyDefaultFont() const { return m_bCreateDefaultFonts; }
    // The caption buttons a dialog adds to the close button; lays the caption out again.
    void SetCaptionBoxes(bool minimizeBox, bool maximizeBox);
    void SetShowCaptionButtons(bool show);
    void SetResizable(bool resizable) { m_bResizable = resizable; }
    bool IsActive() const { return m_bActive; }

    platform::Rect CaptionRect() const { return m_rectCaption; }
    platform::Rect CaptionTextRect() const { return m_rectCaptionText; }
    // 0 minimise, 1 maximise/restore, 2 close.
    const CMyRibbonCaptionButton &CaptionButton(int index) const { return m_btnCaption.at(index); }
    // The HT* answer for a point in screen coordinates.
    int HitTest(QPoint global) const;

    // What the dialog paints; derived dialogs that draw more override it.
    virtual void Draw(platform::Graphics &g) const;
    virtual bool ExcludeChildrenClip(platform::Graphics *g) const;
    // Border, black body, caption buttons and title; returns the area inside the border.
    virtual platform::Rect DrawFrame(platform::Graphics &g) const;
    virtual bool DrawBorder(platform::Graphics &g) const;
    virtual void DrawCaption(platform::Graphics &g) const;

    qintptr onMessage(const platform::Message &message) override;

public slots:
    void reject() override;

protected:
    // Runs once, before the first show: fonts, then what derived dialogs add. True to go on.
    virtual bool OnInitDialog();
    virtual int CalcCaptionRect();
    virtual void CaptionLayout();
    virtual void CreateDefaultFonts();

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    QColor m_clrBackground {0, 0, 0};
    QFont m_fontRegular;
    QFont m_fontBold;
    bool m_bActive = false;

private:
    void updateBody();

    std::array<CMyRibbonCaptionButton, 3> m_btnCaption;
    platform::Rect m_rectCaption;
    platform::Rect m_rectCaptionText;
    bool m_bShowCaptionButtons = true;
    bool m_bResizable = false;
    bool m_bMinimizeBox = false;
    bool m_bMaximizeBox = false;
    bool m_bLButtonDown = false;
    bool m_bInitialised = false;
    bool m_bCreateDefaultFonts = true;
    QWidget *m_body = nullptr; // child
};

// The base of the item-list editors: the limits they enforce on the items they edit.
class CMyFlatDialogEx : public CMyFlatDialog {
    Q_OBJECT
public:
    using CMyFlatDialog::CMyFlatDialog;

    void SetDialogTitle(const QString &title) { m_strDialogTitle = title; }
    void SetInvalidCharacters(const QString &characters) { m_strInvalidCharacters = characters; }
    void SetMinItemCount(int count) { m_nMinItemCount = count; }
    void SetMaxItemCount(int count) { m_nMaxItemCount = count; }
    void SetMaxItemLength(int length) { m_nMaxItemLength = length; }
    void SetAllowSameItem(bool allow) { m_bAllowSameItem = allow; }
    QString GetDialogTitle() const { return m_strDialogTitle; }
    QString GetInvalidCharacters() const { return m_strInvalidCharacters; }
    int GetMinItemCount() const { return m_nMinItemCount; }
    int GetMaxItemCount() const { return m_nMaxItemCount; }
    int GetMaxItemLength() const { return m_nMaxItemLength; }
    bool GetAllowSameItem() const { return m_bAllowSameItem; }

protected:
    QString m_strDialogTitle;
    QString m_strInvalidCharacters;
    int m_nMinItemCount = 0;
    int m_nMaxItemCount = 0;
    int m_nMaxItemLength = 0;
    bool m_bAllowSameItem = true;
};
