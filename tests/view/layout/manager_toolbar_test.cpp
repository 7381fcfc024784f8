// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/date_time_format.h"
#include "model/study.h"
#include "platform/recording_graphics.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/toolbar_codes.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace viewertest;

TEST(ManagerToolbar, ButtonsCounterAndAvailableExams)
{
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    CMyToolBar *bar = m->GetToolBar();
    ASSERT_TRUE(bar);
    std::vector<int> ids;
    for (int i = 0; i < bar->GetCount(); ++i)
        ids.push_back(bar->GetButton(i)->GetID());
    // The overflow button closes the row.
    ASSERT_GE(ids.size(), 9u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 9),
              std::vector<int>({19630, 19610, 0, 19620, 0, 19680, 19690, 0, 19700}));
    EXPECT_EQ(bar->GetButton(0)->GetImage(), 4 + bar->GetImagesOffset());
    EXPECT_EQ(bar->GetLongPressCommand(19642), 19643);
    EXPECT_EQ(bar->GetLongPressCommand(19644), 19645);

    m->UpdateToolbar();
    auto *counter = dynamic_cast<CMyToolBarTextButton *>(bar->FindButtonById(kCmdStudyCounter));
    auto *exams = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdAvailableExams));
    auto *picker = dynamic_cast<CMyToolBarLayoutButton *>(bar->FindButtonById(kCmdStudyLayout));
    ASSERT_TRUE(counter && exams && picker);
    EXPECT_EQ(counter->Text(), QStringLiteral("0/0 Study"));
    ASSERT_EQ(exams->GetCount(), 1);
    EXPECT_EQ(exams->GetItem(0), QStringLiteral("No Open Study"));
    EXPECT_EQ(picker->GetMaxRows(), 4);
    EXPECT_EQ(picker->GetMaxColumns(), 4);
    EXPECT_TRUE(exams->IsSynchronousNotify());

    // Two studies: their lines, the counter, the picker and a pick of the list.
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.31.21"))), 1);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.31.22"), QStringLiteral("MR"))), 1);
    m->UpdateToolbar();
    ASSERT_EQ(exams->GetCount(), 2);
    EXPECT_TRUE(exams->GetItem(1).startsWith(QStringLiteral("Patient 22           P22                  MR    ")));
    EXPECT_TRUE(counter->Text().endsWith(QStringLiteral(" Study")));
    EXPECT_NE(counter->Text(), QStringLiteral("0/0 Study"));
    exams->SelectItem(1);
    EXPECT_EQ(m->onMessage({0x0111, MakeWParam(kCmdAvailableExams, CBN_SELENDOK), 0}), 1);
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(1));
    EXPECT_EQ(m->onMessage({0x0111, MakeWParam(kCmdStudyLayout, CBN_SELENDOK), MakeLParam(1, 2)}), 1);
    m->SyncToolbar();
    int rows = 0;
    int columns = 0;
    picker->GetLayout(rows, columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 2);

    // Large icons: the manager's and every study's toolbars are made again with 32-pixel images.
    ASSERT_TRUE(m->CreateToolbar(true));
    ASSERT_TRUE(m->GetToolBar());
    EXPECT_EQ(m->GetToolBar()->GetImageSize(), QSize(32, 32));
    auto *study = qobject_cast<CUIStudyViewer *>(m->GetStudyAt(0));
    ASSERT_TRUE(study && study->GetStudyToolBar());
    EXPECT_EQ(study->GetStudyToolBar()->GetImageSize(), QSize(32, 32));
    EXPECT_EQ(study->GetDisplayStatus().m_bLargeToolbarIcons, 1);
    m->EnableToolbar(false);
    EXPECT_FALSE(m->GetToolBar()->isEnabled());
}

// Closing the last study puts the counter back to what it read before the first one, not
// "1 of 1" beside "No Open Study".
TEST(ManagerToolbar, TheCounterReadsNoStudyOnceTheLastOneCloses)
{
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.31.23"))), 1);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.31.24"))), 1);
    m->UpdateToolbar();
    auto *counter = dynamic_cast<CMyToolBarTextButton *>(m->GetToolBar()->FindButtonById(kCmdStudyCounter));
    auto *exams = dynamic_cast<CMyToolBarComboBoxButton *>(m->GetToolBar()->FindButtonById(kCmdAvailableExams));
    ASSERT_TRUE(counter && exams);
    ASSERT_TRUE(m->CloseActiveStudy());
    EXPECT_EQ(counter->Text(), QStringLiteral("1 of 1 Study"));
    ASSERT_TRUE(m->CloseActiveStudy());
    EXPECT_EQ(counter->Text(), QStringLiteral("0/0 Study"));
    ASSERT_EQ(exams->GetCount(), 1);
    EXPECT_EQ(exams->GetItem(0), QStringLiteral("No Open Study"));
}

// A name and an ID longer than their fields end in an ellipsis where the list cuts them, so that
// two patients alike in their first 20 characters do not read as one; the closed list, too
// narrow for the padded line in the interface's font, shows the whole date and lets the name
// and the ID give way.
TEST(ManagerToolbar, ACutNameEndsInAnEllipsisAndTheClosedListKeepsTheDate)
{
    InitDateTimeFormats(); // ISO
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    _INSTANCE_ATTRIBUTE_INFO_ record = generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.31.25"));
    const QString name = QStringLiteral("WOLFESCHLEGELSTEINHAUSENBERGERDORFF^HUBERT^BLAINE^WOLFE^SR^D");
    ASSERT_EQ(name.size(), 60);
    record.patientName = name;
    record.patientId = QStringLiteral("ID-0123456789-ABCDEFGHIJ-XYZ");
    record.studyDateTime = QDateTime(QDate(2004, 1, 19), QTime(7, 48, 41));
    ASSERT_EQ(s.add(record), 1);
    m->UpdateToolbar();
    auto *exams = dynamic_cast<CMyToolBarComboBoxButton *>(m->GetToolBar()->FindButtonById(kCmdAvailableExams));
    ASSERT_TRUE(exams);
    ASSERT_EQ(exams->GetCount(), 1);
    const QString date = FormatDate(record.studyDateTime);
    ASSERT_FALSE(date.isEmpty());
    EXPECT_EQ(exams->GetItem(0), name.left(19) + QChar(0x2026) + QLatin1Char(' ') + record.patientId.left(19)
                                     + QChar(0x2026) + QStringLiteral(" CT    ") + date);

    // The closed list: the text it writes fits its box and ends with the whole date.
    exams->SelectItem(0);
    platform::RecordingGraphics g;
    m->GetToolBar()->Draw(g);
    const platform::Primitive *box = nullptr;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        if (p.text.contains(QStringLiteral("WOLF")))
            box = &p;
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.endsWith(QLatin1Char(' ') + date)) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains(QChar(0x2026))) << box->text.toStdString();
    EXPECT_LE(g.gdiTextExtent(box->text, box->font).width(), box->rect.width()) << box->text.toStdString();
    EXPECT_FALSE(box->layout.trimmed) << box->text.toStdString();
}
