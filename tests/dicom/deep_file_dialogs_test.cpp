// A file nested far deeper than any real one, opened in the tag dialog and the structured-report
// viewer: each refuses it with a box that names the file and says why, and the program goes on
// (the toolkit's recursive reader ran out of stack on it and ended the program).

// std
#include <cstdio>
#include <cstdlib>
// Qt
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/my_config_manager.h"
#include "deep_nesting.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_info_list_ctrl.h"
#include "dicom/my_dicom_structured_report_dlg.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/my_list_ctrl.h"

TEST(DeepFileDialogs, TagDialogAndReportViewerRefuseItWithTheFileAndTheReason)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, instead of continuing from a bare fork. The setup before the EXPECT_EXIT
    // therefore runs in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    // Starts from a real structured report, so both dialogs get a file of the right kind, and
    // appends 10000 nested levels, far past the 256 named in the reason.
    const QString report = deepnesting::appendedCopy(testdata::pydicomFile(QStringLiteral("test-SR.dcm")),
                                                     deepnesting::nestedSequences(10000, false),
                                                     dir.filePath(QStringLiteral("deep-sr.dcm")));
    ASSERT_FALSE(report.isEmpty());
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString reason = QStringLiteral("Its sequences nest more than 256 levels deep, deeper than any real file.");

    // Runs in a child process because running out of stack would end the whole test program. The
    // exit code is the number of failed checks, so 0 means all held, and a crash fails as well
    // because it is no normal exit.
    EXPECT_EXIT(
        {
            int wrong = 0;
            const auto check = [&wrong](bool ok, const char *what) {
                // A GoogleTest expectation failing inside the child would not be recorded by the
                // parent, so each failure is printed to stderr and counted instead.
                if (!ok) {
                    std::fprintf(stderr, "%s\n", what);
                    ++wrong;
                }
            };
            CMyConfigManager config;
            CMyListCtrl::SetConfigManager(&config);
            {
                platform::ScriptedMessageBoxService boxes;
                CMyDicomHeaderInfoDlg *dialog = CMyDicomHeaderInfoDlg::Open(report, nullptr, nullptr);
                check(dialog != nullptr, "no tag dialog");
                check(QTest::qWaitFor([&] { return !boxes.calls.empty(); }, 2000), "no box from the tag dialog");
                check(boxes.calls.size() == 1 && boxes.calls[0].text.contains(report)
                          && boxes.calls[0].text.contains(reason)
                          && (boxes.calls[0].type & platform::MB_ICONMASK) == platform::MB_ICONERROR,
                      "the tag dialog's box names no file or no reason");
                check(dialog && dialog->GetListCtrl()->DisplayedRows().empty(), "rows listed");
                if (dialog) {
                    // The guarded pointer turns null once the dialog is deleted, so it can be
                    // tested without touching freed memory.
                    QPointer<CMyDicomHeaderInfoDlg> alive(dialog);
                    dialog->close();
                    // Waiting keeps the event loop running, which lets a deletion put off until
                    // after close() take place. The dialog gets up to two seconds.
                    check(QTest::qWaitFor([&] { return alive.isNull(); }, 2000), "tag dialog stayed");
                }
            }
            {
                platform::ScriptedMessageBoxService boxes;
                check(CMyDicomStructuredReportDlg::Open(report, work, nullptr, nullptr, nullptr, {}) == nullptr,
                      "report viewer opened");
                check(boxes.calls.size() == 1
                          && boxes.calls[0].text.startsWith(QStringLiteral("Failed to analyze DICOM Structured Report."))
                          && boxes.calls[0].text.contains(report) && boxes.calls[0].text.contains(reason),
                      "the report viewer's box names no file or no reason");
            }
            CMyListCtrl::SetConfigManager(nullptr);
            std::_Exit(wrong);
        },
        testing::ExitedWithCode(0), "");
}
