// Self
#include "platform/backing_store_prefault.h"
// System
#include <sys/mman.h>
#include <unistd.h>
// std
#include <cstdint>
#include <memory>
#include <vector>
// Qt
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>
// GoogleTest
#include <gtest/gtest.h>

namespace {

// A window whose every paint is a known picture: a colour by quarters and a line of text.
class Pattern : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, QColor(200, 30, 30));
        p.fillRect(w, 0, width() - w, h, QColor(30, 200, 30));
        p.fillRect(0, h, w, height() - h, QColor(30, 30, 200));
        p.fillRect(w, h, width() - w, height() - h, QColor(250, 250, 250));
        p.setPen(Qt::black);
        p.drawText(10, 20, QStringLiteral("STORE"));
        ++paints;
    }

public:
    int paints = 0;
};

const QImage *storeImage(QWidget &window)
{
    QBackingStore *store = window.backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

// The share of the image's pages that are in memory.
double residentShare(const QImage &image)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = uintptr_t(image.constBits()) & ~(page - 1);
    const uintptr_t end = (uintptr_t(image.constBits()) + uintptr_t(image.sizeInBytes()) + page - 1) & ~(page - 1);
    std::vector<unsigned char> pages((end - first) / page);
    if (mincore(reinterpret_cast<void *>(first), end - first, pages.data()) != 0)
        return -1;
    int resident = 0;
    for (unsigned char p : pages)
        resident += p & 1;
    return double(resident) / double(pages.size());
}

// Whether this system maps memory ahead at all (an older kernel does not).
bool systemMapsAhead()
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void *memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
#ifdef MADV_POPULATE_WRITE
    const bool maps = madvise(memory, page, MADV_POPULATE_WRITE) == 0;
#else
    const bool maps = false;
#endif
    munmap(memory, page);
    return maps;
}

void paintNow(Pattern &window)
{
    const int before = window.paints;
    for (int i = 0; i < 50 && window.paints == before; ++i) {
        window.update();
        QApplication::processEvents();
    }
}

} // namespace

// Started on a shown window, the whole store is in memory before the first paint, and that paint
// shows the window's picture exactly as a window started without it.
TEST(BackingStorePrefault, MapsTheStoreBeforeTheFirstPaintAndLeavesItsPictureAlone)
{
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system does not map memory ahead";
    Pattern window;
    window.setGeometry(40, 40, 1400, 1000);
    window.show();
    platform::BackingStorePrefault *prefault = platform::BackingStorePrefault::Start(&window);
    ASSERT_NE(prefault, nullptr);
    EXPECT_TRUE(prefault->Wait());
    const QImage *store = storeImage(window);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), QSize(1400, 1000));
    EXPECT_EQ(residentShare(*store), 1.0);

    Pattern plain;
    plain.setGeometry(40, 40, 1400, 1000);
    plain.show();
    paintNow(window);
    paintNow(plain);
    ASSERT_GE(window.paints, 1);
    ASSERT_GE(plain.paints, 1);
    const QImage *plainStore = storeImage(plain);
    ASSERT_NE(plainStore, nullptr);
    EXPECT_EQ(store->convertToFormat(QImage::Format_RGB32), plainStore->convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(store->pixelColor(1000, 800), QColor(250, 250, 250));
}

// A hidden window starts nothing; a window that goes or changes its size before its first paint
// ends the thread first, and paints at its new size.
TEST(BackingStorePrefault, EndsBeforeTheWindowOrItsStoreGoes)
{
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system does not map memory ahead";
    {
        Pattern hidden;
        hidden.resize(800, 600);
        EXPECT_EQ(platform::BackingStorePrefault::Start(&hidden), nullptr);
    }
    for (int round = 0; round < 5; ++round) {
        auto window = std::make_unique<Pattern>();
        window->setGeometry(0, 0, 1600, 1200);
        window->show();
        platform::BackingStorePrefault::Start(window.get());
        window.reset();
    }
    Pattern window;
    window.setGeometry(0, 0, 1600, 1200);
    window.show();
    ASSERT_NE(platform::BackingStorePrefault::Start(&window), nullptr);
    window.resize(900, 700);
    paintNow(window);
    const QImage *store = storeImage(window);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), QSize(900, 700));
    EXPECT_EQ(store->pixelColor(10, 600), QColor(30, 30, 200));
    EXPECT_EQ(store->pixelColor(800, 600), QColor(250, 250, 250));
}
