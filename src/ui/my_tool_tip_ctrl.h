#pragma once

// Qt
#include <QPixmap>
#include <QPoint>
#include <QWidget>
// std
#include <optional>

namespace platform {
class Graphics;
}

// The program's tooltip: a label, an optional icon and an optional description under a
// separator, light text on a dark grey face inside a light grey line. It sizes itself to its
// texts and places itself by the cursor inside the work area of the monitor it opens on, above
// the cursor near the bottom and shifted left near the right edge. Unlike the system's tooltips
// it does not stay above every window. User-interface thread only.
class CMyToolTipCtrl : public QWidget {
    Q_OBJECT
public:
    struct Params {
        bool drawIcon = true;
        bool drawDescription = true;
        bool drawSeparator = false;
    };
    // The inner margin between the border and the texts.
    static constexpr QPoint kInnerMargin {6, 4};

    explicit CMyToolTipCtrl(QWidget *parent = nullptr);

    void SetParams(const Params &params) { m_params = params; }
    void SetLabel(const QString &label) { m_label = label; }
    QString GetLabel() const { return m_label; }
    void SetDescription(const QString &description) { m_description = description; }
    QString GetDescription() const { return m_description; }
    void SetIcon(const QPixmap &icon) { m_icon = icon; }
    // A width the tooltip widens to when it shows a description; 0 for none.
    void SetFixedTipWidth(int width) { m_fixedWidth = width; }
    // An explicit top-left (screen) instead of the place by the cursor; nullopt for none.
    void SetLocation(std::optional<QPoint> location) { m_location = location; }
    // For a tooltip of a ribbon element: the top of its ribbon bar, which the tooltip goes above.
    void SetRibbonTop(std::optional<int> top) { m_ribbonTop = top; }

    // The size the texts and icon need.
    QSize ComputeSize() const;
    // Sizes the tooltip and places it for a cursor at `cursor` (screen); true when it moved it
    // away from where it would open.
    bool OnShow(QPoint cursor);
    void ShowAt(QPoint cursor);

    void Draw(platform::Graphics &g) const;

    // Gives Qt's own tooltips the same colours and font.
    static void ApplyToQtToolTips();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsDescription() const { return m_params.drawDescription && !m_description.isEmpty(); }
    bool drawsIcon() const { return m_params.drawIcon && !m_icon.isNull(); }

    Params m_params;
    QString m_label;
    QString m_description;
    QPixmap m_icon;
    int m_fixedWidth = 0;
    std::optional<QPoint> m_location;
    std::optional<int> m_ribbonTop;
};
