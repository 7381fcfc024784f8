#pragma once

// Qt
#include <QProcess>
#include <QString>
#include <QStringList>
// std
#include <memory>

// The viewer program run as a user would run it, in a folder tree of its own: a program folder
// with the program, its "Config" and language tables, and a home with its own runtime, cache,
// settings and temporary folders, so that two runs never share what they should not. It runs
// offscreen with the program's log on its error output. The program is the one this build made,
// or the one ZAVRIX_VIEWER_PROGRAM names (a build with the sanitizers).
class ViewerProcess {
public:
    // `root` exists and is the run's alone.
    explicit ViewerProcess(const QString &root);
    ~ViewerProcess();

    static QString program();
    QString programFolder() const { return m_root + QStringLiteral("/program/"); }
    QString home() const { return m_root + QStringLiteral("/home"); }
    QString runtimeFolder() const { return m_root + QStringLiteral("/runtime"); }
    QString tempFolder() const { return m_root + QStringLiteral("/tmp"); }
    // False when the program folder could not be laid out.
    bool isReady() const { return m_ready; }
    // Another value for the run's environment (before start).
    void setEnvironment(const QString &name, const QString &value);

    bool start(const QStringList &arguments);
    // Waits until the log holds the text; false after `ms`.
    bool waitForLog(const QString &text, int ms);
    // SIGTERM, then the milliseconds until the process had ended; -1 when it had not after
    // `limitMs` (it is then killed).
    qint64 terminate(int limitMs);
    bool waitForEnd(int ms);
    QString log();
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    // What a sanitizer or the C library reports of a fault, as found in the log (empty: none).
    QString faults();

private:
    QString m_root;
    bool m_ready = false;
    QProcess m_process;
    QByteArray m_log;
};
