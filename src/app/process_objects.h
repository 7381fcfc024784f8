#pragma once

#include <QString>
#include <QStringView>

class CMyConfigManager;
class CTorvexClinicMultiLanguage;
class CZavrixClinicGlobal;
struct _WINDOW_LEVEL_DATA_;

// The process-wide objects of the application core. main() creates them explicitly, before the
// application object and in this order: the registered message numbers, the global state holder,
// the language table, the configuration manager. ShutdownProcessObjects (or the scope's end)
// destroys them in reverse order. Nothing here is built by static initialisation, so no object
// depends on the order in which translation units are loaded.
void InitProcessObjects();
void ShutdownProcessObjects();
bool ProcessObjectsExist();

// Creates the objects for its lifetime: main() and tests hold one.
class ProcessObjectsScope
{
public:
    ProcessObjectsScope() { InitProcessObjects(); }
    ~ProcessObjectsScope() { ShutdownProcessObjects(); }
    ProcessObjectsScope(const ProcessObjectsScope &) = delete;
    ProcessObjectsScope &operator=(const ProcessObjectsScope &) = delete;
};

// Valid between InitProcessObjects and ShutdownProcessObjects; a call outside is a fatal error.
CZavrixClinicGlobal &theGlobal();
CTorvexClinicMultiLanguage &theMultiLanguage();
CMyConfigManager &theConfigManager();

// The shorthand every text of the interface goes through.
QString Translate(const QString &text);

// Numbers of the registered message names, the same for every caller of a name.
struct RegisteredMessages {
    int CompletedAnnotationObject = 0; // "WM_NOTIFY_COMPLETED_ANNOTATION_OBJECT"
    int ResizedAnnotationObject = 0;   // "WM_NOTIFY_RESIZED_ANNOTATION_OBJECT"
    int DeletedAnnotationObject = 0;   // "WM_NOTIFY_DELETED_ANNOTATION_OBJECT"
    int WbLogData = 0;                 // "WM_NOTIFY_WB_LOG_DATA": registered only
    int PostRecalcLayoutEx = 0;        // "AFX_WM_POSTRECALCLAYOUT_EX"
};
const RegisteredMessages &GetRegisteredMessages();

// The program id start-up stores here is handed to the annotation container by the loaders.
QString GetUserNameText();
void SetUserNameText(const QString &name);

// The window/level preset applied last; the image cell reads two of its numbers.
_WINDOW_LEVEL_DATA_ &LastWindowLevelPreset();

// Fixed texts; constant, so usable before anything else is created.
namespace fixed_text {
inline constexpr QStringView ToolFolderName = u"DcmUtils";
// DCMTK's structured-report converter, in the tool folder beside the program or on PATH.
inline constexpr QStringView ConverterProgram = u"dsr2html";
inline constexpr QStringView StyleFolderName = u"css";
inline constexpr QStringView StyleSheet = u"style.css";
inline constexpr QStringView BracketPattern = u"[%1]";
inline constexpr QStringView ControlBarsKey = u"\\ControlBars";
inline constexpr QStringView ControlBarVersionKey = u"ControlBarVersion";
inline constexpr QStringView MajorKey = u"Major";
inline constexpr QStringView MinorKey = u"Minor";
} // namespace fixed_text
