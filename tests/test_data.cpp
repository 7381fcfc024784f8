#include "test_data.h"

#include <QDir>
#include <QFileInfo>

namespace testdata {

QString pydicomDir()
{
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

} // namespace testdata
