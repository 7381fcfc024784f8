/*
 * Supplies two fixed lists of English texts and a function that fills a cache from such a list.
 * The caller chooses list, cache and translator independently: FillTranslationCache stores each
 * text of the list as the key of its own translation. Each list is built at the first call of its
 * function and handed out by reference, so later calls cost no copy.
 */
#include "application/translation_caches.h"

// The English text itself is the key, so a reader finds an entry only with the same spelling, case
// and punctuation: "No Key Image(s)." needs its full stop. Change a text here and in its readers
// together. Patterns such as "%d of %d" are stored unfilled; the numbers are no part of the key.
const QStringList &ViewerTextKeys()
{
    static const QStringList keys = {
        QStringLiteral("Printed"), QStringLiteral("Key Image"), QStringLiteral("Srs:%d Img:%d"),
        QStringLiteral("Remove from Study Toolbar..."), QStringLiteral("Page"), QStringLiteral("Image Layout"),
        QStringLiteral("Selected Series"), QStringLiteral("Apply To This Series"),
        QStringLiteral("Apply To Selected Images"), QStringLiteral("Image"), QStringLiteral("Series"),
        QStringLiteral("Cine"), QStringLiteral("Cross-Reference"), QStringLiteral("Full Mouth Xray"),
        QStringLiteral("Mammography"), QStringLiteral("All Series"), QStringLiteral("Close the selected study"),
        QStringLiteral("Do you want to close all studies?"), QStringLiteral("Study"), QStringLiteral("Close All Exams"),
        QStringLiteral("Study Layout"), QStringLiteral("Available Exams"), QStringLiteral("Open The Previous Study"),
        QStringLiteral("Open The Next Study"), QStringLiteral("Previous Study"), QStringLiteral("Next Study"),
        QStringLiteral("No Open Study"), QStringLiteral("frame"), QStringLiteral("Previous Frame"),
        QStringLiteral("Next Frame"), QStringLiteral("Play"), QStringLiteral("Stop"), QStringLiteral("fps"),
        QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"), QStringLiteral("Confirm"),
        QStringLiteral("Show Series"), QStringLiteral("Vertical Scroll"), QStringLiteral("Link All"),
        QStringLiteral("Previous Series"), QStringLiteral("Next Series"), QStringLiteral("First Frame"),
        QStringLiteral("Last Frame"), QStringLiteral("Forward"), QStringLiteral("Backward"), QStringLiteral("Yoyo"),
        QStringLiteral("Split Scout Image"), QStringLiteral("Synchronize Slice Position"), QStringLiteral("All Lines"),
        QStringLiteral("3D Cursor"), QStringLiteral("Previous View"), QStringLiteral("Next View"),
        QStringLiteral("Show View Type"), QStringLiteral("Apply to All Selected View Type"),
        QStringLiteral("Do you want to delete suspended tool?"), QStringLiteral("No Pixel Spacing"),
        QStringLiteral("Image Not Calibrated"), QStringLiteral("Not Valid Pixel Spacing but Calibrated"),
        QStringLiteral("No Key Image(s)."), QStringLiteral("Show Selected Images Only"),
        QStringLiteral("Show Key Images Only"), QStringLiteral("Embossed"), QStringLiteral("Sharpened"),
        QStringLiteral("Sharpened (Edge)"), QStringLiteral("Softened"),
        QStringLiteral("Please double click to review here for more details."),
        QStringLiteral("This file holds no image to show."),
        QStringLiteral("%d of %d"), QStringLiteral("Copied Image"), QStringLiteral("Series List"),
        QStringLiteral("Hide All"), QStringLiteral("Show All"),
    };
    return keys;
}

// Several messages differ in a word or two, such as "add" and "move", and each is a key of its
// own, so they stay whole sentences and are not put together from parts.
const QStringList &PrintLayoutMessageKeys()
{
    static const QStringList keys = {
        QStringLiteral("Not possible to add selected image(s) to sheet that has multiple pages."),
        QStringLiteral("Not possible to move selected image(s) to sheet that has multiple pages."),
        QStringLiteral("Not possible to move selected image(s) to designated position in multiple pages."),
        QStringLiteral("Not possible to add selected image(s) due to not having enough space on the sheet."),
        QStringLiteral("Not possible to add selected image(s) to position of existing image."),
        QStringLiteral("Not possible to add selected image(s) to out of sheet."),
        QStringLiteral("Not possible to move the image of full size pages."),
        QStringLiteral("Not possible to drop an image while full size pages is running."),
    };
    return keys;
}

// Only the listed keys are written and other entries stay, so one cache can be filled from several
// lists in turn.
void FillTranslationCache(QHash<QString, QString> *cache, const QStringList &keys,
                          const std::function<QString(const QString &)> &translate)
{
    if (!cache)
        return;
    // Calling an empty std::function would throw, so without a translator each text stands for
    // itself: "Page" is stored under "Page".
    for (const QString &key : keys)
        cache->insert(key, translate ? translate(key) : key);
}
