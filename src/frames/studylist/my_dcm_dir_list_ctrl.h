#pragma once

// Qt
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
// std
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
// Local
#include "platform/command_target.h"
#include "platform/graphics.h"
#include "ui/my_list_ctrl.h"

class CMyDicomItemEx;
class DcmDirListModel;

// Messages the record list sends to its top-level window (platform::sendMessage).
enum DcmDirListMessage : int {
    DcmDirListClicked = 0x0B0A,       // (0, 0)
    DcmDirListDoubleClicked = 0x0B0B, // (0, the entry's insertion number)
    DcmDirListRightDown = 0x0B0C,     // (0, 0)
    DcmDirListRightUp = 0x0B0D,       // (0, 0)
};

// The record list of the DICOMDIR browser: the studies, series and images of a search as a
// tree with columns. A study row opens into its series rows, a series row into its image
// rows. Each level (0 study, 1 series, 2 image) has its own columns; the header shows those of
// the level of the row clicked last (list mode 0, the level as view), and the user can resize,
// move, sort and hide them; the settings (_WORKLIST_PARAM_::DirHeader and DirSortType) keep
// them from one run to the next.
//
// The entries are the study-list frame's (the list only points to them and must be cleared
// before they go). Rows are made when the view shows them, from the entry and the stored
// display order of its level. Selection is the list's own: the entries' selected marks, set
// by click, Control-click (toggle) and Shift-click (the run from the anchor in list order).
// User-interface thread only.
class CMyDcmDirListCtrl : public CMyListCtrl, public platform::CommandTarget {
    Q_OBJECT
public:
    static constexpr int kLevels = 3;
    static constexpr int kColumnsPerLevel = 16;
    static constexpr int kColumnMenuFirstId = 0x8000;

    struct ColumnDefinition {
        int width = 0;
        QString name; // empty ends the level's columns
    };

    explicit CMyDcmDirListCtrl(QWidget *parent = nullptr);
    // Stores the column settings and the study level's sort state into the configuration.
    ~CMyDcmDirListCtrl() override;

    // Rebuilds the header for a level (0..2): its columns in definition order, hidden ones
    // hidden, shown ones of width 0 at 100 pixels; then its stored order and sort mark.
    virtual void ResetColumns(int mode, int level);
    int UpdateColumnWidths() override;
    // A row's fields in the display order of its level, each followed by a tab.
    QString ArrangeRowText(const CMyDicomItemEx *record) const;
    // Sorts the rows beside the caret row (the top-level rows without a caret) by the header's
    // sort state; ties keep insertion order. The list order then follows the display order.
    void SortRows();
    void SortItems() override { SortRows(); }
    // The end of a fill in steps: the top-level rows sorted as SortRows sorts them (by the
    // header's sort state now), then the study columns fitted as FitColumnsOnce(0) fits them,
    // each step at most about kFinishStepNs of work on its own turn of the event loop; then
    // done. Until the sorted rows show they stay in the order they came. A SortRows or a row
    // added meanwhile takes the place of the pending sort; Clear ends the steps without done.
    void FinishFill(std::function<void()> done);
    bool IsFinishingFill() const { return m_fillEnd != nullptr; }
    static constexpr qint64 kFinishStepNs = 1'000'000;
    // Between two steps the event loop runs at least this long: what a step leaves to paint
    // is painted before the next step.
    static constexpr int kFinishStepGapMs = 1;

    // Gives the entry a row: a study at the top, a series under its study, an image under its
    // series (at the top when the entry above has no row). Entries of other levels get none.
    // With `batched`, a new study row, and the first rows under a row shown without any, show
    // at the next ShowNewRows or SortRows (or the next row added without it). An image's study
    // row, which counts the images under it, is noted for ShowNewRows.
    void AddItem(CMyDicomItemEx *record, bool batched = false);
    // Shows the rows added since the last call, and repaints the rows of the studies whose
    // image counts changed, those on the screen alone: while a search fills the list, the
    // list is laid out and painted whole only when rows came that it shows at the top (or as
    // the first rows under a row), and then once for all of them. True when rows came that
    // way (the list lays itself out and paints whole a moment later).
    bool ShowNewRows();
    // Repaints the entry's row where it is on the screen (nothing for a hidden row).
    void UpdateItem(quintptr itemData) override;
    // Removes every row (the entries stay the frame's) and returns to the study columns. Returns
    // the rows' storage, freed where the caller lets it go (DcmDirListModel::Clear).
    std::shared_ptr<void> Clear();
    // Without a top row to select, removes the caret.
    void SelectTopItem();
    // The first time rows of a level (0..2) are shown, its columns take the width of their
    // texts (header and rows), unless the settings gave them widths other than the built-in
    // ones; later the user's widths stay. False when the level was fitted or kept before.
    bool FitColumnsOnce(int level);
    bool HasSelection() const;
    // Appends the files of the images under the entry, in list order: a study's images, a
    // series' images, or the image itself. False for a null argument.
    bool GetItemFiles(QStringList *files, const CMyDicomItemEx *record) const;
    // Selection by a click on the entry with MouseFlag keys; a null entry selects everything.
    void SelectItem(CMyDicomItemEx *record, unsigned keyFlags);

    // The entries with rows, in list order.
    const std::vector<CMyDicomItemEx *> &GetItems() const { return m_items; }
    CMyDicomItemEx *GetItemByInsertionNumber(int number) const;
    // The level whose columns the header shows (0..2).
    int GetLevel() const { return m_level; }
    const ColumnDefinition &GetColumnDefinition(int level, int column) const;
    int GetColumnCount(int level) const;
    // The row's display text at a display position of its level (empty past its fields).
    QString FieldAt(const CMyDicomItemEx &record, int position) const;
    // The column name a heading row of a level (1 series, 2 image) shows at a display position
    // of that level, translated (empty past its columns).
    QString HeadingAt(int level, int position) const;
    // The level whose column names the row at index shows as a heading row; 0 for a row of an
    // entry.
    int HeadingLevelOf(const QModelIndex &index) const;
    // Sets the row background: the alternate rows and labels 5 brighter per channel (at most 255).
    void SetListColor(const QColor &color);
    // Writes the column settings and the study level's sort state into the configuration.
    void SaveSettings() const;
    // The tree index of an entry's row (invalid without one).
    QModelIndex IndexOf(const CMyDicomItemEx *record) const;

    bool onCommand(int id) override;

    // The field texts of a level's columns, in definition order, and its sort key rules.
    static QString FieldText(const CMyDicomItemEx &record, int level, int column);
    static int LevelOf(const CMyDicomItemEx &record); // 0..2; -1 for other entries

protected:
    bool OnCreate() override;
    void OnTreeNotify(const TreeNotification &notification) override;
    void OnHeaderRClick(const QPoint &global) override;
    QString CellText(const QModelIndex &row, int position) const override;
    void PrePaintRow(platform::Graphics &g, const TreeRowPaint &row) override;
    void PostPaintRow(platform::Graphics &g, const TreeRowPaint &row) override;
    bool FillsRows() const override { return true; }

private:
    // The study column that counts the images under the study.
    static constexpr int kStudyCountColumn = 8;
    // A study row's text widths, as FitColumnsOnce measures them, taken when it was added.
    struct MeasuredStudy {
        const CMyDicomItemEx *record = nullptr;
        int readMark = 0; // the font it was measured in
        std::array<int, kColumnsPerLevel> advances {};
    };
    // A column fit under way (FitColumnsOnce), measured a part at a time.
    struct ColumnFit {
        int level = 0;
        bool fromMeasured = false; // from m_measuredStudies, else every row of the level
        std::size_t next = 0;      // the next study or row to measure
        bool any = false;
        std::vector<int> widths;
        QSet<QString> counts[2]; // the study image counts, in the regular and italic font
        platform::Font regular, italic;
    };
    struct FillEnd;
    class StepClock;
    static int textAdvance(const platform::Font &font, const QString &text);
    void measureStudy(const CMyDicomItemEx *record);
    // False when the level was fitted or kept before.
    bool beginFit(int level, ColumnFit &fit) const;
    // Measures rows until the clock runs out; true when all are measured.
    bool measureFit(ColumnFit &fit, const StepClock &clock);
    // The measured widths become the level's; false when there was no row to measure.
    bool endFit(ColumnFit &fit);
    // A column at least as wide as a text of this advance needs.
    void widen(ColumnFit &fit, int column, int advance) const;
    // The width a shown column of the level is given.
    int shownWidth(int level, int column) const;
    void finishFillStep();
    // The end of a fill goes on to the column fit without its sort.
    void dropPendingSort();
    // The end of a fill stops where it is, the list's painting let go.
    void dropFillEnd();
    void beginFillFit(FillEnd &end);
    void loadSettings();
    void sendToRoot(int id, qintptr lParam);
    void rebuildItemList();
    void numberTopRows();
    CMyDicomItemEx *recordOf(const QModelIndex &index) const;
    QColor headingColor() const;
    void paintHeading(platform::Graphics &g, const TreeRowPaint &row, int level);

    std::unique_ptr<DcmDirListModel> m_model;
    std::vector<CMyDicomItemEx *> m_items;
    ColumnDefinition m_columns[kLevels][kColumnsPerLevel];
    QStringList m_headerNames;
    int m_insertionCounter = 0;
    int m_rowCounter = 0;
    CMyDicomItemEx *m_anchor = nullptr;
    // Studies whose image counts changed since the last ShowNewRows, in arrival order.
    std::vector<const CMyDicomItemEx *> m_countRows;
    // The study rows added while the study columns wait for their first fit, and the regular
    // and italic fonts they were measured in.
    std::vector<MeasuredStudy> m_measuredStudies;
    std::pair<platform::Font, platform::Font> m_measuredFonts;
    bool m_measuringStudies = true; // every study row since Clear is in m_measuredStudies
    int m_level = 0;
    bool m_columnsSettled[kLevels] = {false, false, false}; // fitted, or widths from the settings
    std::unique_ptr<FillEnd> m_fillEnd;
    QTimer m_fillEndTimer;
};
