#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"

using namespace configread;

int MigrateViewOptions(const _USER_PARAM_ *param, _DEFAULT_VIEW_OPTIONS_ *options)
{
    if (!param || !options)
        return 0;
    // Settings that older versions kept in application.ini and in the first study area of viewer.ini.
    const CIni application(param->ConfigFolder + QStringLiteral("application.ini"));
    readInto(application, QStringLiteral("APPLICATION_PARAM"), QStringLiteral("ViewerWindowCloseOption"), options->ViewerWindowCloseOption);
    const CIni viewer(param->ConfigFolder + QStringLiteral("viewer.ini"));
    const QString section = QStringLiteral("STUDY_BASE_MANAGER_PARAM_0");
    readInto(viewer, section, QStringLiteral("MouseEventLeftButtonDoubleClick_0"), options->MouseEventLeftButtonDoubleClick);
    readInto(viewer, section, QStringLiteral("MouseEventRightButtonClick_0"), options->MouseEventRightButtonClick);
    readBoolInto(viewer, section, QStringLiteral("DisplayZoomRatioBasedOnImage_0"), options->DisplayZoomRatioBasedOnImage);
    return 1;
}

int ReadDefaultViewOptions(const CIni *ini, _DEFAULT_VIEW_OPTIONS_ *options)
{
    if (!ini || !options)
        return 0;
    readInto(*ini, QStringLiteral("ViewerCloseOptions"), QStringLiteral("ViewerWindowCloseOption"), options->ViewerWindowCloseOption);
    const QString mouse = QStringLiteral("MouseOptions");
    readInto(*ini, mouse, QStringLiteral("MouseEventLeftButtonDoubleClick"), options->MouseEventLeftButtonDoubleClick);
    readInto(*ini, mouse, QStringLiteral("MouseEventRightButtonClick"), options->MouseEventRightButtonClick);
    readInto(*ini, mouse, QStringLiteral("TemporaryPanModifier"), options->TemporaryPanModifier);
    readBoolInto(*ini, QStringLiteral("ViewOptions"), QStringLiteral("DisplayZoomRatioBasedOnImage"), options->DisplayZoomRatioBasedOnImage);
    const QString multiframe = QStringLiteral("MultiframeOptions");
    readInto(*ini, multiframe, QStringLiteral("DefaultFPS"), options->DefaultFPS);
    readBoolInto(*ini, multiframe, QStringLiteral("AutomaticPlay"), options->AutomaticPlay);
    return 1;
}

int ReadAnnoDefaultData(const CIni *ini, _ANNO_DEFAULT_DATA_ *data)
{
    if (!ini || !data)
        return 0;
    const QString anchor = QStringLiteral("AnchorPoint");
    readInto(*ini, anchor, QStringLiteral("Size"), data->AnchorSize);
    readColorInto(*ini, anchor, QStringLiteral("Color"), data->AnchorColor);
    readInto(*ini, anchor, QStringLiteral("Transparency"), data->AnchorTransparency);
    data->AnchorShape = static_cast<short>(readInt(*ini, anchor, QStringLiteral("Shape"), data->AnchorShape));
    readInto(*ini, QStringLiteral("Units"), QStringLiteral("LengthUnit"), data->LengthUnit);
    const QString font = QStringLiteral("CommonFontInfo");
    readInto(*ini, font, QStringLiteral("FontName"), data->CommonFont.FontName);
    readInto(*ini, font, QStringLiteral("FontSize"), data->CommonFont.FontSize);
    readColorInto(*ini, font, QStringLiteral("FontColor"), data->CommonFont.FontColor);
    readInto(*ini, font, QStringLiteral("Thickness"), data->CommonThickness);
    readColorInto(*ini, font, QStringLiteral("LineColor"), data->CommonLineColor);
    return 1;
}

int ReadMiscOptions(const CIni *ini, _MISC_OPTIONS_ *options)
{
    if (!ini || !options)
        return 0;
    const QString box = QStringLiteral("MessageBox");
    readBoolInto(*ini, box, QStringLiteral("AutoClose"), options->AutoClose);
    readInto(*ini, box, QStringLiteral("Duration"), options->Duration);
    if (options->Duration < options->MinDuration || options->Duration > options->MaxDuration)
        options->Duration = 5;
    const QString account = QStringLiteral("UserAccount");
    readBoolInto(*ini, account, QStringLiteral("ShowUserList"), options->ShowUserList);
    readInto(*ini, account, QStringLiteral("SignOutIndex"), options->SignOutIndex);
    return 1;
}
