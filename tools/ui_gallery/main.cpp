// Renders the toolkit's controls to PNG files for a person to look at, and checks colours the
// design fixes at chosen pixels.
//
//   zavrix-ui-gallery [--out FOLDER] [--check] [--list] [SCENE ...]
//   zavrix-ui-gallery --show ribbon      (opens the table ribbon to try by hand)
//   zavrix-ui-gallery --show custom-formats (the custom print format dialog, staged)
//
// Without scene names every scene is rendered. --check fails (exit 1) when a probe does not
// hold. Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) or under a display.

// std
#include <cstdio>
// Qt
#include <QApplication>
#include <QDir>
// Local
#include "app/process_objects.h"
#include "platform/message_box_service.h"
#include "scene_registry.h"
#include "ui/my_global_data.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/my_visual_manager.h"

namespace gallery {
int showRibbon();
int showCustomFormats();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProcessObjectsScope processObjects;
    // Nothing in a scene may wait for an answer.
    platform::ScriptedMessageBoxService boxes;
    CMyVisualManagerWindows7Ex::Install();
    GetGlobalData().UpdateFonts(QStringLiteral("Segoe UI"), 1.0f);
    CMyToolTipCtrl::ApplyToQtToolTips();

    QString out = QStringLiteral("ui_gallery");
    bool check = false;
    QStringList wanted;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--show") && i + 1 < args.size()) {
            if (args[i + 1] == QLatin1String("ribbon"))
                return gallery::showRibbon();
            if (args[i + 1] == QLatin1String("custom-formats"))
                return gallery::showCustomFormats();
            std::fprintf(stderr, "nothing to show as %s\n", qPrintable(args[i + 1]));
            return 2;
        } else if (args[i] == QLatin1String("--check")) {
            check = true;
        } else if (args[i] == QLatin1String("--list")) {
            for (const gallery::Scene &scene : gallery::scenes())
                std::printf("%-28s %s\n", qPrintable(scene.name), qPrintable(scene.description));
            return 0;
        } else {
            wanted << args[i];
        }
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 2;
    }

    int rendered = 0;
    int failed = 0;
    for (const gallery::Scene &scene : gallery::scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(scene.name))
            continue;
        const gallery::Shot shot = scene.render();
        const QString file = QDir(out).filePath(scene.name + QStringLiteral(".png"));
        if (shot.image.isNull() || !shot.image.save(file)) {
            std::fprintf(stderr, "%s: no picture\n", qPrintable(scene.name));
            ++failed;
            continue;
        }
        ++rendered;
        if (!check)
            continue;
        const QStringList failures = gallery::failedProbes(shot);
        for (const QString &line : failures)
            std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), qPrintable(line));
        if (!failures.isEmpty())
            ++failed;
    }
    std::printf("%d scenes rendered to %s, %d failed\n", rendered, qPrintable(out), failed);
    return failed ? 1 : 0;
}
