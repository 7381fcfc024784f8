/*
 * Finds the sample files the tests read, copies folder trees for tests that write, and runs tests
 * of this binary in a second process. The pydicom folder is looked up afresh on each call, and an
 * empty string stands for its absence all the way through, so a caller can test the result and
 * skip. The fixture folder is fixed when the binary is built.
 */
#include "test_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace testdata {

QString pydicomDir()
{
    // A folder named in the environment wins over the one built in. If it does not exist the
    // result is empty; there is no falling back to the built-in one.
    const QString fromEnv = qEnvironmentVariable("ZAVRIX_PYDICOM_DIR");
    const QString dir = fromEnv.isEmpty() ? QStringLiteral(ZAVRIX_PYDICOM_DIR) : fromEnv;
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return {};
    return QDir(dir).absolutePath();
}

QString pydicomFile(const QString &relativePath)
{
    const QString dir = pydicomDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(relativePath);
}

QString fixture(const QString &relativePath)
{
    return QDir(QStringLiteral(ZAVRIX_TEST_DATA_DIR)).filePath(relativePath);
}

bool copyTree(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        return false;
    bool copied = true;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to the source is kept: with from "/a" and to "/b", "/a/x/f" goes to
        // "/b/x/f".
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).path());
        // The copy stands before the flag so that it still runs after an earlier failure; the
        // other way round, && would skip the remaining files.
        copied = QFile::copy(path, target) && copied;
        // QFile::copy carries the source's permissions over, so a read-only source would leave a
        // read-only copy.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return copied;
}

const std::vector<CharsetSample> &charsetSamples()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CharsetSample> samples = {
        {"../charset_files/chrArab.dcm", QStringLiteral("قباني^لنزار")},
        {"../charset_files/chrFren.dcm", QStringLiteral("Buc^Jérôme")},
        {"../charset_files/chrFrenMulti.dcm", QStringLiteral("Buc^Jérôme")},
        {"../charset_files/chrGerm.dcm", QStringLiteral("Äneas^Rüdiger")},
        {"../charset_files/chrGreek.dcm", QStringLiteral("Διονυσιος")},
        {"../charset_files/chrH31.dcm", QStringLiteral("Yamada^Tarou=山田^太郎=やまだ^たろう")},
        {"../charset_files/chrH32.dcm", QStringLiteral("ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう")},
        {"../charset_files/chrHbrw.dcm", QStringLiteral("שרון^דבורה")},
        {"../charset_files/chrI2.dcm", QStringLiteral("Hong^Gildong=洪^吉洞=홍^길동")},
        {"../charset_files/chrJapMulti.dcm", QStringLiteral("やまだ^たろう")},
        {"../charset_files/chrJapMultiExplicitIR6.dcm", QStringLiteral("やまだ^たろう")},
        {"../charset_files/chrKoreanMulti.dcm", QStringLiteral("김희중")},
        {"../charset_files/chrRuss.dcm", QStringLiteral("Люкceмбypг")},
        {"../charset_files/chrX1.dcm", QStringLiteral("Wang^XiaoDong=王^小東=")},
        {"../charset_files/chrX2.dcm", QStringLiteral("Wang^XiaoDong=王^小东=")},
    };
    return samples;
}

bool runChildTests(const QString &filter, std::initializer_list<std::pair<QString, QString>> variables)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList arguments {QStringLiteral("--gtest_filter=") + filter};
#if defined(ZAVRIX_TEST_EMULATOR)
    // A binary built for another processor runs under the emulator that runs this one: the system
    // would not start it by itself.
    QStringList emulator = QString::fromUtf8(ZAVRIX_TEST_EMULATOR).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The first part is the program and the rest are its own arguments, which must come before the
    // test binary: "emu|-x" runs emu with -x, the binary, then the filter.
    const QString program = emulator.takeFirst();
    child.start(program, emulator + QStringList {QCoreApplication::applicationFilePath()} + arguments);
#else
    child.start(QCoreApplication::applicationFilePath(), arguments);
#endif
    // The wait comes first, as the exit status and code mean something only once the child has
    // ended. It also gives false when the child could not be started.
    return child.waitForFinished(kPatienceMs) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace testdata
