// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
// DCMTK
#include <dcmtk/dcmdata/dcfilefo.h>
// Local
#include "model/instance.h"
#include "model/study.h"
#include "platform/cursor_service.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/dicom_file_sniff.h"
#include "view/layout/drag_item.h"
#include "view/layout/drag_runner.h"
#include "view/layout/live_window_registry.h"
#include "view/layout/study_swap_receiver.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base_drop_target.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

// Tests the drag and drop of studies and images, and the check that tells whether a dropped file
// starts like DICOM. A dragged thing travels as one line of text with a kind, a window id and a
// place. The drop side turns the id back into a live window before it acts. Cursor and drag loop
// are replaced by doubles that install themselves when constructed and install null when
// destroyed, so a test needs no real mouse and keeps one of each at a time. Drops are driven by
// direct calls to the drop target, and a receiver stands in for the window that performs a swap.
class CursorAt : public CursorService {
public:
    CursorAt() { CursorService::install(this); }
    ~CursorAt() override { CursorService::install(nullptr); }
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(); }
};

// Records the drags instead of running them.
class RecordingRunner : public DragRunner {
public:
    RecordingRunner() { DragRunner::install(this); }
    ~RecordingRunner() override { DragRunner::install(nullptr); }
    // Takes ownership of the data, as the delete shows, so the text has to be read out first. The
    // source widget is only noted, and the returned move action makes the caller see a drag that
    // was accepted.
    Qt::DropAction run(QWidget *source, QMimeData *data) override
    {
        sources << source;
        texts << DragItem::fromMimeData(data).toText();
        delete data;
        return Qt::MoveAction;
    }
    QList<QWidget *> sources;
    QStringList texts;
};

// The main viewer window's side of a swap: records the request, then swaps.
class SwapReceiver : public QObject, public StudySwapReceiver {
public:
    // The request is stored before any swap, so it keeps the positions as they were at the drop.
    // With swap off it answers true and moves nothing, which lets a test inspect a request while
    // the layout stays as it was.
    bool OnStudySwapRequest(const StudySwapRequest &request) override
    {
        requests.push_back(request);
        return swap ? SwapStudyPositions(request) : true;
    }
    std::vector<StudySwapRequest> requests;
    bool swap = false;
};

// The caller owns the result; the tests put it straight into a unique_ptr.
QMimeData *dataOf(const DragItem &item)
{
    return item.toMimeData();
}

// The QFile closes when the function returns, which flushes the bytes, so the path can be read at
// once. The directory object must outlive the use of the path, because its destructor removes the
// folder.
QString writeBytes(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(DragAndDrop, DragTextParsesLeniently)
{
    // Missing or unreadable numbers become 0, and reading a number stops at the first character
    // that does not fit. In "STUDY: 5x,-1,3,99,junk" the blank is skipped, 5 ends at the x, -1
    // keeps its sign, 3 is the position and the rest is ignored. A number too large for an int is
    // held at 2147483647, and an unknown prefix gives kind None.
    const struct {
        const char *text;
        DragItem::Kind kind;
        int id, screen, position;
    } cases[] = {
        {"STUDY:4660,0,3", DragItem::Kind::Study, 4660, 0, 3},
        {"INSTANCE:12", DragItem::Kind::Instance, 12, 0, 0},
        {"STUDY:7,0,2 INSTANCE:1", DragItem::Kind::Study, 7, 0, 2},
        {"STUDY:", DragItem::Kind::Study, 0, 0, 0},
        {"INSTANCE:abc", DragItem::Kind::Instance, 0, 0, 0},
        {"STUDY:1,2", DragItem::Kind::Study, 1, 2, 0},
        {"STUDY: 5x,-1,3,99,junk", DragItem::Kind::Study, 5, -1, 3},
        {"STUDY:99999999999,0,0", DragItem::Kind::Study, 2147483647, 0, 0},
        {"hello", DragItem::Kind::None, 0, 0, 0},
        {"", DragItem::Kind::None, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const DragItem item = DragItem::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.screen, c.screen);
        EXPECT_EQ(item.position, c.position);
    }
    // Ten thousand digits exceed every integer type, so the limit must hold while the digits are
    // being read and not only after a conversion to a wider type.
    const DragItem long_ = DragItem::parse(QStringLiteral("INSTANCE:") + QString(10000, QLatin1Char('9')));
    EXPECT_EQ(long_.kind, DragItem::Kind::Instance);
    EXPECT_EQ(long_.id, 2147483647);
    EXPECT_EQ((DragItem {DragItem::Kind::Study, 4660, 0, 3}).toText(), QStringLiteral("STUDY:4660,0,3"));
}

TEST(DragAndDrop, OnlyThisRunsDataIsRead)
{
    const DragItem item {DragItem::Kind::Study, 3, 0, 2};
    std::unique_ptr<QMimeData> ours(item.toMimeData());
    EXPECT_EQ(DragItem::fromMimeData(ours.get()).toText(), item.toText());
    EXPECT_FALSE(ours->hasText()); // nothing other programs could take
    QMimeData plain;
    plain.setText(item.toText());
    EXPECT_FALSE(DragItem::fromMimeData(&plain).isValid());
    // The right MIME type alone is not enough: the payload has a first line ahead of the item
    // text, and a made-up one makes the whole item invalid.
    QMimeData forged;
    forged.setData(DragItem::mimeType(), "0123456789abcdef\n" + item.toText().toLatin1());
    EXPECT_FALSE(DragItem::fromMimeData(&forged).isValid());
    EXPECT_FALSE(DragItem::fromMimeData(nullptr).isValid());
}

// A drag carries an id and not a pointer, so a window deleted in the meantime resolves to null. As
// ids are not reused, an old drag cannot land on a newer window either.
TEST(DragAndDrop, RegistryIdsNameLiveWindowsOnly)
{
    LiveWindowRegistry &registry = LiveWindowRegistry::instance();
    auto *a = new QWidget;
    const int id = registry.idOf(a);
    EXPECT_GT(id, 0);
    EXPECT_EQ(registry.idOf(a), id);
    EXPECT_EQ(registry.resolve(id), a);
    delete a;
    EXPECT_EQ(registry.resolve(id), nullptr);
    QWidget b;
    EXPECT_NE(registry.idOf(&b), id); // never reused
    // Zero stands for no window in both directions. It is also the id the parser gives for a
    // missing number, so such a text names no window.
    EXPECT_EQ(registry.idOf(nullptr), 0);
    EXPECT_EQ(registry.resolve(0), nullptr);
}

TEST(DragAndDrop, StudiesSwapOnlyOnTheirScreenAndAnotherPosition)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    const QStringList files = patientFolderFiles();
    runOnWorker([&] {
        for (const QString &file : files)
            s.open(file);
    });
    ASSERT_EQ(m->GetStudyCount(), 6);
    // Two by three cells give the six studies the positions 0 to 5, which the rest of the test
    // relies on.
    ASSERT_TRUE(m->SetStudyLayout(2, 3));
    SwapReceiver receiver;
    ASSERT_TRUE(m->RegisterStudySwapReceiver(&receiver));
    SwapReceiver second;
    EXPECT_FALSE(m->RegisterStudySwapReceiver(&second)); // the first wins

    CUIStudyBase *source = m->GetStudyAt(2);
    // The payload names the window by its registry id and also carries screen 0 and position 2,
    // the place that the drop compares with its own.
    const DragItem item {DragItem::Kind::Study, LiveWindowRegistry::instance().idOf(source), 0, 2};
    std::unique_ptr<QMimeData> data(dataOf(item));
    CUIStudyBaseDropTarget *over0 = m->GetStudyAt(4)->GetDropTarget();
    ASSERT_TRUE(over0);
    EXPECT_EQ(over0->GetTargetPosition(), 4);
    EXPECT_EQ(over0->OnDragOver(data.get(), QPoint(5, 5)), Qt::MoveAction);
    // The same window seen as one of screen 1.
    over0->SetTarget(1, 4);
    EXPECT_EQ(over0->OnDragOver(data.get(), QPoint(5, 5)), Qt::IgnoreAction);
    over0->SetTarget(0, 4);

    // Position 2 dropped on position 2 is refused before the receiver is asked, hence the empty
    // request list.
    EXPECT_FALSE(source->GetDropTarget()->OnDrop(data.get(), QPoint(5, 5))); // its own position
    EXPECT_TRUE(receiver.requests.empty());
    CUIStudyBase *target = m->GetStudyAt(5);
    // The receiver only records here, so the drop succeeds while study 2 and study 5 stay where
    // they are, and the checks below can go on using the same windows.
    EXPECT_TRUE(target->GetDropTarget()->OnDrop(data.get(), QPoint(5, 5)));
    ASSERT_EQ(receiver.requests.size(), 1u);
    const StudySwapRequest &r = receiver.requests.front();
    EXPECT_EQ(r.target, target);
    EXPECT_EQ(r.sourceScreen, 0);
    EXPECT_EQ(r.sourcePosition, 2);
    EXPECT_EQ(r.targetScreen, 0);
    EXPECT_EQ(r.targetPosition, 5);

    // Foreign data, a forged token and a window that is gone are refused.
    QMimeData plain;
    plain.setText(item.toText());
    EXPECT_EQ(target->GetDropTarget()->OnDragOver(&plain, QPoint(5, 5)), Qt::IgnoreAction);
    EXPECT_FALSE(target->GetDropTarget()->OnDrop(&plain, QPoint(5, 5)));
    QMimeData forged;
    forged.setData(DragItem::mimeType(), "x\n" + item.toText().toLatin1());
    EXPECT_FALSE(target->GetDropTarget()->OnDrop(&forged, QPoint(5, 5)));
    auto *gone = new QWidget;
    // The id is taken while the widget lives and the widget is deleted afterwards. The data is
    // then genuine and well formed, and only the lookup of the window can refuse it.
    const DragItem dead {DragItem::Kind::Study, LiveWindowRegistry::instance().idOf(gone), 0, 2};
    delete gone;
    std::unique_ptr<QMimeData> deadData(dataOf(dead));
    EXPECT_EQ(target->GetDropTarget()->OnDragOver(deadData.get(), QPoint(5, 5)), Qt::IgnoreAction);
    EXPECT_FALSE(target->GetDropTarget()->OnDrop(deadData.get(), QPoint(5, 5)));
    // Still the one request from the accepted drop: none of the refused ones reached the receiver.
    EXPECT_EQ(receiver.requests.size(), 1u);

    // Study 0 dropped on 5: the manager's list and the model's list trade the two.
    receiver.swap = true;
    // Windows and their studies are noted before the drop, since the same positions return the
    // other pair afterwards.
    CUIStudyBase *first = m->GetStudyAt(0);
    CUIStudyBase *last = m->GetStudyAt(5);
    CStudy *firstStudy = first->GetStudy();
    CStudy *lastStudy = last->GetStudy();
    std::unique_ptr<QMimeData> zero(dataOf({DragItem::Kind::Study, LiveWindowRegistry::instance().idOf(first), 0, 0}));
    EXPECT_TRUE(last->GetDropTarget()->OnDrop(zero.get(), QPoint(5, 5)));
    EXPECT_EQ(m->GetStudyAt(0), last);
    EXPECT_EQ(m->GetStudyAt(5), first);
    EXPECT_EQ(s.model()->GetStudyAt(0), lastStudy);
    EXPECT_EQ(s.model()->GetStudyAt(5), firstStudy);
    // The drop target has to learn its window's new place, here 5 instead of 0. Otherwise the next
    // drop would compare and report the old position.
    EXPECT_EQ(first->GetDropTarget()->GetTargetPosition(), 5);
}

TEST(DragAndDrop, StartDragNeedsShiftForAStudyAndRecordsTheItem)
{
    ViewerScreens s;
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.28.1"))), 1);
    CUIStudyBase *study = s.manager()->GetStudyAt(0);
    ASSERT_TRUE(study);
    study->ActivateStudy();
    ASSERT_TRUE(study->GetDisplayStatus().m_bActive);
    CursorAt cursor;
    RecordingRunner runner;
    // Over the study window itself, where no cell covers it (its title or a margin).
    bool found = false;
    // Looks for a point where the study window is itself the topmost widget. Rows are tried one by
    // one because a free strip may be only a few pixels high, while steps of 7 across keep the
    // number of lookups down.
    for (int y = 0; y < study->height() && !found; ++y) {
        for (int x = 0; x < study->width() && !found; x += 7) {
            cursor.at = study->mapToGlobal(QPoint(x, y));
            found = QApplication::widgetAt(cursor.at) == study;
        }
    }
    ASSERT_TRUE(found);
    // Without Shift the study drag is refused, and nothing may reach the runner.
    EXPECT_FALSE(study->StartDrag(0));
    EXPECT_TRUE(runner.texts.isEmpty());
    EXPECT_TRUE(study->StartDrag(MkShift));
    ASSERT_EQ(runner.texts.size(), 1);
    const int id = LiveWindowRegistry::instance().idOf(study);
    EXPECT_EQ(runner.texts.front(), QStringLiteral("STUDY:%1,0,0").arg(id));
    // The flag outlasts the runner's return and is cleared by EndDrag, so a caller has to pair the
    // two calls.
    EXPECT_TRUE(study->GetDisplayStatus().m_bDragStudy);
    study->EndDrag();
    EXPECT_FALSE(study->GetDisplayStatus().m_bDragStudy);

    // Over a cell: an image drag, whatever the keys.
    CUIInstanceBase *cell = study->GetFirstCell();
    ASSERT_TRUE(cell);
    cursor.at = cell->mapToGlobal(cell->rect().center());
    // The widget under the cursor is the cell's surface and not the cell, so this confirms that
    // the chosen point really hits the cell before the drag starts.
    ASSERT_EQ(QApplication::widgetAt(cursor.at), cell->Surface());
    EXPECT_TRUE(study->StartContentDrag(cell, 0));
    ASSERT_EQ(runner.texts.size(), 2);
    // For an image the third number is the cell index, where a study has its position.
    EXPECT_EQ(runner.texts.back(),
              QStringLiteral("INSTANCE:%1,0,%2").arg(LiveWindowRegistry::instance().idOf(cell)).arg(cell->GetDisplayStatus().cellIndex));
    study->ClearContentDrag();
    EXPECT_FALSE(study->GetDisplayStatus().m_bDragInstances);
}

TEST(DragAndDrop, AnImageMovesBeforeOrAfterAnotherOfItsSeries)
{
    ViewerScreens s;
    const QString uid = QStringLiteral("1.2.826.0.1.3680043.10.999.28.2");
    const char *names[] = {"a", "b", "c", "d", "e"};
    for (const char *name : names)
        ASSERT_EQ(s.add(generatedStudy(uid, QStringLiteral("CT"), uid + QStringLiteral(".1.") + QLatin1String(name))), 1);
    // A second series of the same study.
    _INSTANCE_ATTRIBUTE_INFO_ other = generatedStudy(uid, QStringLiteral("CT"), uid + QStringLiteral(".2.x"));
    other.seriesInstanceUid = uid + QStringLiteral(".2");
    ASSERT_EQ(s.add(other), 1);
    CUIStudyBase *study = s.manager()->GetStudyAt(0);
    ASSERT_TRUE(study->SetSeriesLayout(2, 3));
    // Cell rectangles are read below to build the drop points, so the layout has to be current
    // first.
    study->Relayout();
    ASSERT_GE(study->GetSeriesCells().size(), 2u);
    CUISeriesBase *series = study->GetSeriesCells().front();
    ASSERT_EQ(series->GetCellCount(), 5);
    // Spells the series as the last part of each SOP instance UID, so a UID ending in ".1.c" adds
    // "c" and the untouched series reads "abcde".
    const auto order = [&] {
        QString text;
        for (int j = 0; j < series->GetCellCount(); ++j)
            text += series->GetCellAt(j)->GetInstance()->GetAttributeInfo()->sopInstanceUid.section(QLatin1Char('.'), -1);
        return text;
    };
    // Looks the cell up by its image each time, because a drop changes which cell stands at which
    // index. Gives null if no image has that name.
    const auto cellNamed = [&](const char *name) {
        for (int j = 0; j < series->GetCellCount(); ++j) {
            CUIInstanceBase *cell = series->GetCellAt(j);
            if (cell->GetInstance()->GetAttributeInfo()->sopInstanceUid.endsWith(QLatin1Char('.') + QLatin1String(name)))
                return cell;
        }
        return static_cast<CUIInstanceBase *>(nullptr);
    };
    ASSERT_EQ(order(), QStringLiteral("abcde"));
    CUIStudyBaseDropTarget *target = study->GetDropTarget();
    // Builds fresh data for each drag, as the cell index inside it is out of date once a drop has
    // reordered the series.
    const auto drag = [&](const char *name) {
        CUIInstanceBase *cell = cellNamed(name);
        return std::unique_ptr<QMimeData>(dataOf(
            {DragItem::Kind::Instance, LiveWindowRegistry::instance().idOf(cell), 0, cell->GetDisplayStatus().cellIndex}));
    };
    // A point a quarter of the width away from the centre: in a cell 200 wide, 50 pixels to the
    // left or right. The half it falls in decides between before and after.
    const auto side = [&](const char *name, bool right) {
        const QRect r = cellNamed(name)->geometry();
        return QPoint(r.center().x() + (right ? r.width() / 4 : -r.width() / 4), r.center().y());
    };

    // b right of d: after d, with the mark on d while hovering.
    std::unique_ptr<QMimeData> b = drag("b");
    EXPECT_EQ(target->OnDragOver(b.get(), side("d", true)), Qt::MoveAction);
    EXPECT_EQ(study->GetDropTargetCellIndex(), cellNamed("d")->GetDisplayStatus().cellIndex);
    EXPECT_EQ(cellNamed("d")->GetDisplayStatus().dropBefore, 0);
    EXPECT_TRUE(target->OnDrop(b.get(), side("d", true)));
    // Taking b out of "abcde" leaves "acde", and putting it after d gives "acdbe".
    EXPECT_EQ(order(), QStringLiteral("acdbe"));
    EXPECT_EQ(study->GetDropTargetCellIndex(), -1);
    // b left of d: before d.
    b = drag("b");
    EXPECT_EQ(target->OnDragOver(b.get(), side("d", false)), Qt::MoveAction);
    EXPECT_TRUE(target->OnDrop(b.get(), side("d", false)));
    // From "acdbe", b is taken out again and goes in before d, which gives "acbde".
    EXPECT_EQ(order(), QStringLiteral("acbde"));
    // The layout follows: the cells stand in the new order.
    EXPECT_LT(cellNamed("b")->GetDisplayStatus().cellIndex, cellNamed("d")->GetDisplayStatus().cellIndex);

    // Onto itself, onto another series or with no cell under it: no mark, no effect.
    b = drag("b");
    EXPECT_EQ(target->OnDragOver(b.get(), side("b", true)), Qt::IgnoreAction);
    CUIInstanceBase *x = study->GetSeriesCells()[1]->GetCellAt(0);
    ASSERT_TRUE(x);
    const QPoint overX = x->geometry().center();
    EXPECT_EQ(target->OnDragOver(b.get(), overX), Qt::IgnoreAction);
    EXPECT_EQ(study->GetDropTargetCellIndex(), -1);
    // The drop checks the target again by itself and does not rely on the hover having refused it,
    // so the order stays as it was.
    EXPECT_FALSE(target->OnDrop(b.get(), overX));
    EXPECT_EQ(order(), QStringLiteral("acbde"));
    // A drag leaving clears a mark.
    EXPECT_EQ(target->OnDragOver(b.get(), side("d", true)), Qt::MoveAction);
    target->OnDragLeave();
    EXPECT_EQ(study->GetDropTargetCellIndex(), -1);
}

TEST(DragAndDrop, FileSniffAcceptsDicomStartsOnly)
{
    QTemporaryDir dir;
    // A file is accepted with the 128-byte preamble and "DICM", but also without a preamble if it
    // starts like a data set. The row "three" holds the first three bytes of "group0008" and is
    // refused, as that is too little to decide on. fromHex skips the blank in the first row.
    const struct {
        const char *name;
        QByteArray bytes;
        bool expected;
    } cases[] = {
        {"group0008", QByteArray::fromHex("080005004353 0A00"), true},
        {"grouplength", QByteArray::fromHex("0200000004000000"), true},
        {"preamble", QByteArray(128, '\0') + "DICM", true},
        {"dicmfirst", QByteArray("DICM1234"), true},
        {"bigendian0008", QByteArray::fromHex("0008000543530010"), true},
        {"three", QByteArray::fromHex("080005"), false},
        {"two-short", QByteArray::fromHex("0201"), false},
        {"text", QByteArray("hello world, this is no image\n"), false},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDicomFileForDrop(writeBytes(dir, c.name, c.bytes)), c.expected);
    }
    // A folder, a missing file and an empty path give a plain false, so a caller can pass whatever
    // was dropped.
    EXPECT_FALSE(IsDicomFileForDrop(dir.path()));
    EXPECT_FALSE(IsDicomFileForDrop(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsDicomFileForDrop(QString()));
}

TEST(DragAndDrop, FileSniffAgreesWithDcmtkOnTheTestFiles)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QDir folder(testdata::pydicomDir());
    int read = 0;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files)) {
        SCOPED_TRACE(info.fileName().toStdString());
        const QString name = info.fileName();
        if (name.endsWith(QLatin1String(".json")) || name.endsWith(QLatin1String(".gz"))
            || name.endsWith(QLatin1String(".txt")) || name.endsWith(QLatin1String(".dump"))) {
            EXPECT_FALSE(IsDicomFileForDrop(info.filePath()));
            continue;
        }
        DcmFileFormat file;
        // Files that DCMTK cannot load are left out without any demand on the sniff. The agreement
        // is tested one way: what DCMTK reads, the sniff must accept.
        if (file.loadFile(info.filePath().toLocal8Bit().constData()).bad())
            continue;
        ++read;
        EXPECT_TRUE(IsDicomFileForDrop(info.filePath()));
    }
    // Keeps the test from passing on an empty or mostly unreadable folder, where the loop would
    // check next to nothing.
    EXPECT_GT(read, 40);
}
