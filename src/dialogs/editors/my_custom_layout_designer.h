#pragma once

// Local
#include "dialogs/editors/my_custom_layout_element.h"

// The large grid of the custom format dialog, in which one format is built: a click selects a
// block, Ctrl+click toggles one, a drag with the button held (without Ctrl) grows the
// selection; rectangular selections merge into one block and merged blocks split again; in
// order mode each click on a block gives it the next number, and orderCompleted tells when
// every block has one. It never shows a message: the dialog decides what to refuse.
// User-interface thread only.
class CMyCustomLayoutDesigner : public CMyCustomLayoutElement {
    Q_OBJECT
public:
    explicit CMyCustomLayoutDesigner(QWidget *parent = nullptr);
    ~CMyCustomLayoutDesigner() override;

    int CountSelectedBlocks() const;
    bool CanMerge() const;
    bool Merge();
    bool CanRestore() const;
    bool Restore();
    void BeginOrder();
    void EndOrder();
    // False when the block has its number already.
    bool AddToOrder(_CUSTOM_IMAGE_LAYOUT_ELEMENT_ &block, int number);
    // A thumbnail of the current format (a hidden child of the designer's parent, no selection);
    // the caller owns it.
    CMyCustomLayoutElement *CreateElement() const;

signals:
    void orderCompleted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
