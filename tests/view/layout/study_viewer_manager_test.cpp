// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
// Local
#include "app/date_time_format.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

QString study(int n)
{
    return QStringLiteral("1.2.826.0.1.3680043.10.999.24.8.%1").arg(n);
}

void addStudies(ViewerScreens &s, int n)
{
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(s.add(generatedStudy(study(i))), 1); // patient IDs P0, P1, ...
}

} // namespace

TEST(StudyViewerManager, CloseAllStudiesTellsTheFrameInOrderAndStopsWhenRefused)
{
    struct Row {
        const char *name;
        int studies;
        bool notify;
        std::vector<bool> answers;
        QStringList events;
        int left;
    };
    const Row rows[] = {
        {"all three",
         3,
         true,
         {},
         {"begin", "closing P0", "closed P0", "closing P1", "closed P1", "closing P2", "closed P2", "end"},
         0},
        {"the frame refuses the second",
         3,
         true,
         {true, false},
         {"begin", "closing P0", "closed P0", "closing P1", "end"},
         2},
        {"without notices", 2, false, {}, {}, 0},
        {"no study: begin and end only", 0, true, {}, {"begin", "end"}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ViewerScreens s;
        addStudies(s, row.studies);
        s.frame().closingAnswers = row.answers;
        EXPECT_EQ(s.manager()->CloseAllStudies(row.notify), row.studies - row.left);
        EXPECT_EQ(s.frame().events, row.events);
        EXPECT_EQ(s.model()->GetStudyCount(), row.left);
        EXPECT_EQ(s.manager()->GetStudyCount(), row.left);
    }
}

TEST(StudyViewerManager, StudiesTheFrameClosesDuringTheWalkAreSkipped)
{
    ViewerScreens s;
    addStudies(s, 3);
    // Closing the first study closes the second with it, as the frame does for studies that
    // belong together.
    s.frame().onClosing = [&](CUIStudyBase *window) {
        if (window && window->GetStudy()->GetAttributeInfo()->studyInstanceUid == study(0))
            s.manager()->CloseStudyByUid(study(1));
    };
    EXPECT_EQ(s.manager()->CloseAllStudies(true), 2);
    EXPECT_EQ(s.frame().events, QStringList({"begin", "closing P0", "closed P0", "closing P2", "closed P2", "end"}));
    EXPECT_EQ(s.model()->GetStudyCount(), 0);
}

TEST(StudyViewerManager, CloseAllExamsAsksOnlyAboveOneStudy)
{
    platform::ScriptedMessageBoxService boxes;
    {
        ViewerScreens s;
        addStudies(s, 2);
        boxes.answers = {platform::IDNO};
        s.manager()->onCommand(kCmdCloseAllExams);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Do you want to close all studies?"));
        EXPECT_EQ(boxes.calls[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
        EXPECT_EQ(s.model()->GetStudyCount(), 2);
        EXPECT_TRUE(s.frame().events.isEmpty());
        boxes.answers = {platform::IDYES};
        s.manager()->CloseAllExams();
        EXPECT_EQ(s.model()->GetStudyCount(), 0);
        EXPECT_EQ(s.frame().events.front(), QStringLiteral("begin"));
    }
    boxes.calls.clear();
    ViewerScreens s;
    addStudies(s, 1);
    s.manager()->CloseAllExams();
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(s.model()->GetStudyCount(), 0);
}

TEST(StudyViewerManager, ToolbarTextsAndTheAvailableExams)
{
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    platform::CommandState counter;
    ASSERT_TRUE(m->updateCommand(kCmdStudyCounter, counter));
    EXPECT_EQ(counter.text, QStringLiteral("0/0 Study"));
    ASSERT_TRUE(m->UpdateAvailableExams());
    ASSERT_EQ(m->GetAvailableExams().size(), 1u);
    EXPECT_EQ(m->GetAvailableExams()[0].text, QStringLiteral("No Open Study"));

    _INSTANCE_ATTRIBUTE_INFO_ first = generatedStudy(study(0));
    first.patientName = QStringLiteral("Abcdefghijklmnopqrstuvwxyz");
    first.studyDateTime = QDateTime(QDate(2003, 5, 5), QTime(4, 53, 57));
    first.studyKey = 5;
    ASSERT_EQ(s.add(first), 1);
    ASSERT_EQ(s.add(generatedStudy(study(1))), 1);
    const std::vector<CUIStudyViewerManager::AvailableExam> &exams = m->GetAvailableExams();
    ASSERT_EQ(exams.size(), 2u);
    // Name cut to 20 (its last a mark that it goes on), ID padded to 20, modality padded to 5,
    // the date; one blank between each.
    EXPECT_EQ(exams[0].text,
              QStringLiteral("Abcdefghijklmnopqrs\u2026 ") + QStringLiteral("P0") + QString(18, u' ')
                  + QStringLiteral(" CT    ") + FormatDate(first.studyDateTime));
    EXPECT_TRUE(exams[0].studyInstanceUid.isEmpty());

    // Picking the line of an open study selects it.
    m->OnAvailableExamPicked(1);
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(1));
    ASSERT_TRUE(m->updateCommand(kCmdStudyCounter, counter));
    EXPECT_EQ(counter.text, QStringLiteral("2 of 2 Study"));

    // A line naming a closed study is posted with its UID, which survives the list's rebuild.
    m->AddAvailableExam(QStringLiteral("closed"), QStringLiteral("9.8.7"));
    m->OnAvailableExamPicked(2);
    m->UpdateToolbar();
    EXPECT_TRUE(s.frame().events.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(s.frame().events, QStringList({"open exam 9.8.7 on 0"}));

    // The grid picker's pick: rows in the low word, columns in the high word.
    EXPECT_EQ(m->onMessage({0x0111, quintptr(kCmdStudyLayout | (9 << 16)), qintptr(2 | (3 << 16))}), 1);
    platform::CommandState grid;
    m->updateCommand(kCmdStudyLayout, grid);
    EXPECT_EQ(grid.text, QStringLiteral("2x3"));

    // A study of generated images answers its commands with its number.
    s.frame().events.clear();
    m->SelectStudyAt(0);
    EXPECT_TRUE(m->onCommand(19644));
    EXPECT_EQ(s.frame().events, QStringList({"command 90d study 5"}));
    EXPECT_TRUE(m->onCommand(kCmdNextStudy));
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(1));
    EXPECT_FALSE(m->onCommand(12345));

    // A modality longer than 5 characters was cut ("RTDOSE" read "RTDOS"); the
    // column widens for it, and every line's date starts where the others' do.
    ASSERT_EQ(s.add(generatedStudy(study(2), QStringLiteral("RTDOSE"))), 1);
    ASSERT_EQ(exams.size(), 3u);
    // After name and ID (20 + 1 + 20): the modality column, 6 wide now, and its blank.
    EXPECT_EQ(exams[2].text.mid(41, 8), QStringLiteral(" RTDOSE "));
    EXPECT_EQ(exams[0].text.mid(41, 8), QStringLiteral(" CT     "));
}

TEST(StudyViewerManager, StudiesInStateSixAndClosingByUid)
{
    ViewerScreens s;
    for (int i = 0; i < 3; ++i) {
        _INSTANCE_ATTRIBUTE_INFO_ record = generatedStudy(study(i));
        record.originCode = i == 1 ? 1 : 6;
        ASSERT_EQ(s.add(record), 1);
    }
    QStringList uids;
    s.manager()->CollectStudyUidsByState(uids);
    EXPECT_EQ(uids, QStringList({study(0), study(2)}));
    EXPECT_FALSE(s.manager()->CloseStudyByUid(QStringLiteral("1.2.3")));
    EXPECT_TRUE(s.manager()->CloseStudyByUid(study(2)));
    EXPECT_EQ(s.model()->GetStudyCount(), 2);
    EXPECT_TRUE(s.frame().events.isEmpty()); // no notices
}
