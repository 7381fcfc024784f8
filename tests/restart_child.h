#pragma once

// std
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
// Qt
#include <QFile>
#include <QString>
#include <QtGlobal>
// Local
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "test_data.h"

// The two processes of a restart test. The parent runs this binary again as the child, naming
// a review file in an environment variable; the child measures in a viewer that saves its
// review table to that file, leaves what it saw beside it and quits; the parent reads the file
// into a fresh viewer and compares what that one shows.
class RestartChild {
public:
    // The child of the parent that named the review file in `variable`. A run that is not the
    // child (the variable is unset) builds nothing: its test skips.
    explicit RestartChild(const char *variable)
        : ReviewFile(qEnvironmentVariable(variable))
    {
        if (!running())
            return;
        Objects.emplace();
        Config.emplace();
    }

    bool running() const { return !ReviewFile.isEmpty(); }
    const QString &reviewFile() const { return ReviewFile; }
    // The configuration the child's viewer runs with; the child only.
    _USER_PARAM_ &config() { return *Config; }
    // What the viewer calls to save its review table: into the review file.
    std::function<void()> reviewSaver()
    {
        return [this] { saveReviewStudyFile(ReviewFile, Config->Config.ReviewStudyTable); };
    }
    // What the child saw, beside the review file for the parent; false when it cannot be written.
    bool leave(const QString &described) const
    {
        QFile out(ReviewFile + QStringLiteral(".expected"));
        return out.open(QIODevice::WriteOnly) && out.write(described.toUtf8()) == described.toUtf8().size();
    }

    // The parent's side: runs the child tests that `filter` names with the variables set (the
    // review file among them), then reads what the child left; none when the child failed or
    // left nothing.
    static std::optional<QString> run(const QString &filter, const QString &reviewFile,
                                      std::initializer_list<std::pair<QString, QString>> variables)
    {
        if (!testdata::runChildTests(filter, variables))
            return std::nullopt;
        QFile expected(reviewFile + QStringLiteral(".expected"));
        if (!expected.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(expected.readAll());
    }

private:
    QString ReviewFile;
    std::optional<ProcessObjectsScope> Objects;
    std::optional<_USER_PARAM_> Config;
};
