/*
 * Probes the built-in pictures one by one through QImageReader, whose canRead checks the data
 * without decoding a whole image.
 */
#include "resources/artwork.h"

#include <QImageReader>

namespace vesk {

bool artworkPresent()
{
    for (const QString &path : {artwork::BaseMap, artwork::Logo, artwork::Splash, artwork::About,
                                artwork::HelpIcon}) {
        if (!QImageReader(path).canRead())
            return false;
    }
    return true;
}

} // namespace vesk
