/*
 * Tests the start of the core services in temporary folders and the choice of the local network
 * address. The two start tests pass a program folder and a data folder, once with a configuration
 * and once without, and both must succeed. Each creates its process objects first, so they outlive
 * the folders, and finally resets the image text builder so that it is not left behind for the
 * next test. The address tests cover the choice among given candidates and the listing of the
 * machine's own addresses.
 */
#include "application/core_startup.h"

#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "view/cell/image_info_texts.h"

#include "test_data.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CoreStartup, LoadsTheShippedConfigurationAndTheDicomEnvironment)
{
    ProcessObjectsScope objects;
    QTemporaryDir program;
    QTemporaryDir data;
    // The trailing slash matters: the base folder is compared with this string exactly.
    const QString programFolder = program.path() + u'/';
    // Works on a copy, so whatever the start writes to its program folder stays out of the source
    // tree.
    testdata::copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))), programFolder + QStringLiteral("Config/"));

    const CoreStartupResult result = StartCoreServices(programFolder, data.path() + u'/');
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.baseFolder, programFolder) << "a writable program folder is the base";
    EXPECT_TRUE(theConfigManager().IsLoaded());
    EXPECT_EQ(theConfigManager().GetUserParam()->ConfigFolder, programFolder);
    EXPECT_EQ(theConfigManager().GetUserParam()->UserName, QStringLiteral("PortableViewer"));
    InstallImageTextBuilder(nullptr);
}

TEST(CoreStartup, MissingConfigurationStillStartsOnTheBuiltInValues)
{
    // A medium without a readable "Config" keeps every built-in value rather than refusing to start.
    ProcessObjectsScope objects;
    QTemporaryDir program;
    QTemporaryDir data;
    const CoreStartupResult result = StartCoreServices(program.path() + u'/', data.path() + u'/');
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    InstallImageTextBuilder(nullptr);
}

TEST(CoreStartup, LocalAddressIsTheFirstAcceptableOneElseLoopBack)
{
    const struct {
        const char *name;
        QString configured;
        QStringList candidates;
        QString expected;
    } cases[] = {
        {"a configured address stands", "10.0.0.9", {"192.168.1.5"}, "10.0.0.9"},
        {"0.0.0.0 configured means none", "0.0.0.0", {"192.168.1.5"}, "192.168.1.5"},
        {"the first acceptable wins", "", {"169.254.3.4", "10.1.1.1", "10.2.2.2"}, "10.1.1.1"},
        {"the virtual-machine adapter is passed over", "", {"192.168.56.1", "172.16.0.3"}, "172.16.0.3"},
        // The last rejected address is never taken.
        {"only link-local gives loop-back", "", {"169.254.3.4"}, "127.0.0.1"},
        {"no adapter gives loop-back", "", {}, "127.0.0.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseLocalAddress(c.configured, c.candidates), c.expected);
    }
}

// Qt's own list of interfaces is the reference: the IPv4 addresses of the interfaces that are up,
// loop-back left out, in the system's order.
TEST(CoreStartup, LocalAddressesAreThoseOfTheInterfacesThatAreUp)
{
    QStringList expected;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        // An interface that is down adds nothing, and neither does one without an IPv4 address; no
        // placeholder is expected for them.
        if (!(nic.flags() & QNetworkInterface::IsUp) || (nic.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                expected.append(entry.ip().toString());
    }
    EXPECT_EQ(LocalIpv4Addresses(), expected);
}
