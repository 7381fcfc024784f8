// Pages mapped ahead of a first paint: touched afterwards they fault no more, their contents
// stay, and a window's store is made at its first exposure with its paint unchanged, while a
// window whose paints are held is left alone.
#include "platform/backing_store_prefault.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
// std
#include <cstring>
// POSIX
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Mapping {
    const char *name;
    bool shared; // as the display server's shared segment of a backing store
};

class PrefaultPagesTest : public ::testing::TestWithParam<Mapping> { };

TEST_P(PrefaultPagesTest, TouchedAfterwardsFaultsNoMoreAndKeepsContents)
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pages = 256;
    const size_t bytes = pages * size_t(page);
    int fd = -1;
    if (GetParam().shared) {
        fd = memfd_create("prefault-test", 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(bytes)), 0);
    }
    auto *memory = static_cast<unsigned char *>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                                     GetParam().shared ? MAP_SHARED : MAP_PRIVATE | MAP_ANONYMOUS, fd, 0));
    ASSERT_NE(memory, MAP_FAILED);
    // What is there already stays: one page written before.
    std::memset(memory + 3 * page, 0x5A, size_t(page));

    // An unaligned start and length still covers every page the range lies on.
    ASSERT_TRUE(platform::PrefaultPages(memory + 100, qsizetype(bytes - 200)));
    const long before = minorFaults();
    for (size_t i = 0; i < pages; ++i)
        memory[i * size_t(page) + 7] = 1;
    const long faults = minorFaults() - before;
    EXPECT_LT(faults, long(pages) / 16) << "touching " << pages << " pages";
    EXPECT_EQ(memory[3 * page], 0x5A);
    EXPECT_EQ(memory[4 * page - 1], 0x5A);

    munmap(memory, bytes);
    if (fd >= 0)
        close(fd);
}

INSTANTIATE_TEST_SUITE_P(Mappings, PrefaultPagesTest,
                         ::testing::Values(Mapping {"private", false}, Mapping {"shared", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PrefaultPages, RefusesNothing)
{
    EXPECT_FALSE(platform::PrefaultPages(nullptr, 4096));
    int x = 0;
    EXPECT_FALSE(platform::PrefaultPages(&x, 0));
}

class Filled : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(12, 34, 56));
        painter.fillRect(QRect(10, 10, 20, 20), Qt::white);
    }
};

// Shows the window with its store made at its first exposure, and lets the paint that follows run.
bool showPrefaulted(QWidget &window)
{
    window.show();
    platform::PrefaultBackingStoreAtFirstExposure(&window);
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    QCoreApplication::processEvents();
    return exposed;
}

TEST(PrefaultBackingStore, MadeAtFirstExposureAndPaintedAsBefore)
{
    Filled window;
    window.resize(320, 240);
    ASSERT_TRUE(showPrefaulted(window));
    QBackingStore *store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), window.size());
    const QPaintDevice *device = store->paintDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->devType(), int(QInternal::Image));
    const auto *image = static_cast<const QImage *>(device);
    const qreal ratio = image->devicePixelRatio();
    EXPECT_EQ(image->pixelColor(QPoint(int(5 * ratio), int(5 * ratio))), QColor(12, 34, 56));
    EXPECT_EQ(image->pixelColor(QPoint(int(20 * ratio), int(20 * ratio))), QColor(Qt::white));
    EXPECT_EQ(image->pixelColor(QPoint(int(300 * ratio), int(200 * ratio))), QColor(12, 34, 56));
}

TEST(PrefaultBackingStore, LeavesAWindowWithHeldPaints)
{
    Filled window;
    window.resize(320, 240);
    window.setUpdatesEnabled(false);
    ASSERT_TRUE(showPrefaulted(window));
    QBackingStore *store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_NE(store->size(), window.size());
}

} // namespace
