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
// never wraps), as bytes.
const QByteArray &longLineWorklist()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        QByteArray ids;
        for (int i = 0; ids.size() < 2 * 1024 * 1024; ++i)
            ids += QByteArray::number(30000 + i % 1000) + '|';
        b += "[WORKLIST_RIBBON_PARAM]\r\nQATOnTop=1\r\nQATCommands=" + ids + "\r\n";
        b += "[DIR_HEADER_CTRL_PARAM]\r\n";
        for (int level = 0; level < 3; ++level)
            for (int column = 0; column < 16; ++column)
                b += QStringLiteral("Title[0][%1][%2]=").arg(level).arg(column).toUtf8()
                     + QByteArray(160 * 1024, char('A' + column)) + "\r\n";
        b += "[WORKLIST_MAINFRAME_PARAM]\r\nTextMode=1\r\n";
        return b;
    }();
    return bytes;
}

// The whole study-list reader over that file, parse included. Argument 1: the file was
// written just before, as start-up copies the settings folder and reads it at once (its
// time stamp is then too young to trust alone); 0: an old file. Reading must stay linear in
// the file size either way.
void BM_IniLoadTenMegabytesOfLongLines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("worklist.ini"));
    auto write = [&] {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(longLineWorklist());
    };
    write();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const CIni ini(path);
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            write();
            state.ResumeTiming();
        }
        platform::Profile::clearCache();
        _WORKLIST_PARAM_ param;
        benchmark::DoNotOptimize(ReadWorklistParam(&ini, &param));
        benchmark::DoNotOptimize(param.Ribbon.QATCommands.size());
    }
    state.SetBytesProcessed(state.iterations() * longLineWorklist().size());
    state.counters["file_MB"] = double(longLineWorklist().size()) / (1024 * 1024);
}
BENCHMARK(BM_IniLoadTenMegabytesOfLongLines)
    ->ArgName("just_written")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
