#pragma once

// Qt
#include <QString>
#include <QWidget>
// std
#include <memory>
// Local
#include "view/cell/cell_owners.h"

class CStudyManager;
class CUIInstanceBase;
class PlaceholderStudyHost;

// A top-level window with one image cell filling it, for the cell tests: it opens one file, or
// the first image found in a folder or medium, through the open study model of screen 0 and
// shows it. It answers the cell's requests as a frame would, doing nothing with them.
class PlaceholderWindow : public QWidget, public CellNotifySink, public CellStudyOwner
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget *parent = nullptr);
    ~PlaceholderWindow() override;

    // False, with a reason, when nothing could be shown.
    bool open(const QString &path, QString *error = nullptr);
    CUIInstanceBase *cell() const { return m_cell; }
    // The file a folder or medium leads to: its first DICOM image, in path order.
    static QString firstImageFile(const QString &path);

    // CellNotifySink
    int OnContextMenuRequest(CUIInstanceBase *, unsigned) override { return 0; }
    int OnNavigate(CUIInstanceBase *, int) override { return 1; }
    int OnOverlayItemAction(CUIInstanceBase *, int, int) override { return 0; }
    void OnInstanceClosing(CInstance *) override {}
    void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *) override {}
    void OnRepaintCell(CUIInstanceBase *cell) override;
    void OnAnnotationCompleted(CUIInstanceBase *, int) override {}
    void OnAnnotationResized(CUIInstanceBase *, int) override {}
    int OnAnnotationDeleted(CUIInstanceBase *, int) override { return 0; }

    // CellStudyOwner
    int GetViewMode() const override { return 0; }
    int GetInitialFitRule() const override { return 1; }
    bool IsCinePlaying() const override { return false; }
    QString TranslateText(const QString &text) const override { return text; }
    void ForgetHoveredCell(CUIInstanceBase *) override {}
    QSize GetFirstCellSize() const override { return size(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Without a ribbon: W window/level, Z zoom, P pan, R rotate, S select (the right button
    // drags the window in every mode), F fit, I invert, arrow keys turn and mirror.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<PlaceholderStudyHost> m_host; // the model's windows: one cell for the first image
    std::unique_ptr<CStudyManager> m_manager;
    CUIInstanceBase *m_cell = nullptr; // child
};
