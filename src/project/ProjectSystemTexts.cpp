#include "project/ProjectSystemTexts.h"

#include "core/OutputGlobals.h"
#include "core/ProductInfo.h"
#include "core/SystemInfo.h"
#include "engine/EngineEnvironment.h"

#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThreadPool>

namespace pj {

namespace {

struct SystemTexts {
    QString openGL;
    QString displayDevices;
    QString operatingSystem;
};

const SystemTexts& systemTexts() {
    static QMutex mutex;
    static SystemTexts texts;
    static bool filled = false;
    QMutexLocker lock(&mutex);
    if (!filled) {
        texts.openGL = eb::EngineOpenGLVersion(); // empty without OpenGL
        texts.displayDevices = GetVideoControllerNames();
        texts.operatingSystem = GetOSCaptionVersion();
        filled = true;
    }
    return texts;
}

} // namespace

void LearnWriterFactsAhead() {
    // Asked the first time on the window's thread, these facts made the first save of a session
    // stall the window: the OpenGL version starts the engine's shader context (a few hundred ms).
    // A save that comes before the worker is done waits only for the rest.
    QThreadPool::globalInstance()->start([] { (void)systemTexts(); });
}

QString OwnProjectVersion() {
    return g_strProductVersion.isEmpty() ? QStringLiteral("1.1.0.0") : g_strProductVersion;
}

void FillWriterFacts(ProjectSettings& settings) {
    settings.productVersion = OwnProjectVersion();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            settings.screenWidth = screen->size().width();
            settings.screenHeight = screen->size().height();
        }
    settings.outputWidth = g_VideoParam.szFrame.cx;
    settings.outputHeight = g_VideoParam.szFrame.cy;
    settings.outputExt = g_VideoParam.strExt;
    const SystemTexts& t = systemTexts();
    settings.openGLVersion = t.openGL;
    settings.displayDevices = t.displayDevices;
    settings.operatingSystem = t.operatingSystem;
}

} // namespace pj
