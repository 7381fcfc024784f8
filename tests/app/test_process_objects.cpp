/*
 * Ties the life of the process-wide objects to a ProcessObjectsScope: they exist while one is
 * alive and are gone after it. Message numbers, by contrast, stay the same from one scope to the
 * next. Translation returns the given text itself unless a loaded language table supplies another;
 * the table needs its folder set before Load() is called.
 */
#include "app/multi_language.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "platform/message.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

TEST(ProcessObjects, CreatedExplicitlyAndGoneAfterTheScope)
{
    // A scope left alive by an earlier test in the same process would stop this test here.
    ASSERT_FALSE(ProcessObjectsExist());
    EXPECT_EQ(Translate(QStringLiteral("Open")), QStringLiteral("Open")) << "no table yet: the text itself";
    // Kept outside the block so that the numbers can be compared with those of the second scope.
    RegisteredMessages first;
    {
        ProcessObjectsScope scope;
        ASSERT_TRUE(ProcessObjectsExist());
        EXPECT_NE(theConfigManager().GetUserParam(), nullptr);
        EXPECT_TRUE(theMultiLanguage().Items().empty());
        EXPECT_EQ(theGlobal().GetEditionFlags()->PortableMode, 0u);
        first = GetRegisteredMessages();
        // A set drops duplicates, so a size of five proves that the five numbers differ.
        const std::set<int> numbers = {first.CompletedAnnotationObject, first.ResizedAnnotationObject,
                                            first.DeletedAnnotationObject, first.WbLogData, first.PostRecalcLayoutEx};
        EXPECT_EQ(numbers.size(), 5u);
        EXPECT_EQ(numbers.count(0), 0u);
        // Every unit that registers a name itself gets the same number.
        EXPECT_EQ(platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_DELETED_ANNOTATION_OBJECT")),
                  first.DeletedAnnotationObject);
    }
    EXPECT_FALSE(ProcessObjectsExist());

    ProcessObjectsScope again;
    EXPECT_EQ(GetRegisteredMessages().CompletedAnnotationObject, first.CompletedAnnotationObject);
    EXPECT_EQ(GetRegisteredMessages().PostRecalcLayoutEx, first.PostRecalcLayoutEx);
}

TEST(ProcessObjects, ALanguageTableSwitchesTheTranslatedText)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("MultiLanguage_German.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[1]\nID=10\nTEXT=Failed to load configuration files.\n"
               "TRANS=Die Konfigurationsdateien konnten nicht geladen werden.\n");
    // Closing flushes the buffered text to disk before Load() reads the file.
    file.close();

    ProcessObjectsScope scope;
    const QString text = QStringLiteral("Failed to load configuration files.");
    EXPECT_EQ(Translate(text), text);
    theMultiLanguage().SetFolder(dir.path());
    ASSERT_EQ(theMultiLanguage().Load(QStringLiteral("German")), 1);
    EXPECT_EQ(Translate(text), QStringLiteral("Die Konfigurationsdateien konnten nicht geladen werden."));
    // The folder holds no English table, so Load() returns 0, and the German entries loaded before
    // must no longer apply.
    EXPECT_EQ(theMultiLanguage().Load(QStringLiteral("English")), 0);
    EXPECT_EQ(Translate(text), text);
}
