#pragma once

// Qt
#include <QColor>
#include <QPointer>
#include <QTreeWidget>
// Local (the signal's argument type must be complete for Qt's meta-types)
#include "ui/my_property_grid_property.h"

class QKeyEvent;

// A grid of named values in two columns (name, value), grouped, in the order they were added.
// Rows are as high as the grid font's text plus 8 pixels; a custom background and line colour
// give the grid a two-pixel border. The keyboard walks the rows: Tab and Shift+Tab move to the
// next or previous row and start editing it; Up and Down change the edited value (the next
// option, or the spin) and never move the selection; Enter takes the edit after the spin range
// check. User-interface thread only.
class CMyPropertyGridCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMyPropertyGridCtrl(QWidget *parent = nullptr);
    ~CMyPropertyGridCtrl() override;

    // Appends a top-level row (a value or a group with its rows); the grid owns it then.
    // -1 when it or one of its rows is in a grid already; else its index.
    int AddProperty(CMyPropertyGridProperty *property, bool redraw = true, bool adjustLayout = true);
    int GetPropertyCount() const { return topLevelItemCount(); }
    // The first row (depth first, in grid order) whose data is `data`; with searchSubItems false
    // only top-level rows are looked at. Null when there is none.
    CMyPropertyGridProperty *FindItemByData(quintptr data, bool searchSubItems = true) const;
    // Ends an edit without taking it, then deletes every row.
    void RemoveAll();
    CMyPropertyGridProperty *GetProperty(int index) const;
    CMyPropertyGridProperty *GetCurSel() const;
    void SetCurSel(CMyPropertyGridProperty *property);

    // Starts editing the row in place; false when it is a group, disabled, or not editable.
    bool EditItem(CMyPropertyGridProperty *property);
    // Ends the edit: with updateData the text becomes the value first, and a refusal keeps the
    // edit open (false).
    bool EndEditItem(bool updateData = true);
    CMyPropertyGridProperty *GetEditedProperty() const { return m_edited; }

    // Colours the pages choose; an invalid colour keeps the palette's.
    void SetCustomColors(const QColor &background, const QColor &text, const QColor &groupBackground,
                         const QColor &groupText, const QColor &descriptionBackground, const QColor &descriptionText,
                         const QColor &line);
    QColor GetBackgroundColor() const { return m_background; }
    QColor GetLineColor() const { return m_line; }
    void EnableHeaderCtrl(bool enable, const QString &nameTitle = QString(), const QString &valueTitle = QString());
    // A pane under the rows that shows the current row's name and description; `rows` is its
    // height in row heights.
    void EnableDescriptionArea(bool enable = true, int rows = 3);
    bool IsDescriptionAreaEnabled() const { return m_description != nullptr; }
    // What the pane shows now (empty without a pane or a current row).
    QString GetDescriptionText() const;
    // Text height of the grid font + 8.
    int GetRowHeight() const;

    // The spin range check of the edited row: a number outside both set bounds (or no number)
    // returns the row to its value before editing, reports the row changed and fails (false).
    bool CheckSpinRange(CMyPropertyGridProperty *property);
    // A row's value changed: propertyChanged.
    void OnPropertyChanged(CMyPropertyGridProperty *property);

signals:
    void propertyChanged(CMyPropertyGridProperty *property);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The keys the grid handles before anyone else, sent to target; true when consumed.
    bool handleKey(QKeyEvent *key, QObject *target);
    void tab(bool backwards);
    void stepOption(bool down);
    void placeEditor();
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void placeDescription();
    void showDescription(QTreeWidgetItem *current);

    CMyPropertyGridProperty *m_edited = nullptr;
    bool m_ending = false;
    QColor m_background, m_text, m_groupBackground, m_groupText, m_line;
    QColor m_descriptionBackground, m_descriptionText;
    class QLabel *m_description = nullptr; // child, while the pane is on
    int m_descriptionRows = 3;
};
