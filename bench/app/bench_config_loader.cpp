/*
 * Times a full configuration load, shipped settings first and the user's copy second, against a
 * throwaway copy of the shipped folder. Both benchmarks run the same loop and differ only in
 * whether the profile cache is emptied before each load.
 */
#include <benchmark/benchmark.h>

#include "app/config_loader.h"
#include "app/user_param.h"
#include "platform/profile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A base folder holding a copy of the shipped "Config" folder and one user copy.
class ShippedBase
{
public:
    ShippedBase()
    {
        const QDir source(QStringLiteral(ZAVRIX_SHIPPED_CONFIG_DIR));
        QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = config() + source.relativeFilePath(file);
            // QFile::copy does not create missing folders, so a file in a subfolder needs its
            // parent made first.
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
        }
        QFile::copy(config() + QStringLiteral("style_info.ini"), base() + QStringLiteral("style_info.ini"));
    }
    // The closing slash matters: callers append file and folder names directly.
    QString base() const { return m_dir.path() + QStringLiteral("/"); }
    QString config() const { return base() + QStringLiteral("Config/"); }

private:
    QTemporaryDir m_dir;
};

void loadBothPasses(benchmark::State &state, bool cold)
{
    // Built before the loop, so copying the files is not timed.
    const ShippedBase folder;
    for (auto _ : state) {
        if (cold)
            platform::Profile::clearCache();
        // A fresh param each pass keeps values of the previous load out.
        _USER_PARAM_ param;
        param.ConfigFolder = folder.config();
        int ok = ReadConfigFiles(&param);
        // The second reader takes its folder from the same field, so it is repointed between the
        // calls.
        param.ConfigFolder = folder.base();
        ok &= ReadUserConfigFiles(&param);
        if (!ok)
            state.SkipWithError("the shipped folder did not load");
        benchmark::DoNotOptimize(param);
    }
}

} // namespace

// Start-up: every file parsed from disk.
static void BM_LoadShippedConfig_Cold(benchmark::State &state)
{
    loadBothPasses(state, true);
}
BENCHMARK(BM_LoadShippedConfig_Cold)->Unit(benchmark::kMillisecond);

// A second load in the same process, with the parsed files cached.
static void BM_LoadShippedConfig_Warm(benchmark::State &state)
{
    loadBothPasses(state, false);
}
BENCHMARK(BM_LoadShippedConfig_Warm)->Unit(benchmark::kMillisecond);
