// The program's two real ribbons, one picture per category, built by the frames' own builders:
// the viewer's "Viewer", "Annotation", "Measurement" and "Veterinary" and the study list's
// "DICOM DIR", each wide enough for every panel to open and again at the narrow width where the
// panels fall back to small pictures without captions. They show the command pictures where
// the user meets them.

// Qt
#include <QApplication>
#include <QVBoxLayout>
// Local
#include "app/frame_params.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "frames/viewer/viewer_ribbon_builder.h"
#include "platform/command_target.h"
#include "scene_registry.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/ribbon_host.h"

using namespace gallery;

namespace {

// A frame of the given kind around a real ribbon: the bar, an empty view and the status bar.
class RibbonFrame : public QWidget, public RibbonHost, public platform::CommandTarget {
public:
    // The kind is set before the body creates the bar, which is handed this frame as its host. The
    // bar and the status bar end up as children of the frame and are deleted with it.
    explicit RibbonFrame(FrameKind kind)
        : m_kind(kind)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new CMyRibbonBar(this, false, this);
        layout->addWidget(bar);
        // The stretch stands in for the view: it takes the height left between the bar and the 26
        // pixels of the status bar.
        layout->addStretch(1);
        status = new CMyRibbonStatusBar(this);
        status->SetCommandTarget(this);
        status->setFixedHeight(26);
        layout->addWidget(status);
    }
    FrameKind RibbonFrameKind() const override { return m_kind; }
    platform::CommandTarget *RibbonCommandTarget() override { return this; }
    // The value is used directly as an index, so it must stay within 0 to 2.
    _TOOLBAR_PARAM_ *RibbonToolbarConfig(ToolbarConfig which) override { return &m_toolbars[which]; }
    bool onCommand(int) override { return true; }
    // Reports every command as enabled, whatever its id, so no button is greyed for want of a real
    // frame behind it.
    bool updateCommand(int, platform::CommandState &state) override
    {
        state.enabled = true;
        return true;
    }

    CMyRibbonBar *bar = nullptr;
    CMyRibbonStatusBar *status = nullptr;
    // The study list's builder takes all three elements; the viewer's takes only the first.
    RibbonImageStrips panelImages[3];
    RibbonImageStrips smallImages;

private:
    FrameKind m_kind;
    _TOOLBAR_PARAM_ m_toolbars[3];
};

// The bar showing the category with the key, at the width given.
Shot categoryShot(RibbonFrame &frame, int key, int width)
{
    // The frame gets its width before it is shown, as the width decides how far the panels open.
    frame.resize(width, 190);
    frame.show();
    // Categories are looked up by key because an index depends on the order they were built in.
    // When none has the key, the active category stays as it was and the picture shows that one.
    for (int i = 0; i < frame.bar->GetCategoryCount(); ++i)
        if (frame.bar->GetCategory(i)->GetKey() == key)
            frame.bar->SetActiveCategory(frame.bar->GetCategory(i));
    // The pending show and resize events run first, so the forced layout works with the final
    // width. The second round lets whatever the layout and the state update queued finish before
    // the grab.
    QApplication::processEvents();
    frame.bar->ForceRecalcLayout();
    frame.bar->UpdateCommandStates();
    QApplication::processEvents();
    // No probes are given, so --check has nothing to compare here and the scene fails only when
    // there is no picture to save.
    return {grabWidget(frame.bar), {}};
}

// Each call builds its own frame and ribbon, so scenes share no state. The builder is declared
// after the frame and so destroyed before it, while the bar, the image strips and the status bar
// it was given still exist. All setters come before Build().
Shot viewerCategory(int key, int width)
{
    RibbonFrame frame(RibbonHost::FrameKind::Viewer);
    CViewerRibbonBuilder builder;
    builder.SetLargeIcons(false);
    builder.SetRibbonBar(frame.bar);
    builder.SetPanelImages(&frame.panelImages[0]);
    builder.SetSmallImages(&frame.smallImages);
    builder.SetStatusBar(frame.status);
    // The sources are matched by position: only the second and the sixth return sample entries,
    // the other four stay empty.
    builder.SetSources({{},
                        [] {
                            return QStringList({QStringLiteral("L"), QStringLiteral("R")});
                        },
                        {},
                        {},
                        {},
                        [] {
                            return std::vector<int>({21, 22});
                        }});
    // An empty Shot holds a null image, which main reports as "no picture" and counts as failed.
    if (!builder.Build())
        return {};
    return categoryShot(frame, key, width);
}

// Takes no key, unlike viewerCategory, because it always shows the one category the builder names
// by kCategoryKey.
Shot studyListCategory(int width)
{
    RibbonFrame frame(RibbonHost::FrameKind::StudyList);
    CStudyListRibbonBuilder builder;
    builder.SetLargeIcons(false);
    builder.SetFontSizeRatio(1.0f);
    builder.SetRibbonBar(frame.bar);
    builder.SetPanelImagesA(&frame.panelImages[0]);
    builder.SetPanelImagesB(&frame.panelImages[1]);
    builder.SetPanelImagesC(&frame.panelImages[2]);
    builder.SetSmallImages(&frame.smallImages);
    builder.SetApplicationButton(&frame.bar->GetApplicationButton());
    builder.SetStatusBar(frame.status);
    if (!builder.Build())
        return {};
    return categoryShot(frame, CStudyListRibbonBuilder::kCategoryKey, width);
}

// Only the lambda is stored during static initialisation. The widgets are created when main calls
// it, after QApplication exists, which Qt requires for any QWidget.
const RegisterScene viewerWide("ribbon_viewer_viewer", "The viewer's \"Viewer\" category, every panel open",
                               [] { return viewerCategory(CViewerRibbonBuilder::kViewerKey, 1500); });
const RegisterScene annotationWide("ribbon_viewer_annotation", "The viewer's \"Annotation\" category, every panel open",
                                   [] { return viewerCategory(CViewerRibbonBuilder::kAnnotationKey, 1500); });
const RegisterScene measurementWide("ribbon_viewer_measurement",
                                    "The viewer's \"Measurement\" category, every panel open",
                                    [] { return viewerCategory(CViewerRibbonBuilder::kMeasurementKey, 1900); });
// Same key as the scene above, at 1000 pixels instead of 1900, so the two pictures differ only in
// how the panels adapt to the width.
const RegisterScene measurementNarrow("ribbon_viewer_measurement_narrow",
                                      "The viewer's \"Measurement\" category where its panels show small pictures",
                                      [] { return viewerCategory(CViewerRibbonBuilder::kMeasurementKey, 1000); });
const RegisterScene veterinaryWide("ribbon_viewer_veterinary", "The viewer's \"Veterinary\" category, every panel open",
                                   [] { return viewerCategory(CViewerRibbonBuilder::kVeterinaryKey, 1500); });
const RegisterScene studyListWide("ribbon_study_list", "The study list's \"DICOM DIR\" category",
                                  [] { return studyListCategory(1300); });

} // namespace
