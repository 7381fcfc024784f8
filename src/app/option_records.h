#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <vector>

// Small option records of the settings: study list, stitching, message boxes and user accounts,
// mail servers and the viewer's mouse and playback options.

// Compression choices shared by the storage nodes, the export and the mail options.
const QStringList &CompressionNameList();

struct _STUDY_LIST_OPTIONS_ {
    std::uint32_t PrintedColor = 0xFFFFFFFF; // -1: the default colour
    std::uint32_t ReadStarColor = 0xFFFFFFFF;
    std::uint32_t ReadColor = 0xFFFFFFFF;
    std::uint32_t UnreadColor = 0xFFFFFFFF;
    std::uint32_t VerifiedColor = 0xFFFFFFFF;
    std::uint32_t UnverifiedColor = 0x4B1EDC;
    int AutoRefresh = 0;
    int RefreshInterval = 3; // seconds
    int SearchPeriodIndex = 0;
    QStringList SearchPeriods;

    _STUDY_LIST_OPTIONS_() { Reset(); }
    void Reset();
    bool operator==(const _STUDY_LIST_OPTIONS_ &) const = default;
};

struct _STITCH_OPTIONS_ {
    int Method = 0; // index into MethodNames
    QStringList MethodNames;
    int Height = 0;
    int Percentage = 0;
    int MinHeight = 0, MaxHeight = 0;
    int MinPercentage = 0, MaxPercentage = 0;
    int UseMiniView = 0;
    int ClearAfterStitching = 0;
    int ConfirmIfImageExists = 0;

    _STITCH_OPTIONS_() { Reset(); }
    void Reset();
    bool operator==(const _STITCH_OPTIONS_ &) const = default;
};

struct _MISC_OPTIONS_ {
    int AutoClose = 0;
    int Duration = 5;
    int MinDuration = 1;
    int MaxDuration = 15;
    int Reserved = 0;
    int ShowUserList = 0;
    int SignOutIndex = 0;
    std::vector<std::uint32_t> SignOutMinutes;
    QStringList SignOutTexts;

    _MISC_OPTIONS_() { Reset(); }
    void Reset();
    // SignOutIndex comes from a file: an index outside the lists means "Never".
    int ClampedSignOutIndex() const;
    bool operator==(const _MISC_OPTIONS_ &) const = default;
};

struct _EMAIL_SERVER_INFO_ {
    QString Alias;
    QString HostName;
    int Port = 587;
    QString UserID;
    QString Password;

    void Reset() { *this = _EMAIL_SERVER_INFO_(); }
    bool operator==(const _EMAIL_SERVER_INFO_ &) const = default;
};

struct _EMAIL_CONFIG_ {
    std::list<_EMAIL_SERVER_INFO_> Servers;
    int Reserved[7] = {};
    int SelectedServer = 0;
    QStringList ExportFormats;
    QStringList Compressions;

    _EMAIL_CONFIG_() { Reset(); }
    void Reset();
    bool operator==(const _EMAIL_CONFIG_ &) const = default;
};
using _EMAIL_OPTIONS_ = _EMAIL_CONFIG_;

struct _DEFAULT_VIEW_OPTIONS_ {
    int MouseEventLeftButtonDoubleClick = 0;
    int MouseEventRightButtonClick = 0;
    int DisplayZoomRatioBasedOnImage = 0;
    int ViewerWindowCloseOption = 0; // 0 exit, 1 hide the window and close the studies
    int DefaultFPS = 10;
    int AutomaticPlay = 1;
    // The key that turns a left drag into a temporary pan: "Alt", "Ctrl", "Shift" or "Meta".
    // A setting because Linux window managers often take Alt+drag for themselves.
    QString TemporaryPanModifier = QStringLiteral("Alt");

    void Reset() { *this = _DEFAULT_VIEW_OPTIONS_(); }
    bool operator==(const _DEFAULT_VIEW_OPTIONS_ &) const = default;
};

// One annotation record per tool command, used as the template of new measurements.
struct _ANNOTATION_TEMPLATE_DATA_ {
    int CommandId = 0;
    QString Template;

    bool operator==(const _ANNOTATION_TEMPLATE_DATA_ &) const = default;
};

// Appends unless the text is empty or the command already has a template.
void AddAnnotationTemplate(std::vector<_ANNOTATION_TEMPLATE_DATA_> &templates, int commandId, const QString &text);
// Replaces the text of the command's template (an empty text too); appends a new command.
void SetAnnotationTemplate(std::vector<_ANNOTATION_TEMPLATE_DATA_> &templates, int commandId, const QString &text);
// The command's template text; empty when it has none.
QString GetAnnotationTemplateText(const std::vector<_ANNOTATION_TEMPLATE_DATA_> &templates, int commandId);
