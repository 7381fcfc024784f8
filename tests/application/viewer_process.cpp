/*
 * Lays out a private copy of the viewer under one root folder, runs it there as a child process
 * and gathers what it writes to standard error. The constructor does the copying and fixes the
 * environment once; starting, waiting and terminating then work on the same QProcess. Reading the
 * log goes through log(), which moves new bytes into m_log, so a text once seen can be found until
 * the next start clears it.
 */
#include "viewer_process.h"

// std
#include <csignal>
// POSIX
#include <sys/stat.h>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
// Local
#include "test_data.h"

ViewerProcess::ViewerProcess(const QString &root)
    : m_root(root)
{
    const QString built = program();
    const QString source = QFileInfo(built).absolutePath();
    QDir().mkpath(programFolder());
    QDir().mkpath(home());
    QDir().mkpath(tempFolder());
    // This folder becomes XDG_RUNTIME_DIR below, which must be open to its owner alone, hence the
    // 0700 right after it is made.
    QDir().mkpath(runtimeFolder());
    ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
    // QFile::copy does not overwrite, so a root that already holds the program leaves m_ready
    // false. The language tables copied next do not count towards it.
    m_ready = QFile::copy(built, programFolder() + QStringLiteral("zavrix-viewer"))
        && testdata::copyTree(source + QStringLiteral("/Config"), programFolder() + QStringLiteral("Config"));
    testdata::copyTree(source + QStringLiteral("/MultiLanguage"), programFolder() + QStringLiteral("MultiLanguage"));
    QFile(programFolder() + QStringLiteral("zavrix-viewer"))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("TMPDIR"), tempFolder());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zavrix.*.info=true"));
    m_process.setProcessEnvironment(env);
    m_process.setProgram(programFolder() + QStringLiteral("zavrix-viewer"));
    m_process.setWorkingDirectory(home());
    // log() reads standard error only; standard output is discarded so that it neither mixes in
    // nor piles up unread.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

ViewerProcess::~ViewerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(testdata::kPatienceMs);
    }
}

QString ViewerProcess::program()
{
    const QString chosen = qEnvironmentVariable("ZAVRIX_VIEWER_PROGRAM");
    return chosen.isEmpty() ? QStringLiteral(ZAVRIX_VIEWER_PROGRAM) : chosen;
}

void ViewerProcess::setEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

bool ViewerProcess::start(const QStringList &arguments)
{
    m_log.clear();
    m_process.setArguments(arguments);
    m_process.start();
    return m_process.waitForStarted(testdata::kPatienceMs);
}

QString ViewerProcess::log()
{
    m_log += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_log);
}

bool ViewerProcess::waitForLog(const QString &text, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!log().contains(text)) {
        // An ended process writes nothing more, so the wait stops early. The log is read once more
        // because the last bytes may have come after the loop's own check.
        if (clock.elapsed() > ms || m_process.state() == QProcess::NotRunning)
            return log().contains(text);
        m_process.waitForReadyRead(50);
    }
    return true;
}

bool ViewerProcess::waitForEnd(int ms)
{
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    log();
    return ended;
}

qint64 ViewerProcess::terminate(int limitMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return 0;
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(limitMs)) {
        m_process.kill();
        m_process.waitForFinished(testdata::kPatienceMs);
        log();
        return -1;
    }
    // Takes in what was written during the shutdown, so that faults() sees it too.
    log();
    return clock.elapsed();
}

QString ViewerProcess::faults()
{
    static const QRegularExpression fault(
        QStringLiteral("runtime error|AddressSanitizer|double free|corrupted|Segmentation fault|did not end in time"));
    QStringList found;
    for (const QString &line : log().split(u'\n'))
        if (fault.match(line).hasMatch())
            found << line;
    return found.join(u'\n');
}
