// Reading a large configuration file key by key, as the configuration loaders do.
#include <benchmark/benchmark.h>

// std
#include <chrono>
#include <thread>

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Project
#include "app/config_readers.h"
#include "app/ini.h"
#include "platform/profile.h"

namespace {

constexpr int kSections = 50;
constexpr int kKeysPerSection = 100; // 5,000 keys in all

QString section(int s) { return QStringLiteral("Section%1").arg(s); }
QString key(int k) { return QStringLiteral("Key%1").arg(k); }

// One file for the whole run, written the way a user's settings look.
const QString &iniPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("settings.ini"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        for (int s = 0; s < kSections; ++s) {
            f.write(QStringLiteral("[%1]\r\n").arg(section(s)).toUtf8());
            for (int k = 0; k < kKeysPerSection; ++k)
                f.write(QStringLiteral("%1=value %2 of %3\r\n").arg(key(k)).arg(k).arg(s).toUtf8());
            f.write("\r\n");
        }
        f.close();
        // Settings files are older than the moment they are read; a file written this
        // instant is compared byte for byte until its timestamp has settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return p;
    }();
    return path;
}

// Every key through CIni::ReadString, with the parsed file cached between reads.
void BM_IniReadEveryKey(benchmark::State &state)
{
    const CIni ini(iniPath());
    std::vector<QString> sections, keys;
    for (int s = 0; s < kSections; ++s)
        sections.push_back(section(s));
    for (int k = 0; k < kKeysPerSection; ++k)
        keys.push_back(key(k));
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString &s : sections)
            for (const QString &k : keys)
                total += ini.ReadString(s, k).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kKeysPerSection);
}
BENCHMARK(BM_IniReadEveryKey)->Unit(benchmark::kMillisecond);

// The same with the cache emptied first, so the file is read and parsed once per pass.
void BM_IniReadEveryKeyFirstTime(benchmark::State &state)
{
    const CIni ini(iniPath());
    for (auto _ : state) {
        platform::Profile::clearCache();
        qsizetype total = 0;
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeysPerSection; ++k)
                total += ini.ReadInt(section(s), key(k), 0);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kKeysPerSection);
}
BENCHMARK(BM_IniReadEveryKeyFirstTime)->Unit(benchmark::kMillisecond);

// A worklist.ini of 10 MB whose lines are very long (a user's copy grown by a tool that
// never wraps): the whole study-list reader over it, parse included. Reading must stay
// linear in the file size.
const QString &longLineWorklistPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("worklist.ini"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        QByteArray ids;
        for (int i = 0; ids.size() < 2 * 1024 * 1024; ++i)
            ids += QByteArray::number(30000 + i % 1000) + '|';
        f.write("[WORKLIST_RIBBON_PARAM]\r\nQATOnTop=1\r\nQATCommands=" + ids + "\r\n");
        f.write("[DIR_HEADER_CTRL_PARAM]\r\n");
        for (int level = 0; level < 3; ++level)
            for (int column = 0; column < 16; ++column)
                f.write(QStringLiteral("Title[0][%1][%2]=").arg(level).arg(column).toUtf8()
                        + QByteArray(160 * 1024, char('A' + column)) + "\r\n");
        f.write("[WORKLIST_MAINFRAME_PARAM]\r\nTextMode=1\r\n");
        f.close();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return p;
    }();
    return path;
}

void BM_IniLoadTenMegabytesOfLongLines(benchmark::State &state)
{
    const CIni ini(longLineWorklistPath());
    for (auto _ : state) {
        platform::Profile::clearCache();
        _WORKLIST_PARAM_ param;
        benchmark::DoNotOptimize(ReadWorklistParam(&ini, &param));
        benchmark::DoNotOptimize(param.Ribbon.QATCommands.size());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(longLineWorklistPath()).size());
    state.counters["file_MB"] = double(QFileInfo(longLineWorklistPath()).size()) / (1024 * 1024);
}
BENCHMARK(BM_IniLoadTenMegabytesOfLongLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
