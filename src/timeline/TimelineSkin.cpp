/*
 * Builds skin picture paths and their high-density names by text alone; no file is looked up.
 */
#include "timeline/TimelineSkin.h"

#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "widgets/PictureUtils.h"

namespace tl {
QString skinFile(const QString& name) {
    const QString dir =
        g_strImagesDir.isEmpty() ? ProgramDataDir() + QStringLiteral("Images/") : g_strImagesDir;
    return dir + name;
}

QString densityName(const QString& name, bool high) {
    if (!high)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
    // 3, so the name stays.
    if (dot <= name.lastIndexOf(QLatin1Char('/')) || name.mid(0, dot).endsWith(QLatin1String("@2x")))
        return name; // no extension, or already the twin
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

QString densityName(const QString& name) {
    return densityName(name, UseHighDensityPictures());
}
} // namespace tl
