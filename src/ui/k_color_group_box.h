#pragma once

// Qt
#include <QColor>
#include <QWidget>
// Local
#include "ui/my_global_data.h"

// A group box drawn in its own colours and font: the classic frame with the title set into its
// top edge (style 0), or a header band filled behind the title above a body (any other style).
// The title is shown with one space on each side. Every setter repaints the box and its parent
// behind it. Controls placed in it go inside its contents margins, below the title.
// User-interface thread only.
class KColorGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit KColorGroupBox(QWidget *parent = nullptr);

    virtual void SetBorderColor(const QColor &color);
    virtual void SetTextColor(const QColor &color);
    virtual void SetBackgroundColors(const QColor &band, const QColor &body);
    virtual void SetBackgroundColor(const QColor &color);
    virtual void SetBoxStyle(int style);
    virtual void SetTitle(const QString &title);
    virtual void SetFontBold(bool bold);
    virtual void SetFontName(const QString &face);
    virtual void SetFontUnderline(bool underline);
    virtual void SetFontItalic(bool italic);
    // A font of `points` points in the current face.
    virtual void SetFontSize(int points);
    virtual void SetLogFont(const LogFont &font);
    // 0 left, 1 centre, 2 right; another value is ignored (the box still repaints).
    virtual void SetAlignment(int alignment);

    QString Title() const { return m_strTitle; }
    int Alignment() const { return m_nAlignment; }
    const LogFont &TitleFont() const { return m_lf; }
    int RedrawCount() const { return m_redraws; }

    // What the box paints.
    void Draw(platform::Graphics &g) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void updateMargins();
    QString shownTitle() const;

    QString m_strTitle;
    QColor m_clrBorder;
    QColor m_clrBackground;
    QColor m_clrBody;
    QColor m_clrText;
    int m_nBoxStyle = 0;
    int m_nAlignment = 0;
    LogFont m_lf;
    int m_redraws = 0;
};
