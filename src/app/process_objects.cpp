/*
 * Keeps the application's shared objects in one heap structure behind a single pointer, which is
 * null outside their lifetime. InitProcessObjects builds the structure and then publishes it, the
 * accessors reach it through objects(), which aborts on null, and ShutdownProcessObjects withdraws
 * the pointer before it destroys anything. No lock guards the pointer, so creation and shutdown
 * must not run alongside other uses.
 */
#include "app/process_objects.h"

#include "app/multi_language.h"
#include "app/my_config_manager.h"
#include "app/user_item_lists.h"
#include "app/zavrix_clinic_global.h"
#include "platform/message.h"

#include <QtGlobal>

#include <memory>

namespace {

// Constant-initialised holders: they exist before any constructor of any unit runs.
struct Objects {
    RegisteredMessages messages;
    std::unique_ptr<CZavrixClinicGlobal> global;
    std::unique_ptr<CTorvexClinicMultiLanguage> language;
    std::unique_ptr<CMyConfigManager> config;
    QString userName;
    std::unique_ptr<_WINDOW_LEVEL_DATA_> lastPreset;
};

Objects *g_objects = nullptr;

RegisteredMessages RegisterMessageNames()
{
    RegisteredMessages messages;
    messages.CompletedAnnotationObject = platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_COMPLETED_ANNOTATION_OBJECT"));
    messages.ResizedAnnotationObject = platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_RESIZED_ANNOTATION_OBJECT"));
    messages.DeletedAnnotationObject = platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_DELETED_ANNOTATION_OBJECT"));
    messages.WbLogData = platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_WB_LOG_DATA"));
    messages.PostRecalcLayoutEx = platform::registerWindowMessage(QStringLiteral("AFX_WM_POSTRECALCLAYOUT_EX"));
    return messages;
}

Objects &objects()
{
    if (!g_objects)
        qFatal("The process-wide objects are used before InitProcessObjects() or after their shutdown");
    return *g_objects;
}

} // namespace

void InitProcessObjects()
{
    // A repeated call changes nothing and is not counted, so the first shutdown ends the objects
    // for every holder.
    if (g_objects)
        return;
    auto created = std::make_unique<Objects>();
    created->messages = RegisterMessageNames();
    created->global = std::make_unique<CZavrixClinicGlobal>();
    created->language = std::make_unique<CTorvexClinicMultiLanguage>();
    created->config = std::make_unique<CMyConfigManager>();
    created->lastPreset = std::make_unique<_WINDOW_LEVEL_DATA_>();
    // Published last: if a constructor throws, the unique_ptr frees what was built and the pointer
    // stays null. The constructors above must therefore not call the accessors.
    g_objects = created.release();
}

void ShutdownProcessObjects()
{
    if (!g_objects)
        return;
    std::unique_ptr<Objects> doomed(g_objects);
    // Cleared first, so a destructor below that calls Translate gets its text back unchanged,
    // while one that calls an accessor ends the program.
    g_objects = nullptr;
    // The explicit resets keep the reverse order of creation, whatever the order of the members.
    doomed->lastPreset.reset();
    doomed->config.reset();
    doomed->language.reset();
    doomed->global.reset();
}

bool ProcessObjectsExist()
{
    return g_objects != nullptr;
}

CZavrixClinicGlobal &theGlobal()
{
    return *objects().global;
}

CTorvexClinicMultiLanguage &theMultiLanguage()
{
    return *objects().language;
}

CMyConfigManager &theConfigManager()
{
    return *objects().config;
}

QString Translate(const QString &text)
{
    // Unlike the accessors, this works without the objects and then returns the text untranslated.
    return g_objects ? g_objects->language->Translate(text) : text;
}

const RegisteredMessages &GetRegisteredMessages()
{
    return objects().messages;
}

QString GetUserNameText()
{
    return objects().userName;
}

void SetUserNameText(const QString &name)
{
    objects().userName = name;
}

_WINDOW_LEVEL_DATA_ &LastWindowLevelPreset()
{
    return *objects().lastPreset;
}
