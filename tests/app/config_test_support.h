#pragma once

#include "app/desktop_geometry.h"
#include "app/user_param.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A configuration folder in a temporary directory, with a scripted desktop: two monitors side by
// side (the second starts at x = 1920) and a work area of 1920 x 1040.
class ConfigFolderFixture
{
public:
    ConfigFolderFixture();
    ~ConfigFolderFixture();

    // The base folder; the shipped files go to its "Config" sub-folder.
    QString base() const { return m_dir.path() + QStringLiteral("/"); }
    QString config() const { return base() + QStringLiteral("Config/"); }

    void writeShipped(const QString &name, const QByteArray &text) const;
    void writeUserCopy(const QString &name, const QByteArray &text) const;
    // Copies every file of the repository's config/ folder into "Config".
    void copyRepositoryConfig() const;

    // First pass over "Config"; the record starts fresh.
    _USER_PARAM_ loadShipped(int *result = nullptr) const;
    // Both passes, as start-up runs them.
    _USER_PARAM_ loadBoth(int *result = nullptr) const;

    static DesktopGeometry scriptedDesktop();
    static QString repositoryConfig();

private:
    QTemporaryDir m_dir;
};
