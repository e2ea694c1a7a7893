#include "TimelineSkin.h"

#include "DataPaths.h"
#include "PictureUtils.h"

namespace tl {
QString skinFile(const QString& name) {
    const QString dir =
        g_strImagesDir.isEmpty() ? ProgramDataDir() + QStringLiteral("Images/") : g_strImagesDir;
    return dir + name;
}
} // namespace tl
