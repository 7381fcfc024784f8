/*
 * Runs the two print format editors as modal dialogs on copies of the caller's lists and writes
 * the lists back only when the dialog ends with 1.
 */
#include "dialogs/editors/print_format_editors.h"

// Local
#include "app/process_objects.h"
#include "dialogs/editors/my_custom_layout_edit_dlg.h"
#include "dialogs/editors/my_image_layout_edit_dlg.h"

bool EditStandardDisplayFormats(QWidget *parent, std::list<_COMMON_IMAGE_LAYOUT_DATA_> &formats)
{
    CMyImageLayoutEditDlg dialog(parent);
    dialog.SetTitle(Translate(QStringLiteral("Image Display Format")));
    dialog.SetLayouts(formats);
    dialog.SetMinCount(3);
    dialog.SetMaxCount(30);
    if (dialog.DoModal() != 1)
        return false;
    formats = dialog.GetLayouts();
    return true;
}

bool EditCustomDisplayFormats(QWidget *parent, std::vector<std::unique_ptr<_CUSTOM_IMAGE_LAYOUT_INFO_>> &formats,
                              bool *changed)
{
    CMyCustomLayoutEditDlg dialog(parent);
    dialog.SetSourceLayouts(formats);
    if (dialog.DoModal() != 1)
        return false;
    const CMyCustomLayoutEditDlg::Layouts &result = dialog.GetResultLayouts();
    // Compared before the caller's list is cleared below. The count decides first, then pairs by
    // position, so a changed order can count as a difference; a pair with a null side is passed
    // over.
    bool differs = result.size() != formats.size();
    for (std::size_t i = 0; !differs && i < result.size(); ++i)
        differs = result[i] && formats[i] && !IsSameCustomLayout(*result[i], *formats[i]);
    if (changed)
        *changed = differs;
    // The result belongs to the dialog, which ends with this function, so the formats are copied.
    formats.clear();
    for (const auto &layout : result)
        formats.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(*layout));
    return true;
}
